// The line reader both ASCII readers share: line ends, control bytes, seeking back into the
// block already read and on past it.
#include "LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::unique_ptr<std::FILE, FileCloser> fileOf(const std::string& bytes) {
    std::unique_ptr<std::FILE, FileCloser> f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    return f;
}

TEST(LineReader, LineEndsAndControlBytes) {
    auto f = fileOf("A 1\r\nB\t2\nC\r3\r\n\r\nlast");
    CLineReader lines(f.get(), 16);
    Line line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "A 1");
    EXPECT_EQ(line.end, LineEnd::CrLf);
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "B\t2");
    EXPECT_EQ(line.end, LineEnd::Lf);
    EXPECT_FALSE(line.control); // a tab is no control byte of a line
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "C\r3");
    EXPECT_TRUE(line.control);
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "");
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "last");
    EXPECT_EQ(line.end, LineEnd::None);
    EXPECT_FALSE(lines.next(line));
}

TEST(LineReader, SeeksWithinAndBeyondTheBlock) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "line " + std::to_string(i) + "\r\n";
    auto f = fileOf(bytes);
    CLineReader lines(f.get(), 0); // the smallest block
    Line line;
    ASSERT_TRUE(lines.next(line));
    const std::int64_t second = lines.position();
    ASSERT_TRUE(lines.next(line));
    const std::int64_t far = static_cast<std::int64_t>(bytes.find("line 900\r\n"));
    ASSERT_TRUE(lines.seek(far));
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "line 900");
    ASSERT_TRUE(lines.seek(second));
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "line 1");
    // Someone else moving the stream does not move the reader.
    std::fseek(f.get(), 0, SEEK_SET);
    ASSERT_TRUE(lines.seek(static_cast<std::int64_t>(bytes.size()) - 10));
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line.text, "line 999");
}
} // namespace
