// The dialog model driven as a view drives it, without a toolkit: events in, texts, boxes and
// files out. Every box is answered from a script; nothing waits for a person.
#include "DialogModel.h"
#include "DialogTexts.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CScriptedModelServices : public CModelServices {
public:
    struct Box {
        std::string caption;
        std::string text;
        Icon icon;
        Buttons buttons;
    };
    std::deque<Answer> answers;
    std::deque<std::string> files;
    std::vector<Box> boxes;
    std::vector<FileRequest> fileRequests;
    std::vector<std::string> opened, copied;
    std::string defaultGrid = "no_grid_specified";
    bool openSucceeds = true;

    Answer MessageBox(const std::string& caption, const std::string& text, Icon icon,
                      Buttons buttons) override {
        boxes.push_back({caption, text, icon, buttons});
        if (!answers.empty()) {
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::string ChooseFile(const FileRequest& request) override {
        fileRequests.push_back(request);
        if (files.empty())
            return std::string();
        std::string chosen = files.front();
        files.pop_front();
        return chosen;
    }
    Setting ReadMachineSetting(const std::string&, const std::string& valueName,
                               std::string& value) override {
        value.clear();
        if (valueName != kDefaultGridValueName)
            return Setting::ValueMissing;
        value = defaultGrid;
        return Setting::Found;
    }
    bool StartDetached(const std::string&, const std::vector<std::string>&) override {
        return true;
    }
    bool OpenWithDefaultProgram(const std::string& path) override {
        opened.push_back(path);
        return openSucceeds;
    }
    bool CopyToClipboard(const std::string& text) override {
        copied.push_back(text);
        return true;
    }
    std::map<std::string, std::string> userSettings;
    std::string ReadUserSetting(const std::string& name) override {
        auto held = userSettings.find(name);
        return held == userSettings.end() ? std::string() : held->second;
    }
    void WriteUserSetting(const std::string& name, const std::string& value) override {
        userSettings[name] = value;
    }
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A model over the nested fixture grid, driven as a view would: the focus moves into an edit,
// text is typed, the focus moves on.
class DialogModel : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(TESSEL_TEST_TMP) / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_grid = path("nested.gsb");
        ASSERT_EQ(writeFixtureGrid(m_grid, FixtureKind::Nested), 0);
        m_log = std::fopen((m_dir / "Tessel.log").string().c_str(), "wb");
        services.defaultGrid = m_grid;
        model = std::make_unique<CDialogModel>(services, m_log, (m_dir / "Tessel.log").string());
        model->Initialise("");
        ASSERT_TRUE(model->Enabled(kIdExtract));
    }
    void TearDown() override {
        if (model->m_pParentGrid != nullptr) {
            FreeGridFileHeader(model->m_pParentGrid);
            delete model->m_pParentGrid;
        }
        model.reset();
        std::fclose(m_log);
    }
    std::string path(const std::string& name) const { return utf8Text(m_dir / name); }

    void type(int id, const std::string& text) {
        model->FocusEntered(id);
        model->TextChanged(id, text);
        model->FocusLeft(id, true);
    }
    void typeLimits() {
        type(kIdNewNorth, "31");
        type(kIdNewSouth, "33.3");
        type(kIdNewEast, "153.3");
        type(kIdNewWest, "151");
    }
    // Extract as the view runs it, the worker included; true when a run took place.
    bool extract() {
        if (!model->BeginExtract())
            return false;
        const bool started = model->StartWorker();
        while (!model->WorkerDone()) {
        }
        model->FinishExtract(started);
        return true;
    }
    std::size_t boxesCaptioned(const std::string& caption) const {
        std::size_t n = 0;
        for (const auto& box : services.boxes)
            n += box.caption == caption;
        return n;
    }

    CScriptedModelServices services;
    std::unique_ptr<CDialogModel> model;
    fs::path m_dir;
    std::string m_grid;
    std::FILE* m_log = nullptr;
};

TEST_F(DialogModel, StartsWithTheDefaultGridShown) {
    EXPECT_EQ(model->Text(kIdParentFile), m_grid);
    EXPECT_EQ(model->Text(kIdFileType), "Binary, little-endian");
    EXPECT_EQ(model->GridUnitText(), "GS_TYPE SECONDS");
    EXPECT_EQ(model->Entries(kIdSubGrid).size(), 4u);
    EXPECT_EQ(model->Entries(kIdAdoptLimits).size(), 5u);
    EXPECT_EQ(model->TakeFocusRequest(), kIdSubGrid);
    EXPECT_TRUE(model->Visible(kIdNewNorth));
    EXPECT_FALSE(model->Visible(kIdLocationLat));
    EXPECT_TRUE(services.boxes.empty());
}

