// Hemisphere letters and signs on angle texts, the display form with its letter, the signed
// bounding box, and what the one extraction request makes of them.
#include "AngleText.h"
#include "ExtractJob.h"
#include "ExtractRequest.h"
#include "GridBuilder.h"
#include "HemisphereText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// One table row: the text is read on its axis under its rule and must give the degrees. In the
// header frame south and east are negative, so 27.5 degrees south is -27.5 and 8.5 degrees east is
// -8.5.
struct Reading {
    const char* text;
    AngleAxis axis;
    SignRule rule;
    double degrees; // header frame: positive north, positive west
};

constexpr AngleAxis kLat = AngleAxis::Latitude;
constexpr AngleAxis kLon = AngleAxis::Longitude;
constexpr SignRule kSE = SignRule::SouthEast;
constexpr SignRule kSigned = SignRule::Signed;

class Readings : public testing::TestWithParam<Reading> {};

TEST_P(Readings, LetterDecidesElseTheRule) {
    const Reading& r = GetParam();
    // The double comparison allows a few units in the last place, so an expected value may be
    // written as a sum such as 0.5 + 15.0 / 3600.0.
    EXPECT_DOUBLE_EQ(signedAngleFromText(r.text, r.axis, r.rule), r.degrees) << r.text;
    // An empty message means the text has no problem. Each row is checked for that too, so a row
    // with both a sign and a letter does not belong in this table.
    EXPECT_EQ(hemisphereProblem(r.text, r.axis), "") << r.text;
}

// The digits after the point are minutes, then seconds: 47.3 is 47 degrees 30 minutes, hence 47.5,
// and 0.3015 is 30 minutes 15 seconds. Under the signed rule a plain longitude counts east as
// positive while the header frame counts west, so its sign flips: "8.3" gives -8.5 and "-5.3"
// gives 5.5. Letters may be small and blanks may stand around them.
INSTANTIATE_TEST_SUITE_P(
    Table, Readings,
    testing::Values(
        // A letter wins over either rule.
        Reading{"47.3N", kLat, kSE, 47.5}, Reading{"47.3N", kLat, kSigned, 47.5},
        Reading{"27.3S", kLat, kSE, -27.5}, Reading{"27.3S", kLat, kSigned, -27.5},
        Reading{"8.3E", kLon, kSE, -8.5}, Reading{"8.3E", kLon, kSigned, -8.5},
        Reading{"5.3W", kLon, kSE, 5.5}, Reading{"5.3W", kLon, kSigned, 5.5},
        Reading{"47.3n", kLat, kSE, 47.5}, Reading{" 5.3 w ", kLon, kSE, 5.5},
        Reading{"0.3015W", kLon, kSE, 0.5 + 15.0 / 3600.0},
        // Without one: south and east whatever the sign, or the sign with north/east positive.
        Reading{"27.3", kLat, kSE, -27.5}, Reading{"-27.3", kLat, kSE, -27.5},
        Reading{"153", kLon, kSE, -153.0}, Reading{"-153", kLon, kSE, -153.0},
        Reading{"47.3", kLat, kSigned, 47.5}, Reading{"-27.3", kLat, kSigned, -27.5},
        Reading{"8.3", kLon, kSigned, -8.5}, Reading{"-5.3", kLon, kSigned, 5.5},
        Reading{"+5.3", kLon, kSigned, -5.5}, Reading{"0", kLon, kSigned, 0.0}));

