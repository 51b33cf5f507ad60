/*
 * Checks that text written to a stream gets CR LF for every line feed, whether passed whole to
 * writeText or formatted by printText, and that a failed write is reported. The tests write to a
 * scratch stream and compare the raw bytes read back from its start.
 */
#include "TextOut.h"
#include "ScratchStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The rewind is also what allows reading after writing on the same stream. Bytes are appended by
// count, so a NUL does not end the text.
std::string readBack(std::FILE* f) {
    std::rewind(f);
    std::string bytes;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

struct LineEndCase {
    const char* name;
    std::string text;
    std::string bytes;
};

class TextOutLineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(TextOutLineEnds, EveryLineFeedBecomesCrLf) {
    std::FILE* f = scratchStream();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(writeText(f, GetParam().text));
    EXPECT_EQ(readBack(f), GetParam().bytes);
    std::fclose(f);
}

// The texts with a NUL carry explicit lengths, since a plain literal would end at it.
INSTANTIATE_TEST_SUITE_P(Texts, TextOutLineEnds,
                         testing::Values(LineEndCase{"empty", "", ""},
                                         LineEndCase{"noLineEnd", "abc", "abc"},
                                         LineEndCase{"oneLine", "abc\n", "abc\r\n"},
                                         LineEndCase{"blankLines", "\n\nx\n", "\r\n\r\nx\r\n"},
                                         LineEndCase{"embeddedNul", std::string("a\0\nb", 4),
                                                     std::string("a\0\r\nb", 5)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextOut, PrintTextFormatsLongLines) {
    std::FILE* f = scratchStream();
    ASSERT_NE(f, nullptr);
    std::string path(2000, 'p');
    EXPECT_TRUE(printText(f, "File: %s\n%3d|\n", path.c_str(), 7));
    EXPECT_EQ(readBack(f), "File: " + path + "\r\n  7|\r\n");
    std::fclose(f);
}

// A megabyte exceeds the stream's buffer, so the device's error arises inside writeText and not
// first at fclose.
TEST(TextOut, FullDeviceIsReported) {
    std::FILE* f = std::fopen("/dev/full", "wb");
    if (f == nullptr)
        GTEST_SKIP() << "no /dev/full";
    std::string big(1 << 20, 'x');
    EXPECT_FALSE(writeText(f, big));
    std::fclose(f);
    EXPECT_FALSE(writeText(nullptr, "x"));
}

} // namespace
