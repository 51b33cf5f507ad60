// The checks both front ends make before an extraction, in the dialog's order (the job's
// checks, the limits in the open grid's frame, the names against the records): which texts
// they refuse, which field they name, what the engine is handed, and the outcome lines after
// a run.
#include "ExtractJob.h"
#include "ExtractRequest.h"
#include "FixtureGrids.h"
#include "GridBuilder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
// Texts go in the order north, south, east, west, matching the members of LimitTexts; a swapped
// pair still compiles, because all four are strings.
JobRequest limitsRequest(std::string n, std::string s, std::string e, std::string w) {
    return {"/grids/nz.gsb", "/grids/new.gsb",
            LimitTexts{std::move(n), std::move(s), std::move(e), std::move(w)}};
}
// The angles use the same packed form as the limits, so "27.3" is 27 30', while the radius is a
// plain number of metres.
JobRequest locationRequest(std::string lat, std::string lon, std::string radius) {
    return {"/grids/nz.gsb", "/grids/new.gsb",
            LocationRadius{std::move(lat), std::move(lon), std::move(radius)}};
}

// What the dialog's Extract decides before the grid is read again, on an open grid wholly
// south and east (as New Zealand's).
struct Checked {
    // Holds the first refusal met, since each later check runs only while this is empty. Read it
    // through accepted() first: dereferencing an empty optional is undefined.
    std::optional<ExtractRefusal> refusal;
    ResolvedLimits limits;
    std::string newFile;
    bool accepted() const { return !refusal.has_value(); }
};
// Runs the checks in a fixed sequence: inputs, limits, record names, new name. A request with
// several mistakes therefore reports the earliest one, and the tests on fields and codes depend on
// that sequence.
Checked checked(const JobRequest& request) {
    // The grid spans 33S to 48S and 165E to 180E. Being wholly south and east, it makes unlettered
    // texts read as south and east with their sign ignored, which is why "40" and "-40.3" both end
    // up as southern latitudes.
    GridBuilder open({{"NZ", "NONE", 48.0, 33.0, 180.0, 165.0, 3600.0, 3600.0}});
    CExtractJob job(request);
    Checked c;
    c.refusal = job.CheckInputs();
    // The open grid is passed straight to ResolveLimits here, so this path needs no UseGrid call
    // beforehand.
    if (!c.refusal)
        c.refusal = job.ResolveLimits(open.info());
    // Copied whether or not ResolveLimits refused. The order test at the end of
    // OtherRefusalsInTheDialogsOrder reads these limits after a refusal, so moving this line under
    // a check on the refusal would break it.
    c.limits = job.Limits();
    if (!c.refusal)
        c.refusal = checkRecordNames(request.grid, request.newGrid);
    if (!c.refusal)
        c.refusal = job.NameNewGrid();
    c.newFile = job.NewFile();
    return c;
}

// The parameter stores bare pointers for name and says, so both must point at text that outlives
// the test run, such as a literal or a string at namespace scope.
struct RefusedText {
    const char* name;
    JobRequest request;
    RequestField field;
    const char* says; // a piece of the explanation
};

class RefusedTexts : public ::testing::TestWithParam<RefusedText> {};

// A text refusal has to name its field in two ways: through the field value, which a caller can
// act on, and through that field's label inside the message the user reads.
TEST_P(RefusedTexts, NameTheirFieldAndExplainTheForm) {
    const RefusedText& c = GetParam();
    const Checked check = checked(c.request);
    ASSERT_FALSE(check.accepted());
    EXPECT_EQ(check.refusal->kind, ExtractRefusal::Kind::Text);
    EXPECT_EQ(check.refusal->field, c.field);
    EXPECT_NE(check.refusal->text.find(fieldLabel(c.field)), std::string::npos)
        << check.refusal->text;
    EXPECT_NE(check.refusal->text.find(c.says), std::string::npos) << check.refusal->text;
}

