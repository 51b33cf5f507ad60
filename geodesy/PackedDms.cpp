#include "Geodesy.h"

#include <cmath>
#include <cstdint>

namespace {
// Below this many seconds the value is rounded to a micro-second of arc first, which removes
// the binary noise of degrees * 3600 (27.5 * 3600 is not always exactly 99000).
constexpr double kRoundableSeconds = 1e12;
// A packed angle below this is split in integer units of 1e-4 seconds (packed * 1e8).
constexpr double kSplittablePacked = 1e10;
} // namespace

double DegreesToPackedDms(double degrees) {
    if (!std::isfinite(degrees))
        return degrees;
    double total = std::fabs(degrees) * kSecondsPerDegree;
    if (total < kRoundableSeconds)
        total = std::nearbyint(total * 1e6) / 1e6;
    double d = std::floor(total / kSecondsPerDegree);
    double rest = total - d * kSecondsPerDegree;
    double m = std::floor(rest / 60.0);
    double s = rest - m * 60.0;
    // Carry what "%.4f" would show as 60 seconds or 60 minutes.
    if (s >= 59.5) {
        s = 0.0;
        m += 1.0;
    }
    if (m >= 60.0) {
        m -= 60.0;
        d += 1.0;
    }
    double packed = d + m / 100.0 + s / 10000.0;
    if (packed == 0.0)
        return 0.0; // never a negative zero, which would print as "-0.0000"
    return degrees < 0 ? -packed : packed;
}

double PackedDmsToDegrees(double packed) {
    if (!std::isfinite(packed))
        return packed;
    double a = std::fabs(packed);
    double d, m, s;
    if (a < kSplittablePacked) {
        // Whole units of 1e-4 seconds: 27.3 must give 30 minutes, not 29.999...
        std::int64_t n = std::llround(a * 1e8);
        d = static_cast<double>(n / 100000000);
        m = static_cast<double>((n / 1000000) % 100);
        s = static_cast<double>(n % 1000000) / 1e4;
    } else {
        d = std::floor(a);
        double mm = (a - d) * 100.0;
        m = std::floor(mm);
        s = (mm - m) * 100.0;
    }
    double degrees = d + m / 60.0 + s / kSecondsPerDegree;
    if (degrees == 0.0)
        return 0.0;
    return packed < 0 ? -degrees : degrees;
}
