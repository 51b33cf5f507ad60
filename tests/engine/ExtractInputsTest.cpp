/*
 * Checks the step between what a user types and what an extraction takes: texts become angles, a
 * point and a radius become four limits, and file names are completed or refused on their way into
 * a GridFileInfo. Angles come out in decimal degrees with south and east negative, so north is the
 * larger latitude and east the smaller longitude; checkLimitOrder works in that same frame. The
 * tests do not depend on each other, but one changes the locale of the whole process and one uses
 * a fixed folder under the temporary directory.
 */
#include "ExtractInputs.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Typed angles are degrees, a point, then minutes: "27.3" is 27 degrees 30 minutes, and 30 / 60
// gives 27.5. The result is negative with or without a typed minus, and a text without a number
// gives zero, not an error.
TEST(ExtractInputs, AngleTextIgnoresItsSignAndReadsLeadingNumber) {
    EXPECT_DOUBLE_EQ(angleFromText("27.3"), -27.5);
    EXPECT_DOUBLE_EQ(angleFromText("-27.3"), -27.5);
    EXPECT_DOUBLE_EQ(angleFromText("  153abc"), -153.0);
    EXPECT_DOUBLE_EQ(angleFromText("none"), 0.0);
}

TEST(ExtractInputs, LeadingNumberReadsAsAtofInTheCLocale) {
    const char* const texts[] = {"27.3", "  -27.3015xyz", "+5", "1e3", "1e999", "-1e999",
                                 "1e-999", ".5", "-.5", "", "abc", "+-1", "\t12", "0x10"};
    for (const char* t : texts) {
        // atof reads hexadecimal and would give 16, so this text cannot go through the comparison
        // below.
        if (std::string(t) == "0x10") {
            EXPECT_EQ(leadingNumber(t), 0.0); // hexadecimal is not a typed angle
            continue;
        }
        EXPECT_EQ(leadingNumber(t), std::atof(t)) << t;
    }
    // A decimal comma in the user's locale does not change what a typed text means.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns null where this locale is not installed, and the check is then skipped.
    // Under a decimal comma atof would stop at the point and give 27.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(leadingNumber("27.3"), 27.3);
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
}

// The square reaches 0.089831204 degrees north and south of 27.5 S. East and west that is divided
// by cos 27.5 = 0.887011, which gives 0.101274078, since meridians draw together away from the
// equator.
TEST(ExtractInputs, LocationAndRadiusGiveTheDocumentedSquare) {
    NewLimits l = limitsFromLocation(angleFromText("27.3"), angleFromText("153"), 10000);
    EXPECT_NEAR(l.north, -27.410168796, 5e-10);
    EXPECT_NEAR(l.south, -27.589831204, 5e-10);
    EXPECT_NEAR(l.west, -152.898725922, 5e-10);
    EXPECT_NEAR(l.east, -153.101274078, 5e-10);
    EXPECT_EQ(checkLimitOrder(l), 0);
    // A negative radius swaps the limits on both axes; the latitude code is the one reported.
    EXPECT_EQ(checkLimitOrder(limitsFromLocation(-27.5, -153, -1)), kNorthSouthOfSouth);
}

// The braces hold north, south, east, west: in the second case west is -153, which is 153 E and so
// lies east of 152 E.
TEST(ExtractInputs, LimitOrderChecksNorthFirstAndLetsEqualLimitsPass) {
    EXPECT_EQ(checkLimitOrder({-28, -27.5, -153, -152}), kNorthSouthOfSouth);
    EXPECT_EQ(checkLimitOrder({-27, -27.5, -152, -153}), kWestEastOfEast);
    EXPECT_EQ(checkLimitOrder({-27.5, -27.5, -153, -153}), kSuccess);
}