// Texts without a letter under the south/east rule read bit for bit as they always did.
TEST(HemisphereText, SouthEastRuleIsTheOriginalReading) {
    // The seed is fixed so that a failing text turns up again on the next run.
    std::mt19937 random(12);
    for (int k = 0; k < 500; ++k) {
        char text[32];
        // The fraction is padded to four digits because its places carry the meaning: 5 must print
        // as .0005, five seconds, and not as .5. Values below 6000 keep the minutes under 60,
        // while the last two digits may reach 99. The longest text, such as -179.5999, fits the
        // buffer easily.
        std::snprintf(text, sizeof text, "%s%u.%04u", random() % 2 ? "-" : "",
                      static_cast<unsigned>(random() % 180), static_cast<unsigned>(random() % 6000));
        // Without a letter the axis makes no difference under this rule, so both axes are held to
        // the same value. The comparison is exact, with no rounding allowed.
        for (AngleAxis axis : {kLat, kLon})
            ASSERT_EQ(signedAngleFromText(text, axis, kSE), angleFromText(text)) << text;
    }
}

struct Problem {
    const char* text;
    AngleAxis axis;
    const char* says;
};

class Problems : public testing::TestWithParam<Problem> {};

TEST_P(Problems, WrongLetterOrLetterWithSign) {
    // Only a fragment of the message is looked for, so the wording around it may change. An empty
    // message fails as well, since the fragment cannot be found in it.
    EXPECT_NE(hemisphereProblem(GetParam().text, GetParam().axis).find(GetParam().says),
              std::string::npos)
        << GetParam().text;
}

// A letter of the other axis must be answered with the two letters that fit. A sign next to a
// letter is refused even where the two agree, as in "+47N".
INSTANTIATE_TEST_SUITE_P(Table, Problems,
                         testing::Values(Problem{"47.3E", kLat, "north (N) or south (S)"},
                                         Problem{"8.3N", kLon, "east (E) or west (W)"},
                                         Problem{"-5.3W", kLon, "not both"},
                                         Problem{"+47N", kLat, "not both"}));

// The job's checks and its limits read in the frame of an open grid wholly south and east, so
// that only letters (or a box) make a reading signed.
struct Checked {
    // Empty when both the checks and the resolving of the limits passed.
    std::optional<ExtractRefusal> refusal;
    // Filled even after a refusal, so look at it only once accepted() holds.
    ResolvedLimits prepared;
    bool accepted() const { return !refusal.has_value(); }
};
Checked checked(LimitsInput limits) {
    // The builder takes south, north, east, west and then the intervals in seconds, with south and
    // east positive: 36S to 30S and 156E to 150E, every 30 minutes.
    GridBuilder southEast({{"AU", "NONE", 36.0, 30.0, 156.0, 150.0, 1800.0, 1800.0}});
    CExtractJob job({"/grids/ntf_r93.gsb", "/grids/new.gsb", std::move(limits)});
    Checked c;
    c.refusal = job.CheckInputs();
    // Limits are resolved only when the inputs passed, so the first refusal is the one a test sees
    // and is not overwritten by a later result.
    if (!c.refusal)
        c.refusal = job.ResolveLimits(southEast.info());
    c.prepared = job.Limits();
    return c;
}

TEST(HemisphereText, RequestRefusesAMisplacedLetterNamingItsField) {
    // The texts stand in the order north, south, east, west, so the latitude letter in third place
    // is the east limit's. The other three are well formed, which leaves that field as the only
    // one to blame.
    const Checked check = checked(LimitTexts{"50N", "48N", "8.3N", "6E"});
    ASSERT_FALSE(check.accepted());
    EXPECT_EQ(check.refusal->field, RequestField::East);
    EXPECT_NE(check.refusal->text.find("E Longitude: \"8.3N\""), std::string::npos)
        << check.refusal->text;
}

struct Display {
    const char* text;
    AngleAxis axis;
    const char* shown;
};

class Displays : public testing::TestWithParam<Display> {};

TEST_P(Displays, CarryTheLetter) {
    EXPECT_EQ(hemisphereDmsText(GetParam().text, GetParam().axis), GetParam().shown);
}

