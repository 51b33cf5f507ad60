/*
 * Turns doubles into fixed-decimal text and rounds them by way of that text, and reports a refused
 * grid. Rounding reads back the digits that would be printed, so a rounded number and its text
 * agree. The ten-decimal writer has its own integer path, with the library conversion behind it.
 */
#include "ValuesCommands.h"

#include "Output.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value))
        return "null";
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

// NaN and infinity come back unchanged: their text is "null", which from_chars cannot parse, so
// parsed keeps its starting value.
double roundedTo(double value, int decimals) {
    double parsed = value;
    const std::string text = fixedDecimals(value, decimals);
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return parsed;
}

int gridRefused(const std::string& path, int code, std::FILE* err) {
    reportGridRefusal(err, path, code);
    return code;
}

// No terminating zero is written; the caller must use the returned length.
std::size_t fixedTenDecimals(double value, char* text) {
    constexpr int kDecimals = 10;
    constexpr double kScale = 1e10;
    constexpr double kFastBelow = 1e4; // scaled below 1e14: off by less than 0.02 of a unit
    constexpr double kTieMargin = 0.05;
    const double magnitude = std::fabs(value);
    // NaN fails this comparison too and goes to the general conversion.
    if (magnitude < kFastBelow) {
        const double scaled = magnitude * kScale;
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        // The product may be slightly off, so a fraction from 0.45 to 0.55 could round the wrong
        // way and is left to the exact conversion.
        if (std::fabs(fraction - 0.5) > kTieMargin) {
            // Rounding before the split lets a carry reach the whole part: 0.99999999999 scales to
            // about 9999999999.9, becomes 10000000000 and prints as 1.0000000000.
            const auto digits = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
            constexpr std::uint64_t kTen = 10000000000ull;
            std::size_t length = 0;
            // signbit, unlike a comparison with zero, keeps the minus of -0.0, as printf does.
            if (std::signbit(value))
                text[length++] = '-';
            length += static_cast<std::size_t>(
                std::to_chars(text + length, text + kFixedTextSize, digits / kTen).ptr -
                (text + length));
            text[length++] = '.';
            // Ten digits as five pairs, from the right.
            static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324"
                                             "25262728293031323334353637383940414243444546474849"
                                             "50515253545556575859606162636465666768697071727374"
                                             "75767778798081828384858687888990919293949596979899";
            auto rest = digits % kTen;
            for (int pair = 4; pair >= 0; --pair) {
                const auto two = static_cast<unsigned>(rest % 100);
                rest /= 100;
                text[length + 2 * pair] = kPairs[2 * two];
                text[length + 2 * pair + 1] = kPairs[2 * two + 1];
            }
            length += 10;
            return length;
        }
    }
    const auto end = std::to_chars(text, text + kFixedTextSize, value, std::chars_format::fixed,
                                   kDecimals);
    return static_cast<std::size_t>(end.ptr - text);
}
