// The lines of an ASCII grid, read in blocks: one reader for the strict header reader and
// the release check's lenient walk, so both split lines and tell control bytes alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

enum class LineEnd { None, Lf, CrLf };

struct Line {
    std::string_view text; // without its line end (one CR before the LF goes with it)
    LineEnd end = LineEnd::None;
    std::int64_t number = 0; // from 1, counted from where the reader started or last sought
    bool tooLong = false;    // no line end within kMaxLine bytes: the piece read so far
    bool control = false;    // holds a control character other than a tab (a CR included)
};

class CLineReader {
public:
    static constexpr std::size_t kMaxLine = 4096; // longer is no line of a grid: a binary file

    // block: bytes read at a time (at least kMaxLine + 1 are taken).
    CLineReader(std::FILE* file, std::size_t block);

    // The next line; false at the end of the file. Valid until the next call.
    bool next(Line& line);
    // The next line without taking it, when it is size bytes ending in CR LF (a shift line of
    // the usual shape); nullptr otherwise. skip takes it.
    const char* peekFixed(std::size_t size);
    void skip(std::size_t size) {
        m_begin += size;
        ++m_lines;
    }
    // Goes on from the byte offset (within the block already read when it can).
    bool seek(std::int64_t offset);
    // The byte offset of the next line.
    std::int64_t position() const { return m_start + static_cast<std::int64_t>(m_begin); }

private:
    void fill();

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::int64_t m_start = 0; // file offset of m_buffer[0]
    std::size_t m_begin = 0, m_end = 0;
    std::int64_t m_lines = 0;
    bool m_eof = false;
};