// No rule is passed here: a text without a letter is read by its sign with north and east
// positive, so "-5.3" shows W and "8.3" shows E. A zero longitude shows E. A sign beside a letter,
// which hemisphereProblem reports, is still displayed, by the letter and without the sign.
INSTANTIATE_TEST_SUITE_P(
    Table, Displays,
    testing::Values(Display{"-5.3", kLon, "5\u00B0 30' 00\" W"},
                    Display{"5.3W", kLon, "5\u00B0 30' 00\" W"},
                    Display{"8.3", kLon, "8\u00B0 30' 00\" E"},
                    Display{"47.3N", kLat, "47\u00B0 30' 00\" N"},
                    Display{"47.3015", kLat, "47\u00B0 30' 15\" N"},
                    Display{"-27.3s", kLat, "27\u00B0 30' 00\" S"},
                    Display{"0", kLon, "0\u00B0 00' 00\" E"}));

// The argument is in seconds of the header frame: -8.5 * 3600 is negative, so the longitude is
// east and becomes 8.3000E. The letter takes the place of the sign, which is why both rules must
// read the text back alike. The last value of the loop, 10 degrees 1 minute, needs its minutes
// padded: 10.0100E.
TEST(HemisphereText, AdoptedSecondsKeepTheirHemisphere) {
    EXPECT_EQ(packedHemisphereText(47.5 * 3600, kLat), "47.3000N");
    EXPECT_EQ(packedHemisphereText(-27.5 * 3600, kLat), "27.3000S");
    EXPECT_EQ(packedHemisphereText(5.5 * 3600, kLon), "5.3000W");
    EXPECT_EQ(packedHemisphereText(-8.5 * 3600, kLon), "8.3000E");
    EXPECT_EQ(packedHemisphereText(0.0, kLon), "0.0000E");
    // And read back to the very angle, in either rule.
    for (double seconds : {47.5 * 3600, -27.25 * 3600, 5.5 * 3600, -(10.0 + 1.0 / 60) * 3600})
        for (SignRule rule : {kSE, kSigned})
            EXPECT_NEAR(signedAngleFromText(packedHemisphereText(seconds, kLon), kLon, rule) *
                            3600,
                        seconds, 1e-6);
}

struct Box {
    const char* text;
    bool accepted;
    // Left at zero in the refused rows, where they are not compared.
    double north = 0, south = 0, east = 0, west = 0; // header frame
};

class Boxes : public testing::TestWithParam<Box> {};

TEST_P(Boxes, WestSouthEastNorthSigned) {
    const Box& b = GetParam();
    std::string problem;
    const auto limits = limitsFromBoundingBox(b.text, problem);
    ASSERT_EQ(limits.has_value(), b.accepted) << b.text << ": " << problem;
    // The message must tell the expected order of the four numbers. The test returns here because
    // the optional is empty and must not be dereferenced below.
    if (!b.accepted) {
        EXPECT_NE(problem.find("W,S,E,N"), std::string::npos);
        return;
    }
    EXPECT_EQ(limits->north, b.north);
    EXPECT_EQ(limits->south, b.south);
    EXPECT_EQ(limits->east, b.east);
    EXPECT_EQ(limits->west, b.west);
    EXPECT_FALSE(std::signbit(limits->east) && limits->east == 0.0);
}

// Box numbers are decimal degrees with north and east positive, so only the longitudes change
// sign: west 5.5 and east 15 become -5.5 and -15. Blanks around a number are accepted. Too few or
// too many numbers, a trailing comma, a doubled sign, an exponent and nan are refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Boxes,
    testing::Values(Box{"5.5,47,15,55", true, 55, 47, -15, -5.5},
                    Box{"-5.5,41,10,52", true, 52, 41, -10, 5.5},
                    Box{"-4, 44 ,-1,46", true, 46, 44, 1, 4}, Box{"0,46,2,47", true, 47, 46, -2, 0},
                    Box{"1,2,3", false}, Box{"a,1,2,3", false}, Box{"0,91,1,2", false},
                    Box{"0,1,2,3,4", false}, Box{"1e1,2,3,4", false}, Box{"0,1,nan,2", false},
                    Box{"+-1,2,3,4", false}, Box{"1,2,3,", false}));