// The packed form takes two digits after the point as minutes and the next two as seconds. It is a
// namespace-scope string because the "nan" row keeps only its c_str().
const std::string kForm = "27.3015 is 27\u00B0 30' 15\"";

// Digits after the point are padded on the right: "40.6" means 60 minutes and "27.5960" means 59
// minutes 60 seconds, so both are refused, while "90.0001" is one second beyond the limit. For the
// squares, 2000 km from 80S is about 18 degrees, well past the pole, and "179.3" is 179.5E, where
// 100 km at 41S is about 1.2 degrees, reaching beyond 180.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTexts,
    ::testing::Values(
        RefusedText{"letters", limitsRequest("abc", "42", "176", "174"), RequestField::North,
                    "\"abc\" is not an angle"},
        RefusedText{"blanks only", limitsRequest("40", "  ", "176", "174"), RequestField::South,
                    "is not an angle"},
        RefusedText{"nan", limitsRequest("40", "42", "nan", "174"), RequestField::East,
                    kForm.c_str()},
        RefusedText{"inf", limitsRequest("40", "42", "176", "inf"), RequestField::West,
                    "is not an angle"},
        RefusedText{"decimal comma", limitsRequest("40,30", "42", "176", "174"),
                    RequestField::North, "is not an angle"},
        RefusedText{"trailing letters", limitsRequest("40", "42", "176abc", "174"),
                    RequestField::East, "is not an angle"},
        RefusedText{"exponent", limitsRequest("40", "42", "176", "1.74e2"), RequestField::West,
                    "is not an angle"},
        RefusedText{"a point alone", limitsRequest("40", ".", "176", "174"),
                    RequestField::South, "is not an angle"},
        RefusedText{"sixty minutes", limitsRequest("40.6", "42", "176", "174"),
                    RequestField::North, "60 or more minutes"},
        RefusedText{"sixty seconds", limitsRequest("40", "27.5960", "176", "174"),
                    RequestField::South, "60 or more seconds"},
        RefusedText{"latitude over 90", limitsRequest("90.0001", "42", "176", "174"),
                    RequestField::North, "more than 90\u00B0"},
        RefusedText{"longitude over 360", limitsRequest("40", "42", "360.01", "174"),
                    RequestField::East, "more than 360\u00B0"},
        RefusedText{"location latitude", locationRequest("91", "175", "1000"),
                    RequestField::Latitude, "more than 90\u00B0"},
        RefusedText{"location longitude", locationRequest("41", "17x5", "1000"),
                    RequestField::Longitude, "is not an angle"},
        RefusedText{"radius letters", locationRequest("41", "175", "abc"), RequestField::Radius,
                    "not a positive number of metres"},
        RefusedText{"radius zero", locationRequest("41", "175", "0"), RequestField::Radius,
                    "not a positive number of metres"},
        RefusedText{"radius negative", locationRequest("41", "175", "-1000"),
                    RequestField::Radius, "not a positive number of metres"},
        RefusedText{"radius nan", locationRequest("41", "175", "nan"), RequestField::Radius,
                    "not a positive number of metres"},
        RefusedText{"radius with unit", locationRequest("41", "175", "10 km"),
                    RequestField::Radius, "not a positive number of metres"},
        RefusedText{"square past the pole", locationRequest("80", "175", "2000000"),
                    RequestField::Radius, "past a pole"},
        RefusedText{"square across 180", locationRequest("41", "179.3", "100000"),
                    RequestField::Radius, "across the 180\u00B0 meridian"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "blanks
        // only" becomes "blanks_only". Rows must still differ after this replacement, because
        // duplicate names are rejected.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        // The cast to unsigned char above matters because isalnum is undefined for negative char
        // values.
        return name;
    });