// Header texts follow the one rule of every output: UTF-8 when they are, else Latin-1.
TEST_F(DialogModel, HeaderTextsAreShownByTheOneRule) {
    std::string bytes = readAll(m_grid);
    const std::size_t at = bytes.find("VERSION ");
    ASSERT_NE(at, std::string::npos);
    const std::string utf8Version = "v2\xC3\xA9    "; // "v2é" and padding
    bytes.replace(at + 8, 8, utf8Version);
    const std::string other = path("utf8.gsb");
    { std::ofstream(utf8Path(other), std::ios::binary) << bytes; }
    model->OpenPressed(other);
    EXPECT_EQ(model->Text(kIdVersion), "v2\u00E9    ");
}

TEST_F(DialogModel, AngleEditsShowTheirPackedTextOnlyWhileFocused) {
    model->FocusEntered(kIdNewNorth);
    model->TextChanged(kIdNewNorth, "27.3");
    EXPECT_EQ(model->Text(kIdNewNorth), "27.3");
    EXPECT_TRUE(model->HasUntakenText());
    model->FocusLeft(kIdNewNorth, true);
    EXPECT_EQ(model->Text(kIdNewNorth), "27\u00B0 30' 00\"");
    EXPECT_EQ(model->m_strNorthLimit, "27.3");
    EXPECT_FALSE(model->HasUntakenText());
    model->FocusEntered(kIdNewNorth);
    EXPECT_EQ(model->Text(kIdNewNorth), "27.3");
}

TEST_F(DialogModel, ExtractWritesWhatTheTextsSay) {
    typeLimits();
    type(kIdNewFile, path("cut.gsb"));
    ASSERT_TRUE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, "NTv2 Tessel");
    EXPECT_EQ(services.boxes[0].icon, CModelServices::Icon::Information);
    EXPECT_TRUE(fs::file_size(path("cut.gsb")) > 0);
}

// A grid replaced under the dialog after it was opened is cut as it is now (as the command
// line would cut it), and then shown as it is now: the dialog follows the file it cut.
TEST_F(DialogModel, AGridReplacedSinceItWasOpenedIsShownAsItWasCut) {
    typeLimits();
    type(kIdNewFile, path("cut.gsb"));
    FixtureOptions large;
    large.nodes = 100;
    const std::string other = path("other.gsb");
    ASSERT_EQ(writeFixtureGrid(other, FixtureKind::Large, large), 0);
    fs::rename(other, m_grid);
    ASSERT_TRUE(extract());
    EXPECT_EQ(model->Text(kIdSubGridCount), "1");
    EXPECT_EQ(model->Entries(kIdSubGrid).size(), 1u);
    EXPECT_TRUE(model->Enabled(kIdExtract));
}

// An earlier file under the new name is never replaced without a word: a typed name, one left
// from an earlier run, and one kept while another grid is opened each ask first; No keeps the
// earlier file's bytes.
TEST_F(DialogModel, ExtractAsksBeforeReplacingAnEarlierFile) {
    const std::string target = path("release.gsb");
    {
        std::ofstream earlier(utf8Path(target), std::ios::binary);
        earlier << "an earlier release";
    }
    typeLimits();
    type(kIdNewFile, target);

    // Typed: asked, No keeps the file, nothing runs, the focus goes to the name.
    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    const auto& box = services.boxes[0];
    EXPECT_EQ(box.caption, kReplaceCaption);
    EXPECT_EQ(box.buttons, CModelServices::Buttons::YesNoDefaultNo);
    EXPECT_NE(box.text.find(absoluteNativePath(target)), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("18 bytes"), std::string::npos) << box.text;
    EXPECT_EQ(readAll(target), "an earlier release");
    EXPECT_EQ(model->TakeFocusRequest(), kIdNewFile);

    // Yes replaces it.
    services.answers = {CModelServices::Answer::Yes};
    ASSERT_TRUE(extract());
    EXPECT_NE(readAll(target), "an earlier release");
    const std::string first = readAll(target);

    // Left over from that run: asked again.
    services.boxes.clear();
    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, kReplaceCaption);

    // Another grid opened, the name kept: asked again, and No keeps the first cut.
    const std::string other = path("other.gsb");
    ASSERT_EQ(writeFixtureGrid(other, FixtureKind::Nested), 0);
    model->OpenPressed(other);
    EXPECT_EQ(model->Text(kIdNewFile), target);
    services.boxes.clear();
    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, kReplaceCaption);
    EXPECT_EQ(readAll(target), first);
}