TEST(HemisphereText, RequestReadsLettersAndBoxesSigned) {
    Checked check = checked(LimitTexts{"46N", "45N", "2.57E", "1.03W"});
    ASSERT_TRUE(check.accepted());
    EXPECT_EQ(check.prepared.signs, LimitSigns::Signed);
    EXPECT_DOUBLE_EQ(check.prepared.limits.north, 46.0);
    // 2.57E is 2 degrees 57 minutes, not 2.57 degrees, and negative because it is east.
    EXPECT_DOUBLE_EQ(check.prepared.limits.east, -(2 + 57.0 / 60));
    EXPECT_DOUBLE_EQ(check.prepared.limits.west, 1 + 3.0 / 60);

    // Out of order once the letters place them: west lies east of east.
    check = checked(LimitTexts{"46N", "45N", "1.03W", "2.57E"});
    ASSERT_FALSE(check.accepted());
    EXPECT_EQ(check.refusal->code, kWestEastOfEast);

    // The same longitudes as the letters above, now in decimal degrees: 1 degree 3 minutes is 1.05
    // and 2 degrees 57 minutes is 2.95.
    check = checked(BoundingBox{"-1.05,45,2.95,46"});
    ASSERT_TRUE(check.accepted());
    EXPECT_EQ(check.prepared.signs, LimitSigns::Signed);
    EXPECT_DOUBLE_EQ(check.prepared.limits.west, 1.05);
    EXPECT_DOUBLE_EQ(check.prepared.limits.east, -2.95);
    check = checked(BoundingBox{"2.95,45,-1.05,46"});
    ASSERT_FALSE(check.accepted());
    EXPECT_EQ(check.refusal->code, kWestEastOfEast);
    check = checked(BoundingBox{"1,2,3"});
    ASSERT_FALSE(check.accepted());
    // A box that cannot be read has no single wrong limit, so the refusal points at the field of
    // its first number.
    EXPECT_EQ(check.refusal->field, RequestField::West);

    // No letter and the south/east rule: the engine's original path.
    check = checked(LimitTexts{"40", "42", "176", "174"});
    ASSERT_TRUE(check.accepted());
    // These limits lie outside the 36S to 30S grid and are accepted all the same: resolving them
    // does not ask for an overlap.
    EXPECT_EQ(check.prepared.signs, LimitSigns::SouthEast);
    EXPECT_EQ(check.prepared.limits.north, angleFromText("40"));
}

TEST(HemisphereText, LocationSquareAroundANorthernPlace) {
    const Checked check = checked(LocationRadius{"47.3N", "8.3E", "10000"});
    ASSERT_TRUE(check.accepted());
    // Turns 10000 m into degrees of arc on a sphere of that radius, about 0.0898.
    const double d = 10000 * 180.0 / 6378160.0 / 3.14159265359;
    // Meridians draw together away from the equator, so the same distance spans more degrees of
    // longitude: 0.0898 / 0.6756 is about 0.133. The east limit is the more negative one, near
    // -8.633, and the west limit is near -8.367.
    const double c = std::cos(47.5 * 3.14159265359 / 180.0);
    EXPECT_DOUBLE_EQ(check.prepared.limits.north, 47.5 + d);
    EXPECT_DOUBLE_EQ(check.prepared.limits.south, 47.5 - d);
    EXPECT_DOUBLE_EQ(check.prepared.limits.east, -8.5 - d / c);
    EXPECT_DOUBLE_EQ(check.prepared.limits.west, -8.5 + d / c);
    // The same square under the signed rule from plain numbers.
    const auto square = locationSquare("47.3", "8.3", "10000", SignRule::Signed);
    ASSERT_TRUE(square.has_value());
    // Compared exactly: letters through the job and plain numbers under the signed rule must end
    // in the same value.
    EXPECT_EQ(square->east, check.prepared.limits.east);
}

} // namespace
