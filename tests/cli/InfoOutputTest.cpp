/*
 * Checks how a grid's header is turned into the text and JSON that info prints. The small
 * formatters for file type, angles and JSON strings are tested first, on plain values. The
 * fixture's two-level grid then goes through infoText and infoJson, compared partly as exact text,
 * which pins spacing and member order, and partly through a JSON parser, which pins the values.
 * Last, the writers that hand their output to a sink piece by piece must add up to the same
 * strings.
 */
#include "InfoOutput.h"

#include "GridBuilder.h"

#include <gtest/gtest.h>
#include <cstring>
#include <nlohmann/json.hpp>

// The extension is matched whatever its case, and -2 adds the Australian mark to a gsb only; an
// asc with the same number stays plain ASCII.
TEST(InfoOutput, FileTypeFollowsTheEncodingReadAndTheObsoleteLayout) {
    EXPECT_EQ(gridTypeText("GSB", 0), "Binary");
    EXPECT_EQ(gridTypeText("gsb", -2), "Binary (Australian)");
    EXPECT_EQ(gridTypeText("asc", -2), "ASCII");
    EXPECT_EQ(gridTypeText("Asc", 0), "ASCII");
    EXPECT_EQ(gridTypeText("tif", 0), "GeoTIFF");
}

TEST(InfoOutput, AnglesInTheDialogsDisplayForm) {
    // With true the sign is kept: -37800 seconds reads as -10 degrees 30 minutes. With false,
    // -540000 reads as 150 without a minus, since longitudes are stored positive to the west.
    EXPECT_EQ(angleDisplayText(-10.5 * 3600, true), "-10\u00B0 30' 00\"");
    EXPECT_EQ(angleDisplayText(-150.0 * 3600, false), "150\u00B0 00' 00\"");
    EXPECT_EQ(angleDisplayText(30.0, true), "0\u00B0 00' 30\"");
}