// Traces the packed form to degrees: " -40.3 " loses its blanks and sign, reads as 40 degrees 30
// minutes and comes out as -40.5, south being negative. In "40.123456" the digits past the fourth
// are decimals of a second, giving 12' 34.56".
TEST(ExtractRequest, WellFormedTextsGiveTheLimitsTheEngineGets) {
    struct Case {
        const char* north;
        double degrees;
    };
    // Signs and blanks around the number are not the angle; the digits after the point are
    // minutes and seconds, not a fraction.
    const Case cases[] = {{"40", -40.0},       {" -40.3 ", -40.5}, {"+40.30", -40.5},
                          {".3", -0.5},        {"40.", -40.0},     {"40.5959", -(40 + 59 / 60.0 + 59 / 3600.0)},
                          {"90", -90.0},       {"40.123456", -(40 + 12 / 60.0 + 34.56 / 3600.0)}};
    for (const Case& c : cases) {
        // South is fixed at 90 so that no row fails the order check. The row with north "90" makes
        // both limits equal, and equal limits are accepted.
        const Checked check = checked(limitsRequest(c.north, "90", "176", "174"));
        ASSERT_TRUE(check.accepted()) << c.north << ": " << check.refusal->text;
        // Minutes and seconds involve divisions, hence the tolerance; a whole number of degrees
        // such as 176 is expected to the bit.
        EXPECT_NEAR(check.limits.limits.north, c.degrees, 1e-9) << c.north;
        EXPECT_EQ(check.limits.limits.east, -176.0);
        EXPECT_EQ(check.newFile, "/grids/new.gsb");
    }
}

// "27.3" is 27.5S, and the limits lie evenly about it: 0.0898 degrees to north and south for 10
// km. To east and west the distance is 0.1013 degrees, the same figure divided by the cosine of
// 27.5 degrees.
TEST(ExtractRequest, LocationGivesTheDocumentedSquare) {
    const Checked check = checked(locationRequest("27.3", "153", "10000"));
    ASSERT_TRUE(check.accepted());
    EXPECT_NEAR(check.limits.limits.north, -27.410168796, 5e-10);
    EXPECT_NEAR(check.limits.limits.south, -27.589831204, 5e-10);
    EXPECT_NEAR(check.limits.limits.west, -152.898725922, 5e-10);
    EXPECT_NEAR(check.limits.limits.east, -153.101274078, 5e-10);
    EXPECT_EQ(check.limits.radius, 10000.0);
    // The direct call must give the very same north limit as the job. A radius may carry an
    // exponent, as "1e4" does, whereas an angle written that way is refused.
    const auto square = locationSquare("27.3", "153", "1e4");
    ASSERT_TRUE(square.has_value());
    EXPECT_EQ(square->north, check.limits.limits.north);
    // Bad input gives an empty result: first a zero radius, then a latitude of 60 minutes.
    EXPECT_FALSE(locationSquare("27.3", "153", "0").has_value());
    EXPECT_FALSE(locationSquare("27.6", "153", "1000").has_value());
}

