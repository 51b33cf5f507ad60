// transform's own ten-decimal writer against printf, where a wrong last digit hides easily:
// values a hair either side of a rounding tie, negative values that round to zero, wide ones.
#include "ValuesCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {
std::string viaPrintf(double value) {
    char text[kFixedTextSize];
    std::snprintf(text, sizeof text, "%.10f", value);
    return text;
}

std::string ours(double value) {
    char text[kFixedTextSize];
    return std::string(text, fixedTenDecimals(value, text));
}

TEST(FixedTenDecimals, WritesWhatPrintfWrites) {
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e-11, -1e-11, 5e-11, -5e-11, 4.9999999e-11,
                            0.00000000005, 174.80019049115, -41.29827607325, 179.99999999995,
                            -180.0, 359.9999999999, 9999.99999999995, 12345.678901234567,
                            1e300, -1e300, 123456789.123456789, 1e-300};
    for (double v : cases)
        EXPECT_EQ(ours(v), viaPrintf(v)) << v;
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> angle(-400.0, 400.0);
    for (int i = 0; i < 200000; ++i) {
        double v = angle(random);
        if (i % 2 == 0) // right at, or an ulp beside, a tie of the tenth decimal
            v = std::nextafter((std::round(v * 1e10) + 0.5) / 1e10, i % 4 == 0 ? 1e9 : -1e9);
        ASSERT_EQ(ours(v), viaPrintf(v)) << v;
    }
}
} // namespace