// Save As asks the question itself (the chooser's own is turned off), after refusing the open
// grid, and a name agreed to there is not asked about again by the next Extract.
TEST_F(DialogModel, SaveAsRefusesTheOpenGridBeforeAskingToReplace) {
    services.files = {m_grid};
    model->SaveAsPressed();
    ASSERT_EQ(services.fileRequests.size(), 2u); // refused, then asked again (cancelled)
    EXPECT_FALSE(services.fileRequests[0].confirmOverwrite);
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, kConflictCaption);
    EXPECT_EQ(boxesCaptioned(kReplaceCaption), 0u);
    EXPECT_EQ(model->Text(kIdNewFile), "");
}

TEST_F(DialogModel, SaveAsAsksOnceForAnExistingFile) {
    const std::string target = path("kept.gsb");
    { std::ofstream(utf8Path(target), std::ios::binary) << "kept"; }
    // No goes back to the chooser; the second choice is agreed to.
    services.files = {target, target};
    services.answers = {CModelServices::Answer::No, CModelServices::Answer::Yes};
    model->SaveAsPressed();
    EXPECT_EQ(services.fileRequests.size(), 2u);
    EXPECT_EQ(boxesCaptioned(kReplaceCaption), 2u);
    EXPECT_EQ(model->Text(kIdNewFile), target);
    EXPECT_EQ(readAll(target), "kept");

    typeLimits();
    services.boxes.clear();
    ASSERT_TRUE(extract());
    EXPECT_EQ(boxesCaptioned(kReplaceCaption), 0u);
    EXPECT_NE(readAll(target), "kept");
}

#if !defined(_WIN32)
// The extraction job's checks are the dialog's: a device as the new name is refused before
// anything is read or written, as tessel-cli refuses it (17), not opened as "/dev/null.gsb".
TEST_F(DialogModel, ExtractRefusesADeviceAsTheNewName) {
    typeLimits();
    type(kIdNewFile, "/dev/null");
    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, kNamingCaption);
    EXPECT_EQ(services.boxes[0].text, model->MessageText(kOutputNotRegular));
    EXPECT_EQ(model->TakeFocusRequest(), kIdNewFile);
}
#endif

TEST_F(DialogModel, EscapeAsksOnlyWithTextNotYetTaken) {
    EXPECT_TRUE(model->CloseRequested(true));
    model->FocusEntered(kIdNewNorth);
    model->TextChanged(kIdNewNorth, "31");
    EXPECT_FALSE(model->CloseRequested(true)); // asked, default No
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].buttons, CModelServices::Buttons::YesNoDefaultNo);
    services.answers = {CModelServices::Answer::Yes};
    EXPECT_TRUE(model->CloseRequested(true));
    // Exit and the window's Close do not ask.
    EXPECT_TRUE(model->CloseRequested(false));
    EXPECT_EQ(services.boxes.size(), 2u);
}

TEST_F(DialogModel, HelpPageWithoutAViewerOffersItsPath) {
    const std::string page = path("index.html");
    { std::ofstream(utf8Path(page)) << "<html></html>"; }
    services.openSucceeds = false;
    services.answers = {CModelServices::Answer::Yes};
    model->HelpPressed(page, {page});
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text.find("could not be opened"), std::string::npos);
    EXPECT_NE(services.boxes[0].text.find("No program could be found"), std::string::npos);
    EXPECT_NE(services.boxes[0].text.find(page), std::string::npos);
    EXPECT_EQ(services.copied, std::vector<std::string>{page});
}

TEST_F(DialogModel, FailureNamesTheFileAndTheSystemsReason) {
    typeLimits();
    const std::string target = path("gone/new.gsb");
    type(kIdNewFile, target);
    ASSERT_TRUE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    const auto& box = services.boxes[0];
    EXPECT_EQ(box.icon, CModelServices::Icon::Exclamation);
    EXPECT_NE(box.text.find(absoluteNativePath(target)), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("The system says: "), std::string::npos) << box.text;
}

// The File type names what the reader read and the byte order of a binary grid, the header's
// unit beside it, in tessel-cli info's words; the encoding's own word (Binary, ASCII, GeoTIFF)
// leads the text.
struct FileTypeCase {
    const char* name;
    const char* expected;
    const char* unit = "GS_TYPE SECONDS";
};
class FileTypeShown : public DialogModel, public ::testing::WithParamInterface<FileTypeCase> {};

