/*
 * Formats text and writes it to a stream with newlines expanded to CR LF: printText builds the
 * whole string first and hands it to writeText, the one place where line ends are made.
 */
#include "TextOut.h"

#include <cstdarg>
#include <string>

bool writeText(std::FILE* out, std::string_view text) {
    if (out == nullptr)
        return false;
    static constexpr char kLineEnd[2] = {'\r', '\n'};
    std::size_t begin = 0;
    // For "a\nb" the first pass writes a and CR LF, the second writes b and leaves at npos; an
    // empty text takes one pass that writes nothing and succeeds.
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        std::size_t stop = end == std::string_view::npos ? text.size() : end;
        std::size_t length = stop - begin;
        if (length > 0 && std::fwrite(text.data() + begin, 1, length, out) != length)
            return false;
        if (end == std::string_view::npos)
            break;
        if (std::fwrite(kLineEnd, 1, sizeof kLineEnd, out) != sizeof kLineEnd)
            return false;
        begin = end + 1;
    }
    return true;
}

bool printText(std::FILE* out, const char* format, ...) {
    // Most lines fit the stack buffer; longer ones (long paths) are formatted again.
    char buffer[512];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf uses up args, so formatting again needs this copy, ended on each return
    // path.
    va_copy(again, args);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return false;
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        va_end(again);
        return writeText(out, std::string_view(buffer, static_cast<std::size_t>(length)));
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.resize(static_cast<std::size_t>(length));
    return writeText(out, text);
}
