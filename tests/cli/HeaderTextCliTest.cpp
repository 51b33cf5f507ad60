// Header texts that are not ASCII, in every output of tessel-cli: a Latin-1 "QUÉBEC" (the code
// page older grids were written in) reads as its letters and a UTF-8 "QéBEC" as it is, the
// same in the text, the JSON documents and the pictures, and every document stays valid.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"
#include "HeaderText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::json;

const std::string kLatin1 = "QU\xC9" "BEC  ";     // 8 bytes, É as one Latin-1 byte
const std::string kUtf8 = "Q\xC3\xA9" "BEC  ";    // 8 bytes, é in UTF-8
const std::string kLatin1Shown = "QU\u00C9BEC  ";
const std::string kUtf8Shown = "Q\u00E9BEC  ";

// Every occurrence of from (a whole 8-byte field) replaced, so the tree stays as it was.
void replaceAll(std::string& bytes, const std::string& from, const std::string& to) {
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at))
        bytes.replace(at, from.size(), to);
}

class HeaderTextCli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = scratchFolder(std::string("cli-header-text/") + info->name());
        const std::string plain = path("plain.gsb");
        ASSERT_EQ(writeFixtureGrid(plain, FixtureKind::Nested), 0);
        std::string bytes = fileBytes(plain);
        replaceAll(bytes, "TOP01   ", kLatin1);
        replaceAll(bytes, "MID01   ", kUtf8);
        replaceAll(bytes, "AGD66   ", kLatin1);
        std::ofstream(path("quebec.gsb"), std::ios::binary) << bytes;
        m_grid = path("quebec.gsb");
    }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
    std::string m_grid;
};
} // namespace

TEST_F(HeaderTextCli, TextShowsLatin1AsItsLettersAndUtf8AsItIs) {
    const CliRun text = runCli({"info", m_grid});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_TRUE(isValidUtf8(text.out));
    EXPECT_NE(text.out.find("SYSTEM_F:   " + kLatin1Shown + "\n"), std::string::npos) << text.out;
    // Seven characters in eight bytes: padded to the column by characters.
    EXPECT_NE(text.out.find("\n" + kUtf8Shown + "   " + kLatin1Shown + "  "), std::string::npos)
        << text.out;
}

// The tree as well, its columns counted in letters.
TEST_F(HeaderTextCli, TreeShowsTheSameLetters) {
    const CliRun tree = runCli({"info", m_grid, "--tree"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_TRUE(isValidUtf8(tree.out));
    EXPECT_NE(tree.out.find("\nQU\u00C9BEC      13 x 13"), std::string::npos) << tree.out;
    EXPECT_NE(tree.out.find("\n  Q\u00E9BEC     13 x 13"), std::string::npos) << tree.out;
}

TEST_F(HeaderTextCli, JsonOfInfoValidateAndDryRunReadsTheSame) {
    const CliRun info = runCli({"info", m_grid, "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const Json doc = Json::parse(info.out);
    EXPECT_EQ(doc["SYSTEM_F"], kLatin1Shown);
    EXPECT_EQ(doc["subGrids"][0]["SUB_NAME"], kLatin1Shown);
    EXPECT_EQ(doc["subGrids"][1]["SUB_NAME"], kUtf8Shown);
    EXPECT_EQ(doc["subGrids"][1]["trimmed"]["PARENT"], "QU\u00C9BEC");

    const CliRun validate = runCli({"validate", m_grid, "--json"});
    ASSERT_EQ(validate.status, 0) << validate.out << validate.err;
    EXPECT_EQ(Json::parse(validate.out)["subGrids"][1]["SUB_NAME"], kUtf8Shown);

    const CliRun dry = runCli({"extract", m_grid, path("new.gsb"), "--bbox=150,-36,156,-30",
                               "--dry-run", "--json"});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out.find("\\ufffd"), std::string::npos) << dry.out;
    const Json plan = Json::parse(dry.out);
    EXPECT_EQ(plan["subGrids"][0]["SUB_NAME"], kLatin1Shown);
    EXPECT_EQ(plan["subGrids"][1]["trimmed"]["SUB_NAME"], "Q\u00E9BEC");
    // The dry-run's text shows the same letters as its JSON.
    const CliRun dryText =
        runCli({"extract", m_grid, path("new.gsb"), "--bbox=150,-36,156,-30", "--dry-run"});
    EXPECT_TRUE(isValidUtf8(dryText.out)) << dryText.out;
    EXPECT_NE(dryText.out.find("QU\u00C9BEC "), std::string::npos) << dryText.out;
}

TEST_F(HeaderTextCli, PicturesAreWellFormedXml) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", m_grid, "--svg", path("info.svg")},
          std::vector<std::string>{"extract", m_grid, path("new.gsb"), "--bbox=150,-36,156,-30",
                                   "--dry-run", "--svg", path("info.svg")}}) {
        ASSERT_EQ(runCli(args).status, 0) << args[0];
        const std::string svg = fileBytes(path("info.svg"));
        EXPECT_TRUE(isValidUtf8(svg)) << args[0];
        EXPECT_NE(svg.find(">QU\u00C9BEC</text>"), std::string::npos) << args[0];
        EXPECT_NE(svg.find(">Q\u00E9BEC</text>"), std::string::npos) << args[0];
        // An XML parser agrees, where one is installed.
        if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
            const std::string check = "xmllint --noout '" + path("info.svg") + "'";
            EXPECT_EQ(std::system(check.c_str()), 0) << args[0];
        }
    }
}
