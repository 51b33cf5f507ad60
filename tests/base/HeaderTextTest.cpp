// The header-text rule: UTF-8 when valid, else Latin-1, control characters shown as \xNN.
#include "HeaderText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {
struct Case {
    const char* name;
    std::string bytes, text;
};

const Case kCases[] = {
    {"ascii kept", "NONE    ", "NONE    "},
    {"utf-8 kept", "Q\xC3\xA9" "BEC", "Q\u00E9BEC"},
    {"latin-1 read as its letters", "QU\xC9" "BEC", "QU\u00C9BEC"},
    // One byte that is not UTF-8 makes the whole text Latin-1, as a code page is the text's.
    {"latin-1 beside a utf-8 look-alike", "\xC3\xA9\xFF", "\u00C3\u00A9\u00FF"},
    {"cut sequence", "\xE2\x82", "\u00E2\\x82"},
    {"overlong form", "\xC0\xAF", "\u00C0\u00AF"},
    {"surrogate", "\xED\xA0\x80", "\u00ED\u00A0\\x80"},
    {"four-byte utf-8", "\xF0\x9F\x97\xBA", "\U0001F5FA"},
    {"c0 controls", std::string("A\0B\x1B\n\t", 6), "A\\x00B\\x1B\\x0A\\x09"},
    {"delete", "A\x7F", "A\\x7F"},
    {"c1 control in utf-8", "\xC2\x85" "A", "\\x85A"},
    {"c1 control in latin-1", "\x85\xE9", "\\x85\u00E9"},
    {"backslash as it is", "A\\B", "A\\B"},
};

class HeaderTextRule : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P(HeaderTextRule, GivesValidUtf8WithoutControls) {
    const Case& c = GetParam();
    const std::string text = headerText(c.bytes);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(isValidUtf8(text));
    // The rule's own output passes through unchanged.
    EXPECT_EQ(headerText(text), text);
}

INSTANTIATE_TEST_SUITE_P(Table, HeaderTextRule, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(HeaderText, HeldFieldsKeepPaddingAndShowInnerNuls) {
    const char padded[9] = "MID01   ";
    EXPECT_EQ(headerFieldText(padded), "MID01   ");
    EXPECT_EQ(trimmedHeaderFieldText(padded), "MID01");
    // Ended early by NULs: those are no part of the text.
    const char ended[9] = {'A', 'B', '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
    EXPECT_EQ(headerFieldText(ended), "AB");
    // A NUL inside is no end for the file's readers: shown, the bytes after it kept.
    const char inner[9] = {'A', '\0', 'B', '\0', 'C', '\0', 'D', '\0', '\0'};
    EXPECT_EQ(headerFieldText(inner), "A\\x00B\\x00C\\x00D");
    const char latin1[9] = "QU\xC9" "BEC  ";
    EXPECT_EQ(trimmedHeaderFieldText(latin1), "QU\u00C9BEC");
}