TEST(InfoOutput, JsonStringsAreAlwaysValid) {
    struct Case {
        const char* name;
        std::string text, json;
    };
    // Bytes that do not form valid UTF-8 are read one by one as Latin-1. In the cut sequence E2
    // becomes a letter, while 82 is a control code there and is written as \x82. The JSON escapes
    // that backslash again, so a parser gives back the four characters.
    const Case cases[] = {
        {"plain", "NONE    ", "\"NONE    \""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        // Shown, not acted on, the same in every output.
        {"control bytes", std::string("a\n\t\x01", 4) + std::string(1, '\0'),
         "\"a\\\\x0A\\\\x09\\\\x01\\\\x00\""},
        {"utf-8 kept", "27\u00B0 30'", "\"27\u00B0 30'\""},
        {"lone latin-1 byte", "M\xFCnchen", "\"M\u00FCnchen\""},
        {"cut sequence", "\xE2\x82", "\"\u00E2\\\\x82\""},
        {"overlong form", "\xC0\xAF", "\"\u00C0\u00AF\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jsonString(c.text), c.json) << c.name;
}

class InfoOutputGrid : public ::testing::Test {
protected:
    // The limits are given as south, north, east, west in degrees, south and east positive, and
    // the increments in seconds. The quote in the second name makes the JSON tests escape a
    // sub-grid's name.
    GridBuilder builder{{
        {"AUS", "NONE", 45, 10, 155, 110, 300, 300},
        {"QLD\"1", "AUS", 28, 27, 154, 152, 60, 60},
    }};
};

TEST_F(InfoOutputGrid, TextShowsOverviewAndOneRowPerSubGrid) {
    std::string text = infoText(builder.info(), "/g/aus.gsb", "Binary");
    EXPECT_NE(text.find("File type:  Binary\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SYSTEM_F:   AGD66   \n"), std::string::npos) << text;
    EXPECT_NE(text.find("MINOR_F:    6356774.719\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NUM_FILE:   2\n"), std::string::npos) << text;
    // One degree of latitude at 60 seconds gives 61 rows and two degrees of longitude give 121
    // columns: 61 * 121 = 7381.
    EXPECT_NE(text.find("QLD\"1     AUS       27\u00B0 00' 00\" S  28\u00B0 00' 00\" S  "
                        "154\u00B0 00' 00\" E 152\u00B0 00' 00\" E 0\u00B0 01' 00\"   "
                        "0\u00B0 01' 00\"   7381\n"),
              std::string::npos)
        << text;
}

TEST_F(InfoOutputGrid, JsonCarriesDisplayTextsAndSeconds) {
    std::string json = infoJson(builder.info(), "/g/a\"us.gsb", "Binary");
    EXPECT_NE(json.find("\"file\": \"/g/a\\\"us.gsb\","), std::string::npos) << json;
    EXPECT_NE(json.find("\"MAJOR_F\": 6378160,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"MINOR_F\": 6356774.719,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"SUB_NAME\": \"QLD\\\"1   \","), std::string::npos) << json;
    EXPECT_NE(json.find("\"E_LONG\": \"154\u00B0 00' 00\\\" E\","), std::string::npos) << json;
    // The numbers keep the stored signs, south and east negative: 27 south is -27 * 3600 = -97200,
    // and 154 east is -554400.
    EXPECT_NE(json.find("\"N_LAT\": -97200,\n      \"S_LAT\": -100800,\n      \"E_LONG\": "
                        "-554400,\n      \"W_LONG\": -547200,\n      \"LAT_INC\": 60,\n      "
                        "\"LONG_INC\": 60,\n"),
              std::string::npos)
        << json;
}

// Whatever the header's bytes, the document reads back with a JSON parser and holds the
// record's values; an empty table is an empty array.
TEST_F(InfoOutputGrid, JsonReadsBackWithTheRecordsValues) {
    GridFileInfo info = builder.info();
    // FC is a lone Latin-1 byte and 01 a control byte, so the shown text is longer than the
    // eight-byte field.
    std::memcpy(info.SYSTEM_F, "M\xFC\x01nch  ", kNameSize);
    const auto doc = nlohmann::json::parse(infoJson(info, "/g/aus.gsb", "Binary"));
    EXPECT_EQ(doc["SYSTEM_F"], "M\u00FC\\x01nch  ");
    EXPECT_EQ(doc["trimmed"]["SYSTEM_F"], "M\u00FC\\x01nch");
    EXPECT_EQ(doc["NUM_FILE"], 2);
    ASSERT_EQ(doc["subGrids"].size(), 2u);
    EXPECT_EQ(doc["subGrids"][1]["PARENT"], "AUS     ");
    EXPECT_EQ(doc["subGrids"][1]["GS_COUNT"], 7381);
    // Compared exactly, so the JSON must carry enough digits to give back the same double.
    EXPECT_EQ(doc["subGrids"][0]["W_LONG"].get<double>(), info.pSubGrids[0].W_LONG);
    EXPECT_EQ(doc["MINOR_F"].get<double>(), 6356774.719);

    // Only the count is changed, so the writer has to go by NUM_FILE to leave the sub-grids out.
    info.NUM_FILE = 0;
    const std::string empty = infoJson(info, "/g/aus.gsb", "Binary");
    EXPECT_TRUE(empty.ends_with("\"NUM_FILE\": 0,\n  \"projReadsGsType\": true,\n"
                                "  \"subGrids\": []\n}\n"))
        << empty;
    EXPECT_TRUE(nlohmann::json::parse(empty)["subGrids"].empty());
}

// Both forms reach the output one sub-grid at a time: the overview, one piece per sub-grid,
// and for JSON the closing brackets; no piece holds a second sub-grid.
TEST_F(InfoOutputGrid, OutputIsWrittenOneSubGridAtATime) {
    for (bool json : {false, true}) {
        std::vector<std::string> pieces;
        const TextSink collect = [&pieces](const std::string& piece) { pieces.push_back(piece); };
        if (json)
            writeInfoJson(builder.info(), "/g/aus.gsb", "Binary", collect);
        else
            writeInfoText(builder.info(), "/g/aus.gsb", "Binary", collect);
        // Each sub-grid arrives in a piece of its own.
        const auto named = [&pieces](const char* name) {
            std::vector<std::size_t> at;
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (pieces[i].find(name) != std::string::npos)
                    at.push_back(i);
            return at;
        };
        // AUS alone would not do: it is also the PARENT of the second sub-grid and would be found
        // in that piece too.
        const std::string top = json ? "\"SUB_NAME\": \"AUS" : "AUS       NONE";
        // These must be ASSERTs, because the next check reads element 0 of both lists.
        ASSERT_EQ(named(top.c_str()).size(), 1u) << json;
        ASSERT_EQ(named("QLD").size(), 1u) << json;
        EXPECT_LT(named(top.c_str())[0], named("QLD")[0]) << json;
        std::string whole;
        for (const std::string& p : pieces)
            whole += p;
        const std::string expected = json ? infoJson(builder.info(), "/g/aus.gsb", "Binary")
                                          : infoText(builder.info(), "/g/aus.gsb", "Binary");
        EXPECT_EQ(whole, expected);
    }
}