TEST_P(FileTypeShown, NamesTheEncodingByteOrderAndUnit) {
    const FileTypeCase& c = GetParam();
    const std::string file = path(c.name);
    const std::string kind = c.name;
    if (kind == "big.gsb" || kind == "obsolete.gsb") {
        const std::string current = readAll(m_grid);
        std::ofstream(utf8Path(file), std::ios::binary)
            << (kind == "big.gsb" ? bigEndianCopyOf(current) : obsoleteLayoutOf(current));
    } else {
        FixtureOptions options;
        if (kind == "minutes.asc")
            options.gsType = "MINUTES";
        ASSERT_EQ(writeFixtureGrid(file, FixtureKind::Nested, options), 0);
    }
    model->OpenPressed(file);
    ASSERT_TRUE(model->Enabled(kIdExtract)) << c.name;
    EXPECT_EQ(model->Text(kIdFileType), c.expected);
    EXPECT_EQ(model->GridUnitText(), c.unit);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, FileTypeShown,
    ::testing::Values(FileTypeCase{"little.gsb", "Binary, little-endian"},
                      FileTypeCase{"upper.GSB", "Binary, little-endian"},
                      FileTypeCase{"big.gsb", "Binary, big-endian"},
                      FileTypeCase{"obsolete.gsb", "Binary (Australian)"},
                      FileTypeCase{"text.asc", "ASCII"},
                      FileTypeCase{"minutes.asc", "ASCII", "GS_TYPE MINUTES"}));

// A write-protected earlier file is asked about as one: No keeps it and runs nothing, Yes
// replaces it (as tessel-cli's --force) and the new file keeps the protection.
TEST_F(DialogModel, ExtractOffersToReplaceAWriteProtectedFile) {
    const std::string target = path("protected.gsb");
    { std::ofstream(utf8Path(target), std::ios::binary) << "protected release"; }
    fs::permissions(utf8Path(target), fs::perms::owner_read | fs::perms::group_read |
                                          fs::perms::others_read);
    typeLimits();
    type(kIdNewFile, target);

    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].caption, kReplaceCaption);
    EXPECT_EQ(services.boxes[0].buttons, CModelServices::Buttons::YesNoDefaultNo);
    EXPECT_NE(services.boxes[0].text.find("write-protected"), std::string::npos)
        << services.boxes[0].text;
    EXPECT_EQ(readAll(target), "protected release");

    services.boxes.clear();
    services.answers = {CModelServices::Answer::Yes};
    ASSERT_TRUE(extract());
    ASSERT_EQ(services.boxes.size(), 2u); // the question, then the outcome
    EXPECT_EQ(services.boxes[1].icon, CModelServices::Icon::Information) << services.boxes[1].text;
    EXPECT_NE(readAll(target), "protected release");
    EXPECT_EQ(fs::status(utf8Path(target)).permissions() & fs::perms::owner_write,
              fs::perms::none);

    // Agreed to in Save As: the next Extract asks no more and replaces it.
    const std::string chosen = path("chosen.gsb");
    { std::ofstream(utf8Path(chosen), std::ios::binary) << "chosen release"; }
    fs::permissions(utf8Path(chosen), fs::perms::owner_read);
    services.boxes.clear();
    services.files = {chosen};
    services.answers = {CModelServices::Answer::Yes};
    model->SaveAsPressed();
    ASSERT_EQ(boxesCaptioned(kReplaceCaption), 1u);
    EXPECT_NE(services.boxes[0].text.find("write-protected"), std::string::npos);
    services.boxes.clear();
    ASSERT_TRUE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].icon, CModelServices::Icon::Information) << services.boxes[0].text;
    EXPECT_NE(readAll(chosen), "chosen release");
    for (const std::string& file : {target, chosen})
        fs::permissions(utf8Path(file), fs::perms::owner_write, fs::perm_options::add);
}

// An ordinary earlier file is asked about without the word, and a .tif new name is no
// unknown type (it is written as a Geodetic TIFF grid).
TEST_F(DialogModel, OnlyAProtectedFileIsNamedSoAndTifIsAKnownType) {
    const std::string target = path("plain.gsb");
    { std::ofstream(utf8Path(target), std::ios::binary) << "plain"; }
    typeLimits();
    type(kIdNewFile, target);
    EXPECT_FALSE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].text.find("write-protected"), std::string::npos);

    services.boxes.clear();
    for (const char* name : {"cut.tif", "cut.tiff", "cut.asc", "cut.gsb"})
        type(kIdNewFile, path(name));
    EXPECT_TRUE(services.boxes.empty());
    type(kIdNewFile, path("cut.txt"));
    EXPECT_EQ(boxesCaptioned(kWarningCaption), 1u);
}

