// The copy loops' own number texts must be exactly printf's and strtof's, or a faster copy
// would write different bytes.
#include "ShiftText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// The reference text. Even the largest float needs only 39 whole digits, a point, six decimals and
// perhaps a sign, so 512 bytes never cut it short and n is the full length.
std::string printed(float v) {
    char text[512];
    int n = std::snprintf(text, sizeof text, "%.6f", static_cast<double>(v));
    return std::string(text, static_cast<std::size_t>(n));
}

// The result of formatShiftValue delimits the string, so the text needs no terminating NUL.
std::string formatted(float v) {
    char text[kShiftValueTextMax];
    return std::string(text, formatShiftValue(v, text));
}

struct FormatCase {
    const char* name;
    float value;
    const char* text;
};

class ShiftTextFormat : public testing::TestWithParam<FormatCase> {};

// printf is held to the same literal, so a wrong expectation in the table can't pass as a fault of
// the formatter.
TEST_P(ShiftTextFormat, AsPrintf) {
    EXPECT_EQ(formatted(GetParam().value), GetParam().text);
    EXPECT_EQ(printed(GetParam().value), GetParam().text);
}

// The ties are exact in binary: 1/128 is 0.0078125 and rounds down to the even 2, 3/128 is
// 0.0234375 and rounds up to the even 8. A negative value that rounds to zero keeps its minus.
INSTANTIATE_TEST_SUITE_P(
    Values, ShiftTextFormat,
    testing::Values(FormatCase{"zero", 0.0f, "0.000000"},
                    FormatCase{"negativeZero", -0.0f, "-0.000000"},
                    FormatCase{"tinyNegative", -1e-7f, "-0.000000"},
                    FormatCase{"tieToEvenDown", 1.0f / 128, "0.007812"},
                    FormatCase{"tieToEvenUp", 3.0f / 128, "0.023438"},
                    FormatCase{"threeDigits", 123.456f, "123.456001"},
                    FormatCase{"denormal", 1e-40f, "0.000000"},
                    FormatCase{"large", 16777216.0f, "16777216.000000"},
                    FormatCase{"huge", 3e38f, "300000000549775575777803994281145270272.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShiftText, FormatMatchesPrintfOnRandomFloats) {
    std::mt19937 random(20240315);
    for (int k = 0; k < 300000; ++k) {
        // For even k the mask keeps sign and mantissa and the exponent field becomes 0x70 to 0x7F,
        // which gives magnitudes from 2^-15 to just under 2.
        auto bits = static_cast<std::uint32_t>(random());
        // Half of them in the range of real shifts, the rest anywhere in the float range.
        if (k % 2 == 0)
            bits = (bits & 0x807FFFFF) | ((0x70 + (bits >> 23) % 0x10) << 23);
        float v = std::bit_cast<float>(bits);
        // Infinities and NaNs come only from the unmasked half; they are no shifts and have no
        // decimal text to compare.
        if (!std::isfinite(v))
            continue;
        ASSERT_EQ(formatted(v), printed(v)) << std::hex << bits;
        char column[kShiftColumnWidth];
        char wanted[512];
        int n = std::snprintf(wanted, sizeof wanted, "%10.6f", static_cast<double>(v));
        // A refusal is right only where printf itself needs more than ten characters: 123.456001
        // just fits, 1234.500000 does not.
        if (formatShiftColumn(v, column))
            ASSERT_EQ(std::string(column, kShiftColumnWidth), wanted) << std::hex << bits;
        else
            ASSERT_GT(n, 10) << wanted;
    }
}

TEST(ShiftText, ParseMatchesStrtof) {
    std::mt19937 random(7);
    for (int k = 0; k < 300000; ++k) {
        char text[64];
        int n;
        if (k % 3 == 0) {
            // Exponent fields 0x60 to 0x87 span 2^-31 to just under 512, so many texts are a bare
            // zero, some of them with a minus.
            auto bits = static_cast<std::uint32_t>((random() & 0x807FFFFF) |
                                                   ((0x60 + random() % 0x28) << 23));
            float v = std::bit_cast<float>(bits);
            n = std::snprintf(text, sizeof text, "%.6f", static_cast<double>(v));
        } else if (k % 3 == 1) {
            n = std::snprintf(text, sizeof text, "%s%u.%06u", random() % 2 ? "-" : "",
                              static_cast<unsigned>(random() % 1000),
                              static_cast<unsigned>(random() % 1000000));
        } else {
            // One to ten decimals, padded with zeros on the left: 5 at width 4 gives "0005", so
            // zeros after the point must count as places.
            n = std::snprintf(
                text, sizeof text, "%u.%0*u", static_cast<unsigned>(random() % 100000),
                static_cast<int>(random() % 10 + 1), static_cast<unsigned>(random() % 1000000000));
        }
        float ours = -1.0f;
        ASSERT_TRUE(parseShiftValue(text, text + n, ours)) << text;
        float theirs = std::strtof(text, nullptr);
        // Compared as bits, because == would let 0 pass for -0.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(ours), std::bit_cast<std::uint32_t>(theirs)) << text;
    }
}

// An ASCII to ASCII copy keeps such columns as they stand: they must print again the same.
TEST(ShiftText, StableColumnsPrintAgainAsTheyStand) {
    // Below 8, neighbouring floats are at most 2^-21 apart, so the nearest one is within
    // 0.00000024 of the text, less than half a unit of the sixth decimal, and prints back to the
    // same digits.
    std::mt19937 random(11);
    for (int k = 0; k < 300000; ++k) {
        char column[16];
        std::snprintf(column, sizeof column, "%s%u.%06u", random() % 2 ? "-" : " ",
                      static_cast<unsigned>(random() % 8),
                      static_cast<unsigned>(random() % 1000000));
        // The column holds nine characters here, sign or blank included, so one more blank
        // right-aligns it to ten.
        std::string text = std::string(10 - std::strlen(column), ' ') + column;
        ASSERT_TRUE(isStableColumn(text.c_str())) << text;
        float v;
        ASSERT_TRUE(parsePlainColumn(text.c_str(), v)) << text;
        char again[kShiftColumnWidth];
        ASSERT_TRUE(formatShiftColumn(v, again));
        ASSERT_EQ(std::string(again, kShiftColumnWidth), text); // "-0.000000" included
    }
    // Refused are a whole part of 8 or more, a trailing blank, a missing leading zero, a decimal
    // comma and a doubled sign.
    for (const char* text : {" 8.000000 ", "  8.000000", " 12.500000", "  0.50000 ", "  -.500000",
                             "  0,500000", "--0.500000"})
        EXPECT_FALSE(isStableColumn(text)) << '"' << text << '"';
}

TEST(ShiftText, ParseRefusesWhatIsNoNumber) {
    // 1e99 is well formed but beyond the range of a float, and is refused like the malformed
    // texts.
    for (const char* text : {"", "   ", "-", "+", ".", "-.", "+-1", "x1", "1e99", "--1"}) {
        float v;
        const char* stop = nullptr;
        bool read = parseShiftValue(text, text + std::strlen(text), v, &stop);
        EXPECT_TRUE(!read) << '"' << text << '"';
    }
    float v;
    const char* text = " +2.5e1 ";
    const char* stop = nullptr;
    ASSERT_TRUE(parseShiftValue(text, text + 8, v, &stop));
    EXPECT_EQ(v, 25.0f);
    // The leading blank and the plus are consumed, while stop is left on the trailing blank at
    // index 7.
    EXPECT_EQ(stop, text + 7);
}

} // namespace
