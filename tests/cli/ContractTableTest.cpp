// tessel-cli's command-line contract, read from the table in contract.txt: each case's
// arguments, exit status and outputs, as a script sees them.
#include "CliRunner.h"

#include "TestFiles.h"
#include "FixtureGrids.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// One block of the table. The exit status stays -1 until an exit line sets it, so a case without
// one is compared with -1.
struct ContractCase {
    std::string name;
    std::vector<std::string> args;
    int exit = -1;
    // directive ("out", "err~", "file", ...) and its text, in the table's order
    std::vector<std::pair<std::string, std::string>> checks;
};

// Parses the table line by line: a case line opens a new entry, and the lines after it add to that
// entry until the next case line.
std::vector<ContractCase> readTable() {
    std::ifstream in(TESSEL_CONTRACT_TABLE);
    std::vector<ContractCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // The first colon or tilde ends the key, and a tilde stays part of it: "out!~ abc" gives
        // the key "out!~" and the value "abc".
        const std::size_t mark = line.find_first_of(":~");
        std::string key = line.substr(0, mark);
        std::size_t from = mark + 1;
        if (line[mark] == '~')
            key += '~';
        // Just one space after the mark is dropped; further leading spaces belong to the expected
        // text.
        std::string value = from < line.size() && line[from] == ' ' ? line.substr(from + 1)
                                                                    : line.substr(from);
        if (key == "case") {
            cases.push_back({value, {}, -1, {}});
        } else if (cases.empty()) {
            continue;
        } else if (key == "args") {
            std::istringstream words(value);
            // Arguments split at white space with no quoting, so none can contain a space. A
            // second args line appends to the first.
            for (std::string w; words >> w;)
                cases.back().args.push_back(w);
        } else if (key == "exit") {
            cases.back().exit = std::stoi(value);
        } else {
            // Keys are not checked here; an unknown one fails later, when its case runs.
            cases.back().checks.emplace_back(key, value);
        }
    }
    return cases;
}

// The search restarts at the beginning after each replacement, so dir must not itself contain
// "{dir}", or the loop would not end.
std::string replaced(std::string text, const std::string& dir) {
    for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
        text.replace(at, 5, dir);
    return text;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique:
// cases "a-b" and "a b" would both become "a_b".
std::string testName(const std::string& text) {
    std::string name;
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class ContractTable : public ::testing::TestWithParam<ContractCase> {};
} // namespace

TEST_P(ContractTable, ExitAndOutputsAsTabled) {
    const ContractCase& c = GetParam();
    const fs::path folder = scratchFolder("cli-contract/" + testName(c.name));
    const std::string dir = folder.string();
    ASSERT_EQ(writeFixtureGrid((folder / "nested.gsb").string(), FixtureKind::Nested), 0);
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(replaced(a, dir));
    const CliRun run = runCli(args, dir);
    EXPECT_EQ(run.status, c.exit) << run.err;
    for (const auto& [key, text] : c.checks) {
        const std::string want = replaced(text, dir);
        const std::string& got = key.starts_with("out") ? run.out : run.err;
        // An exact check covers the whole stream. The table holds text without its line end, so a
        // newline is added, while an empty value means no output at all.
        if (key == "out" || key == "err")
            EXPECT_EQ(got, want.empty() ? want : want + "\n") << key;
        else if (key == "out~" || key == "err~")
            EXPECT_NE(got.find(want), std::string::npos) << key << " " << want << "\n" << got;
        else if (key == "out!~" || key == "err!~")
            EXPECT_EQ(got.find(want), std::string::npos) << key << " " << want << "\n" << got;
        else if (key == "file")
            EXPECT_TRUE(fs::exists(folder / want)) << want;
        else if (key == "nofile")
            EXPECT_FALSE(fs::exists(folder / want)) << want;
        else
            ADD_FAILURE() << "unknown directive " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ContractTable, ::testing::ValuesIn(readTable()),
                         [](const auto& info) { return testName(info.param.name); });
