/*
 * Checks the conversions between decimal degrees and packed degrees, where 27.3015 means 27
 * degrees, 30 minutes and 15 seconds. The table towards degrees compares numbers within 1e-12,
 * while the table towards packed values compares printed text, because there the digits shown are
 * what count. The last two tests feed each conversion with the other's results, then pass values
 * far beyond any angle.
 */
#include "Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Four decimals hold the two minute and the two second digits, so binary noise behind them does
// not matter, but a wrong carry or a minus sign on zero does.
std::string printed(double packed) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", packed);
    return text;
}

struct PackedCase {
    double packed;
    double degrees;
};

class PackedToDegrees : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedToDegrees, ConvertsDigitsAsMinutesAndSeconds) {
    EXPECT_NEAR(PackedDmsToDegrees(GetParam().packed), GetParam().degrees, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Table, PackedToDegrees,
                         ::testing::Values(PackedCase{27.3, 27.5}, // 0.3*100 is 29.99.. in binary
                                           PackedCase{27.3015, 27.5 + 15.0 / 3600},
                                           PackedCase{-27.3, -27.5}, PackedCase{153.0, 153.0},
                                           PackedCase{0.0030, 30.0 / 3600},
                                           PackedCase{10.5959, 10 + 59 / 60.0 + 59 / 3600.0},
                                           PackedCase{0.0, 0.0}),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

struct PrintCase {
    double degrees;
    const char* text;
};

class DegreesToPacked : public ::testing::TestWithParam<PrintCase> {};

TEST_P(DegreesToPacked, PrintsWithoutSixtySecondsOrMinutes) {
    EXPECT_EQ(printed(DegreesToPackedDms(GetParam().degrees)), GetParam().text);
}

// The third to fifth rows need a carry: 10 degrees 59 minutes 59.7 seconds rounds to 60 seconds,
// which makes 60 minutes, which makes 11 degrees, so 10.5960 or 10.6000 would be wrong.
INSTANTIATE_TEST_SUITE_P(Table, DegreesToPacked,
                         ::testing::Values(PrintCase{27.5, "27.3000"}, PrintCase{-10.5, "-10.3000"},
                                           PrintCase{27.9999999, "28.0000"},
                                           PrintCase{-27.9999999, "-28.0000"},
                                           PrintCase{10.0 + 59.0 / 60 + 59.7 / 3600, "11.0000"},
                                           PrintCase{30.0 / 3600, "0.0030"},
                                           PrintCase{150.0, "150.0000"},
                                           PrintCase{-1e-12, "0.0000"}, // never "-0.0000"
                                           PrintCase{-0.0, "0.0000"}),
                         [](const auto& info) { return "Row" + std::to_string(info.index); });

TEST(PackedDms, WholeSecondsSurviveRoundTripsBothWays) {
    for (int d : {0, 1, 27, 89, 153, 179}) {
        for (int m = 0; m < 60; m += 7) {
            for (int s = 0; s < 60; s += 3) {
                double degrees = d + m / 60.0 + s / 3600.0;
                double packed = d + m / 100.0 + s / 10000.0;
                ASSERT_NEAR(PackedDmsToDegrees(DegreesToPackedDms(degrees)), degrees, 1e-12);
                ASSERT_NEAR(PackedDmsToDegrees(DegreesToPackedDms(-degrees)), -degrees, 1e-12);
                // Compared as text because the sum that builds packed may differ from the
                // converted value in its last bits.
                ASSERT_EQ(printed(DegreesToPackedDms(PackedDmsToDegrees(packed))), printed(packed));
            }
        }
    }
}

// 1e300 fits no integer type, and casting such a double to one is undefined behaviour in C++.
TEST(PackedDms, HugeAndNonFiniteValuesDoNotOverflow) {
    EXPECT_GT(PackedDmsToDegrees(1e300), 0.0);
    EXPECT_GT(DegreesToPackedDms(1e300), 0.0);
    EXPECT_TRUE(std::isfinite(PackedDmsToDegrees(-1e300)));
    EXPECT_TRUE(std::isnan(PackedDmsToDegrees(std::nan(""))));
    EXPECT_TRUE(std::isinf(DegreesToPackedDms(-INFINITY)));
}
} // namespace
