/*
 * Splits a file into lines that are handed out as views into one block buffer, not copies. The
 * unread bytes lie between m_begin and m_end; when they are too few for next or peekFixed, fill
 * slides them to the front and reads more behind them, which overwrites text handed out earlier.
 */
#include "LineReader.h"

#include "FilePosition.h"

#include <algorithm>
#include <cstring>

// The spare byte above kMaxLine leaves room whenever next calls fill, so a read of 0 bytes there
// means no more data, not a full buffer.
CLineReader::CLineReader(std::FILE* file, std::size_t block)
    : m_file(file), m_buffer(std::max(block, kMaxLine + 1)) {}

bool CLineReader::next(Line& line) {
    const char* newline = nullptr;
    while ((newline = static_cast<const char*>(
                std::memchr(m_buffer.data() + m_begin, '\n', m_end - m_begin))) == nullptr) {
        if (m_eof || m_end - m_begin >= kMaxLine)
            break;
        fill();
    }
    if (m_begin == m_end && newline == nullptr)
        return false;
    const char* start = m_buffer.data() + m_begin;
    std::size_t length;
    line.end = LineEnd::None;
    line.tooLong = false;
    if (newline != nullptr) {
        length = static_cast<std::size_t>(newline - start);
        m_begin += length + 1;
        line.end = LineEnd::Lf;
        if (length > 0 && start[length - 1] == '\r') {
            --length;
            line.end = LineEnd::CrLf;
        }
    } else {
        // Without a newline, only the piece taken is consumed: the next call goes on right behind
        // it and counts a new line.
        length = std::min(m_end - m_begin, kMaxLine);
        m_begin += length;
        line.tooLong = length >= kMaxLine;
    }
    line.text = std::string_view(start, length);
    line.number = ++m_lines;
    line.control = false;
    for (char c : line.text)
        if ((static_cast<unsigned char>(c) < ' ' && c != '\t') || c == '\x7f') {
            line.control = true;
            break;
        }
    return true;
}

// size must be at least 2, as the last two bytes are compared.
const char* CLineReader::peekFixed(std::size_t size) {
    if (m_end - m_begin < size && !m_eof)
        fill();
    if (m_end - m_begin < size)
        return nullptr;
    const char* p = m_buffer.data() + m_begin;
    return p[size - 2] == '\r' && p[size - 1] == '\n' ? p : nullptr;
}

bool CLineReader::seek(std::int64_t offset) {
    m_lines = 0;
    // With m_start 1000 and m_end 500, offset 1200 only sets m_begin to 200.
    if (offset >= m_start && offset <= m_start + static_cast<std::int64_t>(m_end)) {
        m_begin = static_cast<std::size_t>(offset - m_start);
        return true;
    }
    m_start = offset;
    m_begin = m_end = 0;
    m_eof = false;
    return seekTo(m_file, offset);
}

void CLineReader::fill() {
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        // m_start grows by what m_begin loses, so position() stays the same.
        m_start += static_cast<std::int64_t>(m_begin);
        m_begin = 0;
    }
    // Reads on from the block's end: the stream may have been moved by others since.
    if (!seekTo(m_file, m_start + static_cast<std::int64_t>(m_end))) {
        m_eof = true;
        return;
    }
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
    m_end += got;
    // A short read does not end the file yet; a read error that yields nothing does.
    if (got == 0)
        m_eof = true;
}
