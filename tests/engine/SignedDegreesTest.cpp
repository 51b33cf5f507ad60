#include "SignedDegrees.h"

#include <gtest/gtest.h>

#include <cmath>

// Seconds positive west become degrees positive east; Greenwich is 0, not -0, so a printed
// extent never reads "-0".
TEST(SignedDegrees, NorthAndEastArePositive) {
    EXPECT_DOUBLE_EQ(signedLatitudeDegrees(-36.0 * 3600.0), -36.0);
    EXPECT_DOUBLE_EQ(signedLatitudeDegrees(52.0 * 3600.0), 52.0);
    EXPECT_DOUBLE_EQ(signedLongitudeDegrees(-150.0 * 3600.0), 150.0);
    EXPECT_DOUBLE_EQ(signedLongitudeDegrees(5.5 * 3600.0), -5.5);
    EXPECT_FALSE(std::signbit(signedLongitudeDegrees(0.0)));
    EXPECT_FALSE(std::signbit(signedLongitudeDegrees(-0.0)));
}
