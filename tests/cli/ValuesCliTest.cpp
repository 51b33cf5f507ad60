// tessel-cli shift and transform as a script runs them: the forms of a point, what passes
// through, what is skipped with a mark, and the exit status.
#include "CliRunner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The path comes from a macro set by the build. The tests below rely on the grid holding four
// sub-grids in the file order TOP01, MID01, FINE01, TOP02, with FINE01 inside MID01 and MID01
// inside TOP01; they only read it.
const std::string kSample = TESSEL_SAMPLE_GRID;

// Writes the text to a scratch file and returns its path. Binary mode keeps "\n" and "\r\n" as the
// test spells them on every platform. The stream is a temporary, so the file is flushed and closed
// before the path is handed to a run. A second call with the same name overwrites the first file.
std::string inputFile(const std::string& name, const std::string& text) {
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "values-cli";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Reads in binary so that two files can be compared byte for byte. A file that cannot be opened
// gives an empty string, not a failure, so callers that need content have to check for it.
std::string fileBytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits at "\n" alone: a "\r" stays on its line and would show up in a comparison, an empty line
// in the middle is kept, and the final newline adds no extra element. "a\n\nb\n" gives three
// elements.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(ShiftCli, ReadsThePointInEveryFormOfAnAngle) {
    // 33 S 153 E is inside FINE01, the finest sub-grid of the sample.
    const CliRun decimal = runCli({"shift", kSample, "-33", "153", "--json"});
    ASSERT_EQ(decimal.status, 0) << decimal.err;
    const auto json = nlohmann::json::parse(decimal.out);
    EXPECT_EQ(json["subGrid"], "FINE01");
    EXPECT_EQ(json["schemaVersion"], 2);
    // The complete JSON is compared with that of the plain decimal run, so the way the point was
    // typed must leave no trace in the output. A sign or a hemisphere letter in either case has to
    // lead to the same point.
    for (const auto& [lat, lon] : std::vector<std::pair<std::string, std::string>>{
             {"33S", "153E"}, {"33.0000s", "153.0000e"}, {"-33.0", "+153"}}) {
        const CliRun run = runCli({"shift", kSample, lat, lon, "--json"});
        ASSERT_EQ(run.status, 0) << lat << " " << lon << ": " << run.err;
        EXPECT_EQ(run.out, decimal.out) << lat << " " << lon;
    }
    // With a letter, the digits after the point are minutes and seconds: 32.3000S is 32 degrees 30
    // minutes, or -32.5, on FINE01's northern edge. Read as decimal degrees, 32.3 would lie north
    // of FINE01 and another sub-grid would answer.
    const CliRun text = runCli({"shift", kSample, "32.3000S", "153.0000E"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Sub-grid:           FINE01"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("positive west"), std::string::npos);
}

TEST(ShiftCli, RefusesWhatIsNoPointAndSaysWhenNoSubGridServesIt) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 64 marks a command line that makes no sense; status 1 marks a well-formed request
    // that got no answer, be it a point outside the grid or a grid that cannot be opened. In
    // 33.7000S the minutes would be 70, hence the refusal. Each row needs at least three
    // arguments, because the failure message reads args[2].
    const Case cases[] = {
        {{"shift", kSample, "33X", "153"}, 64, "neither"},
        {{"shift", kSample, "33E", "153E"}, 64, "north (N) or south (S)"},
        {{"shift", kSample, "-33S", "153E"}, 64, "not both"},
        {{"shift", kSample, "33.7000S", "153E"}, 64, "up to 59"},
        {{"shift", kSample, "91", "153"}, 64, "beyond 90"},
        {{"shift", kSample, "-33"}, 64, "needs GRID, LAT and LON"},
        {{"shift", kSample, "10", "10"}, 1, "outside every sub-grid"},
        {{"shift", "/nonexistent/grid.gsb", "10", "10"}, 1, "could not be opened"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[2];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // A refusal goes to stderr alone, so a script that captures stdout never takes it for a
        // result.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

TEST(TransformCli, PassesCommentsThroughAndMarksWhatItCannotShift) {
    const std::string input = inputFile("mixed.txt", "# a comment\n"
                                                     "\n"
                                                     "-33 153 first point\n"
                                                     "-33,153\r\n"
                                                     "   \t\n"
                                                     "abc 153\n"
                                                     "-33\n"
                                                     "-33 1e999\n"
                                                     "-95 153\n"
                                                     "10 10\n"
                                                     "-33.5 152.5\n");
    const CliRun run = runCli({"transform", kSample, "--input", input});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> out = lines(run.out);
    // Fatal on purpose: the checks below index up to out[10].
    ASSERT_EQ(out.size(), 11u) << run.out;
    EXPECT_EQ(out[0], "# a comment");
    EXPECT_EQ(out[1], "");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(out[2].rfind("-33.0011", 0), 0u) << out[2];
    EXPECT_EQ(out[2].substr(out[2].size() - 12), " first point");
    // Ten decimals: "-33.0011055556 153.0011033333".
    EXPECT_EQ(out[2].find('.', 0), 3u);
    // The sign, two digits, the point and ten decimals make 14 characters, so the first space is
    // at index 14.
    EXPECT_EQ(out[2].find(' '), 14u) << out[2];
    EXPECT_EQ(out[3], out[2].substr(0, out[2].size() - 12));
    EXPECT_EQ(out[4], "   \t");
    EXPECT_EQ(out[5], "# line 6 skipped, the latitude is not a number: abc 153");
    EXPECT_EQ(out[6], "# line 7 skipped, a latitude and a longitude are needed: -33");
    EXPECT_EQ(out[7].rfind("# line 8 skipped, the longitude", 0), 0u) << out[7];
    EXPECT_EQ(out[8], "# line 9 skipped, the latitude lies beyond 90 degrees: -95 153");
    EXPECT_EQ(out[9], "# line 10 outside every sub-grid: 10 10");
    EXPECT_EQ(out[10].rfind("-33.5", 0), 0u) << out[10]; // the run went on
    for (const char* says : {"line 6:", "line 7:", "line 8:", "line 9:",
                             "1 of 4 points lie outside every sub-grid",
                             "4 lines could not be read"})
        EXPECT_NE(run.err.find(says), std::string::npos) << says << "\n" << run.err;
}

// The forward run's stdout is fed unchanged to the inverse run, so this also checks that transform
// can read what it prints.
TEST(TransformCli, InverseCarriesTheForwardPointsBack) {
    const std::string input =
        inputFile("round.txt", "-33 153\n-35.5 150.5\n-28.25 155.9\n-32.5 153.25\n");
    const CliRun forward = runCli({"transform", kSample, "--input", input});
    ASSERT_EQ(forward.status, 0) << forward.err;
    EXPECT_TRUE(forward.err.empty());
    const CliRun back = runCli({"transform", kSample, "--inverse", "--input",
                                inputFile("shifted.txt", forward.out)});
    ASSERT_EQ(back.status, 0) << back.err;
    const std::vector<std::string> in = lines(fileBytesOf(input)), out = lines(back.out);
    ASSERT_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::istringstream a(in[i]), b(out[i]);
        double lat0, lon0, lat1, lon1;
        a >> lat0 >> lon0;
        b >> lat1 >> lon1;
        // With ten decimals printed, each of the two runs may round by 0.5e-10 degrees, 1e-10
        // together; the tolerance of 2e-10 leaves as much again for the inverse calculation.
        EXPECT_NEAR(lat1, lat0, 2e-10) << i;
        EXPECT_NEAR(lon1, lon0, 2e-10) << i;
    }
}

TEST(TransformCli, GivesEveryLineAsJsonWithTheCounts) {
    const std::string input = inputFile("json.txt", "# skipped in JSON\n-33 153\nx y\n10 10\n");
    const CliRun run = runCli({"transform", kSample, "--json", "--input", input});
    EXPECT_EQ(run.status, 1);
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["points"].size(), 3u);
    EXPECT_EQ(json["points"][0]["line"], 2);
    EXPECT_TRUE(json["points"][0].contains("shiftedLatitude"));
    EXPECT_EQ(json["points"][1]["line"], 3);
    EXPECT_TRUE(json["points"][1].contains("problem"));
    EXPECT_EQ(json["points"][2]["outside"], true);
    EXPECT_EQ(json["pointCount"], 2);
    EXPECT_EQ(json["outside"], 1);
    EXPECT_EQ(json["skippedLines"], 1);
}

TEST(TransformCli, AnInputThatCannotBeOpenedIsNamed) {
    const CliRun run = runCli({"transform", kSample, "--input", "/nonexistent/points.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("/nonexistent/points.txt"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}
} // namespace

namespace {
TEST(StatsCli, GivesEachSubGridsRangesInFileOrder) {
    const CliRun run = runCli({"info", kSample, "--stats", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["subGrids"].size(), 4u);
    const std::vector<std::string> names = {"TOP01", "MID01", "FINE01", "TOP02"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(json["subGrids"][i]["subGrid"], names[i]);
    // TOP01's values are (row) * 0.001 - 4 and (column) * 0.001 - 4 over 13 x 13 nodes.
    const auto& top = json["subGrids"][0];
    // Rows run from 0 to 12, so the values go from -4 to 12 * 0.001 - 4 = -3.988. The mean falls
    // on the middle column, 6 * 0.001 - 4 = -3.994.
    EXPECT_NEAR(top["latitudeShiftSeconds"]["minimum"].get<double>(), -4.0, 1e-6);
    EXPECT_NEAR(top["latitudeShiftSeconds"]["maximum"].get<double>(), -3.988, 1e-6);
    EXPECT_NEAR(top["longitudeShiftSeconds"]["mean"].get<double>(), -3.994, 1e-6);
    EXPECT_EQ(top["nodes"], 169);
    // About 4" each way at 30-36 S: some 160 m.
    EXPECT_GT(top["shiftMetres"]["minimum"].get<double>(), 150.0);
    // Some 123 m north-south combined with 100 to 107 m east-west gives about 158 to 163 m. The
    // bounds would catch a length taken from one component alone.
    EXPECT_LT(top["shiftMetres"]["maximum"].get<double>(), 170.0);
    const CliRun text = runCli({"info", kSample, "--stats"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Sub-grid FINE01 (169 nodes)"), std::string::npos) << text.out;
    EXPECT_EQ(runCli({"info", kSample, "--stats", "--tree"}).status, 64);
}
} // namespace

namespace {
TEST(ShadeCli, DrawsARasterPerSubGridTheFinestLastWithItsScale) {
    const std::string svg =
        (std::filesystem::path(TESSEL_TEST_TMP) / "values-cli" / "shade.svg").string();
    std::filesystem::create_directories(std::filesystem::path(svg).parent_path());
    for (const char* mode : {"lat", "lon", "magnitude", "accuracy"}) {
        // Without this, a run that wrote nothing would pass on the picture left by the previous
        // mode.
        std::filesystem::remove(svg);
        const CliRun run = runCli({"info", kSample, "--svg", svg, "--shade", mode, "-q"});
        ASSERT_EQ(run.status, 0) << mode << ": " << run.err;
        const std::string document = fileBytesOf(svg);
        std::size_t images = 0, last = 0;
        std::vector<double> widths;
        // Walks the image elements in drawing order, leaving last at the start of the final one.
        // The 7 skips the characters of width=" and stod stops at the closing quote.
        for (std::size_t at = document.find("<image"); at != std::string::npos;
             at = document.find("<image", at + 1), ++images) {
            last = at;
            widths.push_back(std::stod(document.substr(document.find("width=\"", at) + 7)));
        }
        EXPECT_EQ(images, 4u) << mode;
        ASSERT_EQ(widths.size(), 4u);
        EXPECT_LT(widths[3], widths[2]); // FINE01 inside MID01 ...
        EXPECT_LT(widths[2], widths[0]); // ... inside TOP01, in that order
        // FINE01 (33.5S..32.5S every 5') is drawn last, over MID01 and TOP01: 13 x 13 nodes.
        EXPECT_NE(document.find("data:image/png;base64,iVBORw0KGgo", last), std::string::npos);
        // The scale's unit follows the mode: seconds for lat and lon, metres for magnitude and
        // accuracy. mode is a const char*, so the std::string is needed to compare text and not
        // pointers.
        EXPECT_NE(document.find(mode == std::string("magnitude") || mode == std::string("accuracy")
                                    ? "metres"
                                    : "seconds"),
                  std::string::npos)
            << mode;
    }
    // An unknown mode is a usage error, and so is --shade without an --svg to draw into.
    EXPECT_EQ(runCli({"info", kSample, "--svg", svg, "--shade", "height"}).status, 64);
    EXPECT_EQ(runCli({"info", kSample, "--shade", "lat"}).status, 64);
}
} // namespace

#ifdef TESSEL_GTG_READER
namespace {
// A grid converted to GeoTIFF gives every value command the answers its .gsb gives, with the
// file's own name and encoding as the only differences.
TEST(GtgValuesCli, AConvertedTifAnswersAsItsGsb) {
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "values-cli";
    std::filesystem::create_directories(folder);
    const std::string tif = (folder / "sample.tif").string();
    // Removes an earlier run's result, so that the comparisons below can only read the file
    // converted now.
    std::filesystem::remove(tif);
    const CliRun convert = runCli({"convert", kSample, tif, "-q"});
    ASSERT_EQ(convert.status, 0) << convert.err;
    const std::string svgGsb = (folder / "gsb.svg").string(), svgTif = (folder / "tif.svg").string();
    struct Case {
        std::vector<std::string> args; // GRID stands for the grid, SVG for the picture's file
        int status;
    };
    // Both transform rows write the same gtg-points.txt while this table is built, before any
    // command runs, so the later text is what both read; keep the two texts identical. Their
    // status is 1 because -10 10 lies outside the grid.
    const std::vector<Case> cases = {
        {{"shift", "GRID", "33S", "153E", "--json"}, 0},      // FINE01
        {{"shift", "GRID", "-29.1", "151.3", "--json"}, 0},   // TOP02
        {{"shift", "GRID", "-35.9", "155.99"}, 0},            // TOP01, near its corner
        {{"shift", "GRID", "-20", "151"}, 1},                 // outside
        {{"transform", "GRID", "--input", inputFile("gtg-points.txt",
                                                     "-33 153\n-32.51 152.51\n-30 150.5\n"
                                                     "-36 156\n-10 10\n")},
         1},
        {{"transform", "GRID", "--inverse", "--json", "--input", inputFile("gtg-points.txt",
                                                     "-33 153\n-32.51 152.51\n-30 150.5\n"
                                                     "-36 156\n-10 10\n")},
         1},
        {{"info", "GRID", "--stats", "--json"}, 0},
        {{"info", "GRID", "--svg", "SVG", "--shade", "magnitude"}, 0},
        {{"info", "GRID", "--svg", "SVG", "--shade", "lon"}, 0},
    };
    for (const Case& c : cases) {
        std::string outputs[2];
        for (int k = 0; k < 2; ++k) {
            std::vector<std::string> args = c.args;
            // The placeholders are replaced in a copy. c.args keeps them, and the choice between
            // picture and text further down looks at c.args[2], so every row needs at least three
            // arguments.
            for (std::string& a : args) {
                if (a == "GRID")
                    a = k == 0 ? kSample : tif;
                if (a == "SVG")
                    a = k == 0 ? svgGsb : svgTif;
            }
            const CliRun run = runCli(args);
            EXPECT_EQ(run.status, c.status) << args[0] << " " << args[1] << ": " << run.err;
            std::string out = run.out;
            // The file's own name is the one difference allowed.
            const std::string name = k == 0 ? kSample : tif;
            // Repeats until the path no longer occurs, which ends only because the replacement
            // "GRID" does not contain the path itself.
            for (std::size_t at; (at = out.find(name)) != std::string::npos;)
                out.replace(at, name.size(), "GRID");
            // A picture's run also prints info's text, whose file type differs: the picture alone.
            outputs[k] = c.args[2] == "--svg" ? fileBytesOf(k == 0 ? svgGsb : svgTif) : out;
        }
        // Two empty outputs would compare equal, so a row that succeeds must have produced
        // something. Rows that expect status 1 may be empty, as the shift outside the grid is.
        EXPECT_FALSE(outputs[0].empty() && c.status == 0) << c.args[0];
        EXPECT_EQ(outputs[0], outputs[1]) << c.args[0] << " " << c.args[2];
    }
    // compare sees the same values: only the encoding differs.
    const CliRun compare = runCli({"compare", kSample, tif, "--json"});
    // compare still exits with 0 here, although it lists the encoding as a header difference.
    ASSERT_EQ(compare.status, 0) << compare.err << compare.out;
    const auto json = nlohmann::json::parse(compare.out);
    EXPECT_EQ(json["valuesBeyondTolerance"], 0);
    ASSERT_EQ(json["headerDifferences"].size(), 1u) << compare.out;
    EXPECT_EQ(json["headerDifferences"][0]["field"], "encoding");
    EXPECT_EQ(json["headerDifferences"][0]["b"], "geotiff");
    for (const auto& s : json["subGrids"]) {
        EXPECT_EQ(s["a"], s["b"]);
        EXPECT_EQ(s["onlyInA"], 0);
        // Zero differing values would mean nothing if the two files had no nodes in common.
        EXPECT_EQ(s["commonNodes"].get<int>() > 0, true);
    }
}
} // namespace
#endif