// The grids opened last are kept newest first, each once, at most eight, and so is the folder
// a grid was chosen in: Browse proposes it when the dialog shows no grid path.
TEST_F(DialogModel, RemembersTheRecentFilesAndTheLastFolder) {
    std::vector<std::string> grids;
    for (int i = 0; i < 10; ++i) {
        grids.push_back(path("g" + std::to_string(i) + ".gsb"));
        ASSERT_EQ(writeFixtureGrid(grids.back(), FixtureKind::Nested), 0);
        model->OpenPressed(grids.back());
    }
    model->OpenPressed(grids[5]);
    const std::vector<std::string>& recent = model->RecentFiles();
    ASSERT_EQ(recent.size(), kRecentFilesKept);
    EXPECT_EQ(recent[0], grids[5]);
    EXPECT_EQ(recent[1], grids[9]);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), grids[5]), 1);
    EXPECT_EQ(std::find(recent.begin(), recent.end(), grids[0]), recent.end());

    // A grid that cannot be read is not kept; the machine's default grid neither.
    model->OpenPressed(path("missing.gsb"));
    EXPECT_EQ(model->RecentFiles()[0], grids[5]);

    // Another start reads them back.
    const std::string chosenFolder = utf8Text(m_dir / "chosen");
    fs::create_directories(utf8Path(chosenFolder));
    const std::string chosen = chosenFolder + "/picked.gsb";
    ASSERT_EQ(writeFixtureGrid(chosen, FixtureKind::Nested), 0);
    services.files = {chosen};
    model->BrowsePressed();
    CDialogModel again(services, m_log, (m_dir / "Tessel.log").string());
    services.defaultGrid = "no_grid_specified";
    again.Initialise("");
    EXPECT_EQ(again.RecentFiles().front(), chosen);
    EXPECT_EQ(again.RecentFiles().size(), kRecentFilesKept);
    services.fileRequests.clear();
    again.BrowsePressed();
    ASSERT_EQ(services.fileRequests.size(), 1u);
    EXPECT_EQ(services.fileRequests[0].folder, chosenFolder);
    again.ReleaseGrids();
}

// The new grid's VERSION is shown before Extract, stamped as the run will stamp it, and it is
// what the run writes.
TEST_F(DialogModel, ShowsTheNewVersionThatExtractWrites) {
    model->m_fnClock = [] { return std::time_t(1790000000); }; // Sep 2026 in every zone
    const std::string shown = model->NewVersionText();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.substr(4), "0926");
    typeLimits();
    type(kIdNewFile, path("versioned.gsb"));
    ASSERT_TRUE(extract());
    GridFileInfo written{};
    int result = -1;
    const std::string file = path("versioned.gsb");
    ReadGridFileHeader(file.c_str(), "gsb", &written, &result);
    ASSERT_LE(result, 0);
    std::time_t now = std::time(nullptr);
    model->m_fnClock = [now] { return now; };
    EXPECT_EQ(std::string(written.VERSION, 8), model->NewVersionText());
    FreeGridFileHeader(&written);
}

// The extension is the last name's own: a bare name in a folder with a point in its name is
// no unknown type and gets ".gsb" added, as tessel-cli gives it.
TEST_F(DialogModel, ABareNameInAFolderWithAPointIsABinaryGrid) {
    fs::create_directories(m_dir / "d.v2");
    typeLimits();
    type(kIdNewFile, path("d.v2/new"));
    EXPECT_TRUE(services.boxes.empty());
    ASSERT_TRUE(extract());
    ASSERT_EQ(services.boxes.size(), 1u);
    EXPECT_EQ(services.boxes[0].icon, CModelServices::Icon::Information) << services.boxes[0].text;
    EXPECT_TRUE(fs::exists(m_dir / "d.v2" / "new.gsb"));
}

TEST_F(DialogModel, PreviewPlansInTheLettersOfTheCommandLine) {
    typeLimits();
    PreviewState state;
    model->Preview(state);
    ASSERT_TRUE(state.hasPlan);
    ASSERT_FALSE(state.lines.empty());
    bool lettered = false;
    for (const std::string& line : state.lines)
        lettered = lettered || line.find("\" S") != std::string::npos;
    EXPECT_TRUE(lettered);
    for (const std::string& line : state.lines)
        EXPECT_EQ(line.find("-3"), std::string::npos) << line;
}

} // namespace