TEST(ExtractInputs, PathPieces) {
    struct Case {
        const char *path, *folder, *name, *extension;
    };
    // A path without a folder gives an empty fileNameOf as well, not the name itself.
    const Case cases[] = {
        {"/grids/new.asc", "/grids", "new.asc", "asc"},
        {"new.gsb", "", "", "gsb"},
        {"/grids/new", "/grids", "new", ""},
        {"/my.grids/new", "/my.grids", "new", ""}, // the extension is the last name's own
        {"d.v2/new.asc", "d.v2", "new.asc", "asc"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
    }
}

TEST(ExtractInputs, SameFileSeesThroughOtherSpellingsAndLinks) {
    // A run that was broken off leaves its links behind, and creating them again would fail, so
    // the folder is cleared first.
    fs::path dir = fs::temp_directory_path() / "tessel-samefile";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.gsb") << "x";
    std::ofstream(dir / "b.gsb") << "x";
    // Wine's file system has no symbolic links: that case is left to the others.
    std::error_code noSymlink;
    fs::create_symlink(dir / "a.gsb", dir / "link.gsb", noSymlink);
    fs::create_hard_link(dir / "a.gsb", dir / "hard.gsb");
    const std::string a = (dir / "a.gsb").string();
    EXPECT_TRUE(sameFile(a, (dir / "sub" / ".." / "a.gsb").string()));
    if (!noSymlink) {
        EXPECT_TRUE(sameFile(a, (dir / "link.gsb").string()));
    }
    EXPECT_TRUE(sameFile(a, (dir / "hard.gsb").string()));
    // Both files hold the same byte, so comparing contents instead of identity would fail here.
    EXPECT_FALSE(sameFile(a, (dir / "b.gsb").string()));
    EXPECT_FALSE(sameFile(a, (dir / "missing.gsb").string()));
    fs::remove_all(dir);
}

TEST(ExtractInputs, NewGridNameGetsGsbAndLongNamesAreRefused) {
    GridFileInfo grid{};
    std::string name = "/grids/new";
    EXPECT_EQ(nameNewGrid(name, &grid), 0);
    EXPECT_EQ(name, "/grids/new.gsb");
    EXPECT_STREQ(grid.szFileName, "/grids/new.gsb");
    EXPECT_STREQ(grid.szFileType, "gsb");

    name = "/grids/new.GSB";
    EXPECT_EQ(nameNewGrid(name, &grid), 0);
    EXPECT_STREQ(grid.szFileType, "GSB");

    GridFileInfo untouched{};
    name = "/grids/new.gsbx"; // never cut short to a supported type
    EXPECT_EQ(nameNewGrid(name, &untouched), kOutputTypeUnsupported);
    EXPECT_STREQ(untouched.szFileType, "");
    // 605 characters in all, more than the record's name field takes; the refusal leaves that
    // field empty.
    name = "/" + std::string(600, 'n') + ".gsb";
    EXPECT_EQ(nameNewGrid(name, &untouched), kFileNameTooLong);
    EXPECT_STREQ(untouched.szFileName, "");
}

TEST(ExtractInputs, FinalNewNameAddsGsbOnlyWithoutExtension) {
    EXPECT_EQ(finalNewName("/grids/new"), "/grids/new.gsb");
    EXPECT_EQ(finalNewName("/grids/new.asc"), "/grids/new.asc");
    // A point in a folder's name is no extension of the file.
    EXPECT_EQ(finalNewName("/my.grids/new"), "/my.grids/new.gsb");
    EXPECT_EQ(finalNewName("d.v2/new"), "d.v2/new.gsb");
    // Points and blanks at the end are dropped as Windows drops them, never doubled.
    EXPECT_EQ(finalNewName("e.gsb."), "e.gsb");
    // The blank goes first, then the point before it; "e.gsb" has its extension, so nothing is
    // added.
    EXPECT_EQ(finalNewName("e.gsb. "), "e.gsb");
}

// Only the last part of the path counts, up to its first point, ignoring case and blanks before
// that point: "aux.tar.gsb" is AUX and "d/NUL" is NUL.
TEST(ExtractInputs, WindowsDeviceNamesInEveryForm) {
    for (const char* device : {"CON", "con", "Con.gsb", "CON .gsb", "LPT1.gsb", "conin$",
                               "CONOUT$.asc", "d/NUL", "COM1", "aux.tar.gsb", "PRN"})
        EXPECT_TRUE(isWindowsDeviceName(device)) << device;
    // COM needs a digit and LPT takes just one; a device name used as a folder or as an extension
    // does not count.
    for (const char* name : {"CONSOLE.gsb", "COM.gsb", "LPT10.gsb", "xCON.gsb", "d.CON",
                             "CON/new.gsb", "nul2"})
        EXPECT_FALSE(isWindowsDeviceName(name)) << name;
}

TEST(ExtractInputs, OpenGridNameRefusesWhatTheRecordCannotHold) {
    GridFileInfo grid{};
    EXPECT_EQ(nameOpenGrid("/grids/aus.GSB", &grid), 0);
    EXPECT_STREQ(grid.szFileName, "/grids/aus.GSB");
    EXPECT_STREQ(grid.szFileType, "GSB");

    GridFileInfo untouched{};
    EXPECT_EQ(nameOpenGrid("/grids/aus.gsbx", &untouched), kInputTypeUnsupported);
    EXPECT_EQ(nameOpenGrid("/" + std::string(600, 'n') + ".gsb", &untouched), kFileNameTooLong);
    EXPECT_STREQ(untouched.szFileName, "");
    EXPECT_STREQ(untouched.szFileType, "");
}

TEST(ExtractInputs, TextsEqualIgnoringCase) {
    EXPECT_TRUE(sameTextIgnoringCase("/Grids/A.GSB", "/grids/a.gsb"));
    EXPECT_FALSE(sameTextIgnoringCase("/grids/a.gsb", "/grids/a.gsb2"));
    EXPECT_FALSE(sameTextIgnoringCase("/grids/a.gsb", "/grids/b.gsb"));
}

TEST(ExtractInputs, ObsoleteFormatTextPutsTheAddressOnItsOwnLine) {
    std::string text = obsoleteFormatText("https://agencies.example/");
    EXPECT_EQ(text.find("The distortion grid file you have selected is an obsolete binary file "
                        "format and should be updated.\n"),
              0u);
    EXPECT_NE(text.find("website:\n\n\t\t https://agencies.example/ \n\nSee the Online help"),
              std::string::npos);
    EXPECT_TRUE(text.ends_with("\n\nSee the Online help for details on NTv2 Binary Files."));
}
