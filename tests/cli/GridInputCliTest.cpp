// GRID as a GDAL user hands it over: named anyhow (its bytes say what it is), from the
// standard input, and a release's header texts set on the new grid.
#include "CliRunner.h"

#include "FixtureGrids.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// The tests here compare pairs of runs instead of relying on stored results. A grid under a
// misleading name, or fed through the standard input, must give what the plainly named file gives.
// A grid written with header options must equal the one written without them, except for the texts
// asked for. Each test builds a Folder holding the nested fixture in both encodings, and infoJson
// turns a grid into JSON that can be edited and compared. Tests that feed a stream also point
// TMPDIR at an empty folder, so that a temporary copy left behind is noticed.
constexpr int kUsage = 64;

// Works only while a test is running, as there is no current test otherwise.
std::string testFolderName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized names contain slashes, which would make nested folders. "Table/ContentCli"
    // with a test ending in "/LinkWithoutExtension" becomes one name joined by underscores. The
    // cast is needed because isalnum is undefined for negative values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return "cli-input/" + name;
}

// A case's folder with the nested fixture in both encodings.
struct Folder {
    // Set before the constructor's body runs, which already calls path() to name the fixtures.
    fs::path dir;
    Folder() : dir(scratchFolder(testFolderName())) {
        // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_EQ(writeFixtureGrid(path("nested.gsb"), FixtureKind::Nested), 0);
        EXPECT_EQ(writeFixtureGrid(path("nested.asc"), FixtureKind::Nested), 0);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

json infoJson(const std::string& grid) {
    const CliRun run = runCli({"info", grid, "--json"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The last argument turns exceptions off: output that is not JSON gives a discarded value,
    // which then fails the caller's comparison.
    return json::parse(run.out, nullptr, false);
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty: it would match everywhere
    // and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
} // namespace

// --- the content decides ---------------------------------------------------------------------

struct ContentCase {
    // Also the last part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the table.
    const char* name;
    const char* source; // the fixture whose bytes GRID has
    const char* grid;   // the name GRID is given
    bool link;          // a symbolic link to the source rather than a copy
    // The word info uses in its text and in its JSON; the encoding below is the lower-case word
    // that validate reports too.
    const char* fileType;
    const char* encoding;
};

class ContentCli : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentCli, EveryCommandReadsWhatTheBytesAre) {
    const ContentCase& c = GetParam();
    Folder f;
    // Folder makes no GeoTIFF, so the source is converted here first. The conversion runs only for
    // that case, and its failure is read as a build without GeoTIFF support.
    if (std::string(c.source) == "nested.tif" &&
        runCli({"convert", f.path("nested.gsb"), f.path("nested.tif"), "-q"}).status != 0)
        GTEST_SKIP() << "this build writes no GeoTIFF grid";
    if (c.link)
        fs::create_symlink(f.path(c.source), f.path(c.grid));
    else
        fs::copy_file(f.path(c.source), f.path(c.grid));
    const std::string grid = f.path(c.grid);

    const json info = infoJson(grid);
    EXPECT_EQ(info["fileType"], c.fileType);
    EXPECT_EQ(info["encoding"], c.encoding);
    const CliRun text = runCli({"info", grid});
    EXPECT_NE(text.out.find(std::string("File type:  ") + c.fileType + "\n"), std::string::npos)
        << text.out;

    const CliRun validate = runCli({"validate", grid, "--json"});
    EXPECT_EQ(validate.status, 0) << validate.out;
    // validate has to reach the same verdict as info about what the bytes are.
    EXPECT_EQ(json::parse(validate.out, nullptr, false)["encoding"], c.encoding);

    // What is written from it is what its properly named source gives.
    for (const std::vector<std::string>& how :
         {std::vector<std::string>{"convert"}, {"extract", "--subgrid", "MID01", "--keep-version"}}) {
        for (const char* out : {"from-grid", "from-source"}) {
            // The std::string around the literal makes this a comparison of text; two const char
            // pointers would be compared by address.
            std::vector<std::string> args = {how[0], out == std::string("from-grid") ? grid : f.path(c.source),
                                             f.path(std::string(out) + ".asc")};
            // The options go behind the two file names, so each command keeps the form: command,
            // grid, new grid, options.
            args.insert(args.end(), how.begin() + 1, how.end());
            const CliRun run = runCli(args);
            EXPECT_EQ(run.status, 0) << how[0] << ": " << run.err;
        }
        // Both outputs are ASCII whatever the source, and a difference is printed as readable
        // text.
        EXPECT_EQ(fileBytes(f.path("from-grid.asc")), fileBytes(f.path("from-source.asc"))) << how[0];
    }
}

// Two cases carry the extension of the other encoding, where trusting the name would pick the
// wrong reader. The binary one is called binary.asc because nested.asc is already the ASCII
// fixture.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentCli,
    ::testing::Values(
        ContentCase{"LinkWithoutExtension", "nested.gsb", "nested", true, "Binary", "binary"},
        ContentCase{"BinaryNamedTxt", "nested.gsb", "nested.txt", false, "Binary", "binary"},
        ContentCase{"BinaryNamedAsc", "nested.gsb", "binary.asc", false, "Binary", "binary"},
        ContentCase{"AsciiNamedGsb", "nested.asc", "ascii.gsb", false, "ASCII", "ascii"},
        ContentCase{"AsciiWithoutExtension", "nested.asc", "ascii", false, "ASCII", "ascii"},
        ContentCase{"GeoTiffNamedBin", "nested.tif", "geotiff.bin", false, "GeoTIFF", "geotiff"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the standard input ----------------------------------------------------------------------

TEST(StdinGrid, ReadsAsTheFileWhoseBytesItGives) {
    Folder f;
    const std::string grid = f.path("nested.gsb");
    const std::string bytes = fileBytes(grid);
    // An empty folder used for nothing else, so whatever remains in it after a run came from that
    // run.
    fs::create_directories(f.path("tmp"));
    const std::vector<std::string> env = {"TMPDIR=" + f.path("tmp")};
    const std::vector<std::vector<std::string>> commands = {
        {"info"}, {"info", "--json"}, {"info", "--tree"}, {"validate"}, {"validate", "--json"}};
    for (const char* name : {"-", "/dev/stdin"}) {
        for (const std::vector<std::string>& command : commands) {
            // Two copies of the command, alike except for the grid, which is inserted directly
            // after the command's name and before its options.
            std::vector<std::string> fromFile = command, fromStream = command;
            fromFile.insert(fromFile.begin() + 1, grid);
            fromStream.insert(fromStream.begin() + 1, name);
            const CliRun file = runCli(fromFile);
            const CliRun stream = runCliWithInput(fromStream, bytes, "", env);
            EXPECT_EQ(stream.status, 0) << name << " " << command[0] << ": " << stream.err;
            // Named as typed, never as the copy read.
            EXPECT_EQ(stream.out, replacedAll(file.out, grid, name)) << name << " " << command[0];
            EXPECT_EQ(stream.err, "") << name;
            // Checked after each run, so the message belongs to the command that left the copy.
            EXPECT_TRUE(fs::is_empty(f.path("tmp"))) << "the copy is left behind";
        }
    }

    // The catalogue digests the bytes the stream gave.
    const CliRun catalogue = runCliWithInput({"info", "-", "--geojson"}, bytes, "", env);
    ASSERT_EQ(catalogue.status, 0) << catalogue.err;
    const json fromStream = json::parse(catalogue.out, nullptr, false);
    const json fromFile = json::parse(runCli({"info", grid, "--geojson"}).out, nullptr, false);
    // The stream's entry cannot match the file's in every property, as it has another name, so
    // only the digest and the size are compared.
    const json& streamed = fromStream["features"][0]["properties"];
    EXPECT_EQ(streamed["sha256"], fromFile["features"][0]["properties"]["sha256"]);
    // The size is made signed so that the comparison with a JSON number does not mix signed and
    // unsigned.
    EXPECT_EQ(streamed["size"], static_cast<std::int64_t>(bytes.size()));

    // A new grid cut from the stream is the one cut from the file.
    for (const auto& [from, out] : {std::pair{grid, "from-file.gsb"}, std::pair{std::string("-"), "from-stream.gsb"}}) {
        const CliRun run = runCliWithInput(
            {"extract", from, f.path(out), "--subgrid", "MID01", "--keep-version", "-q"}, bytes, "", env);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(fileBytes(f.path("from-file.gsb")), fileBytes(f.path("from-stream.gsb")));
    EXPECT_TRUE(fs::is_empty(f.path("tmp")));
}

TEST(StdinGrid, WhatCannotBeReadSaysWhy) {
    Folder f;
    fs::create_directories(f.path("tmp"));
    const std::vector<std::string> env = {"TMPDIR=" + f.path("tmp")};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        const char* err;
    };
    // An empty stream has one wording but two statuses: 1 from info and 66 from validate. The last
    // case never gets as far as reading, because transform takes its points from the standard
    // input unless --input is given.
    const Case cases[] = {
        {"empty info", {"info", "-"}, "", 1, "tessel-cli: -: the standard input held no bytes\n"},
        {"empty validate", {"validate", "-"}, "", 66,
         "tessel-cli: -: the standard input held no bytes\n"},
        {"no grid", {"info", "-"}, "not a grid\n", 2,
         "tessel-cli: -: The specified grid filetype is not supported.\n"},
        {"grid and points both from the standard input", {"transform", "-"}, "", kUsage,
         "tessel-cli: GRID and the points cannot both come from the standard input: give the "
         "points with --input FILE (see tessel-cli --help)\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCliWithInput(c.args, c.input, "", env);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        // A failed run must clean up its copy as well.
        EXPECT_TRUE(fs::is_empty(f.path("tmp"))) << c.name;
    }
}

// --- a release's header texts ----------------------------------------------------------------

namespace {
// The info --json of a grid as it would read with field set to text (padded and trimmed).
void setText(json& object, const std::string& field, const std::string& text) {
    std::string padded = text;
    // Fills up to the eight bytes of a header text: "R1" becomes "R1" and six blanks. A longer
    // text would be cut here, so the tables give at most eight characters.
    padded.resize(8, ' ');
    // info gives each text twice, as stored with its blanks and again under "trimmed"; both have
    // to change or the comparison fails.
    object[field] = padded;
    object["trimmed"][field] = text;
}

// VERSION as an extraction this month stamps it.
std::string stampedVersion(const std::string& version) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Uses local time, so the test and the program have to run in the same time zone.
    localtime_r(&now, &local);
    char stamp[16];
    // tm_mon counts from 0 and tm_year from 1900. March 2031 is 2 and 131, which gives "0331".
    std::snprintf(stamp, sizeof stamp, "%02d%02d", local.tm_mon + 1, local.tm_year % 100);
    // Four characters stay and four are added, which fills the eight bytes: "NTv2.0" in that month
    // becomes "NTv20331".
    return version.substr(0, 4) + stamp;
}
} // namespace

struct EditCase {
    const char* name;
    // Given in the same way to convert, to extract and to the dry run, so a case may use only
    // options that all three accept.
    std::vector<std::string> options;
    // What info --json then says: (sub-grid name or "" for the overview, field, text).
    std::vector<std::tuple<std::string, std::string, std::string>> texts;
};

class HeaderEditCli : public ::testing::TestWithParam<EditCase> {};

TEST_P(HeaderEditCli, SetsItsTextsAndNothingElse) {
    const EditCase& c = GetParam();
    Folder f;
    // Two commands and two output encodings make four rounds per case, all reading the binary
    // fixture.
    for (const char* command : {"convert", "extract"}) {
        for (const char* type : {"gsb", "asc"}) {
            std::vector<std::string> base = {command, f.path("nested.gsb")};
            if (command == std::string("extract"))
                base.insert(base.end(), {"--subgrid", "TOP01"});
            // The new grid's name goes in at index 2, right behind the source and ahead of any
            // --subgrid, and the options go last. base is copied, so every call starts from the
            // same command.
            auto run = [&](const std::string& out, const std::vector<std::string>& options) {
                std::vector<std::string> args = base;
                args.insert(args.begin() + 2, f.path(out));
                args.insert(args.end(), options.begin(), options.end());
                const CliRun r = runCli(args);
                EXPECT_EQ(r.status, 0) << command << " " << type << ": " << r.err;
            };
            const std::string plain = std::string("plain.") + type, edited = std::string("edited.") + type;
            run(plain, {});
            run(edited, c.options);
            // The expectation starts from the file written without options, so whatever the
            // command changes by itself is already in it, and any other difference is a side
            // effect of the option.
            json expected = infoJson(f.path(plain));
            // info repeats the path it was given, and the two files have different names.
            expected["file"] = f.path(edited);
            // An empty name changes the overview alone. For OneSubGridAfterAll, UPDATED first
            // becomes 20260101 everywhere and then 20261221 in MID01, which is the result the two
            // --set options must have.
            for (const auto& [subGrid, field, text] : c.texts) {
                if (subGrid.empty())
                    setText(expected, field, text);
                for (json& g : expected["subGrids"])
                    if (!subGrid.empty() && (subGrid == "*" || g["trimmed"]["SUB_NAME"] == subGrid))
                        setText(g, field, text);
            }
            const json written = infoJson(f.path(edited));
            EXPECT_EQ(written, expected) << command << " " << type;
            // The dry run is checked for the extraction only.
            if (command != std::string("extract"))
                continue;
            // The dry-run says what the run then writes.
            std::vector<std::string> dry = base;
            dry.insert(dry.begin() + 2, f.path(std::string("dry.") + type));
            dry.insert(dry.end(), c.options.begin(), c.options.end());
            dry.insert(dry.end(), {"--dry-run", "--json"});
            const CliRun plan = runCli(dry);
            ASSERT_EQ(plan.status, 0) << plan.err;
            const json planned = json::parse(plan.out, nullptr, false);
            // Only the texts the options can set are compared; with no options this also covers
            // the VERSION stamped by default.
            for (const char* field : {"VERSION", "SYSTEM_F", "SYSTEM_T"}) {
                EXPECT_EQ(planned[field], written[field]) << field;
                EXPECT_EQ(planned["trimmed"][field], written["trimmed"][field]) << field;
            }
            // Fatal, because the loop indexes both lists with the same i.
            ASSERT_EQ(planned["subGrids"].size(), written["subGrids"].size());
            for (std::size_t i = 0; i < written["subGrids"].size(); ++i)
                for (const char* field : {"CREATED", "UPDATED"})
                    EXPECT_EQ(planned["subGrids"][i][field], written["subGrids"][i][field]) << field;
        }
    }
}

// KeepVersion tests different things in the two commands: extract must drop its stamp and write
// NTv2.0, while convert would have kept that text anyway.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderEditCli,
    ::testing::Values(
        // No option: exactly what was always written (convert keeps VERSION, extract stamps it).
        EditCase{"NoOptionsWriteTheSameFile", {}, {}},
        EditCase{"VersionText", {"--version-text", "REL2026A"}, {{"", "VERSION", "REL2026A"}}},
        EditCase{"ShortVersionTextIsPadded", {"--version-text", "R1"}, {{"", "VERSION", "R1"}}},
        EditCase{"KeepVersion", {"--keep-version"}, {{"", "VERSION", "NTv2.0"}}},
        EditCase{"Systems",
                 {"--set", "SYSTEM_F=ETRS89", "--set", "SYSTEM_T=CH1903+"},
                 {{"", "SYSTEM_F", "ETRS89"}, {"", "SYSTEM_T", "CH1903+"}}},
        EditCase{"CreatedOfEverySubGrid", {"--set", "CREATED=20261221"}, {{"*", "CREATED", "20261221"}}},
        EditCase{"OneSubGridAfterAll",
                 {"--set", "UPDATED=20260101", "--set", "MID01:UPDATED=20261221"},
                 {{"*", "UPDATED", "20260101"}, {"MID01", "UPDATED", "20261221"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HeaderEditCli, DefaultExtractionIsTheStampedOne) {
    // The stamp of the month is all an extraction without options changes of VERSION: the same
    // bytes as with that VERSION given.
    Folder f;
    // Taken before the runs and worked out again after them. If the two differ, the month turned
    // in between and the files may rightly disagree, so the test is skipped.
    const std::string before = stampedVersion("NTv2.0");
    for (const char* type : {"gsb", "asc"}) {
        const std::string plain = f.path(std::string("plain.") + type);
        const std::string given = f.path(std::string("given.") + type);
        ASSERT_EQ(runCli({"extract", f.path("nested.gsb"), plain, "--bbox=150,-36,156,-30", "-q"}).status, 0);
        ASSERT_EQ(runCli({"extract", f.path("nested.gsb"), given, "--bbox=150,-36,156,-30", "-q",
                          "--version-text", before})
                      .status,
                  0);
        if (stampedVersion("NTv2.0") != before)
            GTEST_SKIP() << "the month changed during the test";
        EXPECT_EQ(fileBytes(plain), fileBytes(given)) << type;
        // The same two names are written again, so both commands must replace an existing file.
        // --keep-version may change nothing in a conversion.
        ASSERT_EQ(runCli({"convert", f.path("nested.gsb"), plain, "-q"}).status, 0);
        ASSERT_EQ(runCli({"convert", f.path("nested.gsb"), given, "-q", "--keep-version"}).status, 0);
        EXPECT_EQ(fileBytes(plain), fileBytes(given)) << type;
    }
}

TEST(HeaderEditCli, RefusedTextsSayWhy) {
    Folder f;
    struct Case {
        // The first option also decides whether the loop adds an area, so a case that brings its
        // own --subgrid must put it first.
        std::vector<std::string> options;
        const char* reason;
    };
    // Reasons are whole sentences without the program's name in front and the help hint behind.
    // The name of nine characters is the shortest that is too long. Most rows can be refused from
    // the command line alone, but the last two depend on which sub-grids the new grid would hold.
    const Case cases[] = {
        {{"--version-text", ""}, "--version-text '' is empty: a header text has one to eight characters"},
        {{"--version-text", "NTv2.0.1a"}, "--version-text 'NTv2.0.1a' is longer than the eight bytes a header text holds"},
        {{"--version-text", "a", "--version-text", "b"}, "--version-text given twice"},
        {{"--keep-version", "--version-text", "R1"}, "--version-text and --keep-version ask for two VERSIONs: give one"},
        {{"--set", "SYSTEM_F= ETRS89"}, "--set SYSTEM_F: ' ETRS89' begins with a blank, which an ASCII grid's line does not keep"},
        {{"--set", "CREATED=2026\t12"}, "--set CREATED: '2026\t12' holds a control character, which no grid reader takes in a header text"},
        {{"--set", "UPDATED"}, "--set takes FIELD=TEXT or SUBNAME:FIELD=TEXT, not 'UPDATED'"},
        {{"--set", "VERSION=R1"}, "--set VERSION: give NEWGRID's VERSION with --version-text TEXT"},
        {{"--set", "GS_TYPE=SECONDS"}, "--set GS_TYPE: the fields it sets are SYSTEM_F, SYSTEM_T, CREATED and UPDATED"},
        {{"--set", "TOP01:SYSTEM_F=x"}, "--set TOP01:SYSTEM_F: a sub-grid's fields it sets are CREATED and UPDATED"},
        {{"--set", ":UPDATED=x"}, "--set :UPDATED: a sub-grid's name has one to eight characters"},
        {{"--set", "CREATED=a", "--set", "CREATED=b"}, "--set CREATED given twice"},
        {{"--set", "GONE:UPDATED=x"}, "--set GONE:UPDATED: the new grid holds no sub-grid GONE"},
        // TOP02 alone is cut: MID01 lies in TOP01.
        {{"--subgrid", "TOP02", "--set", "MID01:UPDATED=x"}, "--set MID01:UPDATED: the new grid holds no sub-grid MID01"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"extract", f.path("nested.gsb"), f.path("new.gsb")};
        // An extraction needs one selection of its area. Without this box the missing area could
        // be what is refused, not the text being tested.
        if (c.options[0] != "--subgrid")
            args.insert(args.end(), {"--bbox=150,-36,156,-30"});
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.status, kUsage) << c.reason << ": " << run.err;
        // The whole of stderr is compared, so a second complaint about the same line would fail as
        // well.
        EXPECT_EQ(run.err, std::string("tessel-cli: ") + c.reason + " (see tessel-cli --help)\n");
        // Holds for the last two rows too: an unknown sub-grid has to be noticed before the new
        // grid is left on disk.
        EXPECT_FALSE(fs::exists(f.path("new.gsb"))) << c.reason;
    }
}