TEST(ExtractRequest, OtherRefusalsInTheDialogsOrder) {
    struct Case {
        const char* name;
        JobRequest request;
        ExtractRefusal::Kind kind;
        int code;
        RequestField field;
    };
    // Each variant starts from the same four limits and changes one thing, so the refusal can be
    // traced to that change.
    JobRequest noGrid = limitsRequest("40", "42", "176", "174");
    noGrid.grid.clear();
    JobRequest same = limitsRequest("40", "42", "176", "174");
    same.newGrid = "/GRIDS/NZ"; // the grid once ".gsb" is added, in other case
    JobRequest noType = limitsRequest("40", "42", "176", "174");
    noType.grid = "/grids/nz";
    JobRequest longType = limitsRequest("40", "42", "176", "174");
    longType.newGrid = "/grids/new.gsbx";
    // An empty text stops before any text is checked.
    JobRequest emptyFirst = limitsRequest("abc", "", "176", "174");
    using K = ExtractRefusal::Kind;
    // Code is 0 for the Missing and Text kinds; only Code rows carry a result code. Limits here
    // are degrees south, so north "42" with south "40" is out of order and is reported on North,
    // while east "174" with west "176" is reported on West.
    const Case cases[] = {
        {"no grid", noGrid, K::Missing, 0, RequestField::Grid},
        {"same file", same, K::Code, kSameInputAndOutput, RequestField::NewGrid},
        {"empty angle", emptyFirst, K::Missing, 0, RequestField::South},
        {"empty radius", locationRequest("41", "175", ""), K::Missing, 0, RequestField::Radius},
        {"north of south", limitsRequest("42", "40", "176", "174"), K::Code, kNorthSouthOfSouth,
         RequestField::North},
        {"east of west", limitsRequest("40", "42", "174", "176"), K::Code, kWestEastOfEast,
         RequestField::West},
        {"grid without type", noType, K::Text, 0, RequestField::Grid},
        {"long extension", longType, K::Code, kOutputTypeUnsupported, RequestField::NewGrid},
    };
    for (const Case& c : cases) {
        const Checked check = checked(c.request);
        ASSERT_FALSE(check.accepted()) << c.name;
        EXPECT_EQ(check.refusal->kind, c.kind) << c.name;
        EXPECT_EQ(check.refusal->code, c.code) << c.name;
        EXPECT_EQ(check.refusal->field, c.field) << c.name;
    }
    // The limits of an order refusal are handed back all the same.
    const Checked order = checked(limitsRequest("28", "27.3", "153", "151"));
    // 28S lies south of 27 30' S, so the request is refused, yet the limits are marked as computed
    // and hold the value read from the text.
    EXPECT_TRUE(order.limits.computed);
    EXPECT_EQ(order.limits.limits.north, -28.0);
}

TEST(ExtractRequest, AGridIsKnownByItsBytesNotItsName) {
    // The dialog opens a grid by its content; its Extract must not refuse the name then.
    const auto folder = scratchFolder("record-names-by-content");
    const std::string named = (folder / "nested.gsb").string();
    ASSERT_EQ(writeFixtureGrid(named, FixtureKind::Nested), 0);
    // copy_file throws when its target exists, so the scratch folder must not still hold copies
    // from an earlier run.
    std::filesystem::copy_file(named, folder / "nested");
    std::filesystem::copy_file(named, folder / "nested.backup");
    std::FILE* text = std::fopen((folder / "notes").string().c_str(), "wb");
    ASSERT_NE(text, nullptr);
    std::fputs("not a grid\n", text);
    std::fclose(text);
    const std::string newGrid = (folder / "new.gsb").string();
    // The same grid bytes are accepted with no extension and with an unrelated one, while a plain
    // text file with no extension is refused.
    EXPECT_FALSE(checkRecordNames((folder / "nested").string(), newGrid));
    EXPECT_FALSE(checkRecordNames((folder / "nested.backup").string(), newGrid));
    const auto refused = checkRecordNames((folder / "notes").string(), newGrid);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, "No Filetype specified");
}

TEST(ExtractRequest, OutcomeLinesOfSuccessFailureAndAnUnknownCode) {
    // The table is zeroed, so the wording expected below does not depend on any entry being filled
    // in here.
    MessageTable table{};
    const OutcomeLines ok = outcomeLines(table, kSuccess);
    EXPECT_EQ(ok.shown, "The new grid file was successfully extracted.\n");
    EXPECT_EQ(ok.log, ok.shown + "\n\n");
    const std::string none = "No sub grids were found within the specified extraction limits.\n";
    const OutcomeLines failed = outcomeLines(table, kNoSubGridsInLimits);
    EXPECT_EQ(failed.shown, none + "Grid extraction aborted.\n");
    // The log of a failure holds the reason twice, once followed by blank lines and once with the
    // abort line, while the shown text has it once.
    EXPECT_EQ(failed.log, none + "\n\n" + none + "Grid extraction aborted.\n\n\n");
    // A code with no message still gives a readable line with its number, followed by the usual
    // abort line.
    EXPECT_EQ(outcomeLines(table, 99).shown,
              "No message is known for result code 99.\nGrid extraction aborted.\n");
}
} // namespace
