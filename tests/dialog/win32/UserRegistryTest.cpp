// tessel.exe's own settings in the user's registry: what is written is read back as it was
// (letters beyond ASCII, several lines, a shorter text over a longer one), and a value never
// written reads as empty text.
#include "UserRegistry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {
// A key of the test's own, gone again at the end.
const std::wstring kTestKey = L"Software\\NTv2 Tessel Tests\\UserRegistry";

class UserRegistry : public testing::Test {
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey.c_str()); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\NTv2 Tessel Tests"); }
};

TEST_F(UserRegistry, ReadsBackWhatWasWritten) {
    const std::wstring recent = L"C:\\Grids\\Qu\u00e9bec \u00f1.gsb\nZ:\\tmp\\b.asc";
    ASSERT_TRUE(writeUserText(kTestKey, L"RecentFiles", recent));
    EXPECT_TRUE(readUserText(kTestKey, L"RecentFiles") == recent);
    ASSERT_TRUE(writeUserText(kTestKey, L"RecentFiles", L"C:\\a.gsb"));
    EXPECT_TRUE(readUserText(kTestKey, L"RecentFiles") == L"C:\\a.gsb");
    ASSERT_TRUE(writeUserText(kTestKey, L"RecentFiles", L""));
    EXPECT_TRUE(readUserText(kTestKey, L"RecentFiles").empty());
}

TEST_F(UserRegistry, NeverWrittenIsEmpty) {
    EXPECT_TRUE(readUserText(kTestKey, L"LastFolder").empty());
    ASSERT_TRUE(writeUserText(kTestKey, L"RecentFiles", L"C:\\a.gsb"));
    EXPECT_TRUE(readUserText(kTestKey, L"LastFolder").empty());
}
} // namespace
