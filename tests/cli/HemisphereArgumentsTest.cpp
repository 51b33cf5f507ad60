// The options of other hemispheres and byte orders on tessel-cli's command line: --bbox beside
// --limits and --location, --byte-order, --seconds; and info's hemisphere display.
#include "Arguments.h"
#include "InfoOutput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// args is the command line without the program's name. name ends up in the test's name, so
// googletest needs it unique and made of letters, digits and underscores.
struct Line {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    const char* says; // a piece of the reason, for a refused line
};

class HemisphereLines : public testing::TestWithParam<Line> {};

// The ASSERT ends the test on a wrong outcome, so the reason is searched only when a line was
// really refused.
TEST_P(HemisphereLines, AcceptedOrRefusedWithAReason) {
    const Line& l = GetParam();
    CliCommand command;
    std::string error;
    ASSERT_EQ(parseArguments(l.args, command, error), l.ok) << error;
    if (!l.ok) {
        EXPECT_NE(error.find(l.says), std::string::npos) << error;
    }
}

// The value -5.5,41,10,52 starts with a minus and must still be taken as the value of --bbox, not
// as an option. --bbox beside --limits or --location is refused, and so is a second --byte-order,
// though each of its words is valid alone.
INSTANTIATE_TEST_SUITE_P(
    Table, HemisphereLines,
    testing::Values(
        Line{"bbox", {"extract", "g.gsb", "n.gsb", "--bbox", "-5.5,41,10,52"}, true, ""},
        Line{"bbox_equals", {"extract", "g.gsb", "n.gsb", "--bbox=-4,44,-1,46"}, true, ""},
        Line{"letters", {"extract", "g.gsb", "n.gsb", "--limits", "50N", "48N", "8.3E", "6E"},
             true, ""},
        Line{"big", {"extract", "g.gsb", "n.gsb", "--limits", "1", "2", "3", "4", "--byte-order",
                     "big", "--seconds"},
             true, ""},
        Line{"bbox_and_limits",
             {"extract", "g.gsb", "n.gsb", "--bbox", "1,2,3,4", "--limits", "1", "2", "3", "4"},
             false, "once"},
        Line{"bbox_and_location",
             {"extract", "g.gsb", "n.gsb", "--bbox", "1,2,3,4", "--location", "1", "2", "3"},
             false, "once"},
        Line{"bbox_empty", {"extract", "g.gsb", "n.gsb", "--bbox", ""}, false, "--bbox"},
        Line{"order_word", {"extract", "g.gsb", "n.gsb", "--bbox", "1,2,3,4", "--byte-order",
                            "middle"},
             false, "little or big"},
        Line{"order_twice", {"extract", "g.gsb", "n.gsb", "--bbox", "1,2,3,4", "--byte-order",
                             "big", "--byte-order", "little"},
             false, "twice"}),
    [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

TEST(HemisphereArguments, OptionsReachTheCommand) {
    CliCommand command;
    std::string error;
    ASSERT_TRUE(parseArguments({"extract", "g.gsb", "n.gsb", "--bbox", "-5.5,41,10,52",
                                "--byte-order", "big", "--seconds"},
                               command, error));
    // No --limits is given here: --bbox turns limitsMode on by itself, and its value is kept as
    // the text typed.
    EXPECT_TRUE(command.limitsMode);
    EXPECT_EQ(command.boundingBox, "-5.5,41,10,52");
    EXPECT_TRUE(command.bigEndian);
    EXPECT_TRUE(command.secondsHeader);
    // A fresh command, so that values set by the first line cannot hide a wrong default.
    CliCommand plain;
    ASSERT_TRUE(parseArguments({"extract", "g.gsb", "n.gsb", "--limits", "1", "2", "3", "4"},
                               plain, error));
    EXPECT_FALSE(plain.bigEndian);
    EXPECT_FALSE(plain.secondsHeader);
    EXPECT_TRUE(plain.boundingBox.empty());
}

// Every position with its hemisphere; Greenwich and the equator read east and north.
TEST(HemisphereArguments, PositionsShowTheirHemisphere) {
    // Longitudes are seconds, positive to the west: 5.5 * 3600 = 19800 reads as 5 degrees 30
    // minutes W. The letter replaces the sign.
    EXPECT_EQ(positionDisplayText(5.5 * 3600, AngleAxis::Longitude), "5\u00B0 30' 00\" W");
    EXPECT_EQ(positionDisplayText(-15.5 * 3600, AngleAxis::Longitude), "15\u00B0 30' 00\" E");
    // Zero goes with the negative longitudes to E but with the positive latitudes to N, so the two
    // axes need different sign tests.
    EXPECT_EQ(positionDisplayText(0.0, AngleAxis::Longitude), "0\u00B0 00' 00\" E");
    EXPECT_EQ(positionDisplayText(47.0 * 3600, AngleAxis::Latitude), "47\u00B0 00' 00\" N");
    // The value is -99015, and 99015 = 27 * 3600 + 30 * 60 + 15.
    EXPECT_EQ(positionDisplayText(-27.5 * 3600 - 15, AngleAxis::Latitude), "27\u00B0 30' 15\" S");
    EXPECT_EQ(positionDisplayText(0.0, AngleAxis::Latitude), "0\u00B0 00' 00\" N");
}

TEST(HemisphereArguments, InfoSaysByteOrderAndUnit) {
    GridFileInfo grid{};
    // Exactly kNameSize bytes are copied, so the literal brings its own padding blank and its
    // terminator stays out of the field.
    std::memcpy(grid.GS_TYPE, "MINUTES ", kNameSize);
    grid.byteOrder = ByteOrder::Big;
    const std::string text = infoText(grid, "/g/x.gsb", "Binary");
    EXPECT_NE(text.find("File type:  Binary\nByte order: big-endian\n"), std::string::npos) << text;
    EXPECT_NE(text.find("PROJ reads only GS_TYPE SECONDS"), std::string::npos) << text;
    const std::string json = infoJson(grid, "/g/x.gsb", "Binary");
    EXPECT_NE(json.find("\"byteOrder\": \"big-endian\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"projReadsGsType\": false"), std::string::npos) << json;
    // The record still says ByteOrder::Big; the encoding passed in decides that the member is
    // null.
    const std::string ascii = infoJson(grid, "/g/x.asc", "ASCII");
    EXPECT_NE(ascii.find("\"byteOrder\": null"), std::string::npos) << ascii;
    std::memcpy(grid.GS_TYPE, "SECONDS ", kNameSize);
    // Where the JSON writes null, the text leaves the line out.
    EXPECT_EQ(infoText(grid, "/g/x.asc", "ASCII").find("Byte order"), std::string::npos);
    EXPECT_EQ(infoText(grid, "/g/x.asc", "ASCII").find("Note:"), std::string::npos);
}

} // namespace
