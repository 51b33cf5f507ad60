// The encoding a file's first bytes show, whatever its name.
#include "GridFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct EncodingCase {
    const char* what;
    std::string bytes;
    GridEncoding expected;
};

class EncodingOfContent : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingOfContent, DecidedByTheFirstBytes) {
    const std::string& b = GetParam().bytes;
    // The size goes along with the pointer because zero bytes belong to the content; for the empty
    // row it is 0.
    EXPECT_EQ(encodingOf(reinterpret_cast<const unsigned char*>(b.data()), b.size()),
              GetParam().expected)
        << GetParam().what;
}

// Rows with zero bytes give std::string a length, since a bare literal would end at its first
// zero. The obsolete row has 8 + 4 + 8 = 20 bytes: its next keyword follows the integer without
// padding. In the tab row the four bytes after the keyword are 09 31 31 0D, which is not 11 in
// either byte order.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingOfContent,
    ::testing::Values(
        EncodingCase{"binary, little-endian", std::string("NUM_OREC\x0b\0\0\0\0\0\0\0", 16), GridEncoding::Binary},
        EncodingCase{"binary, big-endian", std::string("NUM_OREC\0\0\0\x0b\0\0\0\0", 16), GridEncoding::Binary},
        EncodingCase{"obsolete layout", std::string("NUM_OREC\x0b\0\0\0NUM_SREC", 20), GridEncoding::Binary},
        EncodingCase{"ASCII", "NUM_OREC 11\r\nNUM_SREC 11\r\n", GridEncoding::Ascii},
        EncodingCase{"ASCII with a tab, not an int32", "NUM_OREC\t11\r\n", GridEncoding::Ascii},
        EncodingCase{"ASCII after a byte order mark", "\xEF\xBB\xBFnum_orec 11\n", GridEncoding::Ascii},
        EncodingCase{"a binary NUM_OREC other than 11", std::string("NUM_OREC\x0c\0\0\0\0\0\0\0", 16), GridEncoding::Unknown},
        EncodingCase{"text", "hello, world\r\n", GridEncoding::Unknown},
        EncodingCase{"empty", "", GridEncoding::Unknown}));
} // namespace
