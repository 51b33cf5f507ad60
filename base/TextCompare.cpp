/*
 * Compares texts byte by byte after folding A to Z; bytes outside ASCII must match exactly.
 */
#include "TextCompare.h"

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool sameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::string_view::size_type i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length test comes first, so a text shorter than the prefix is refused without comparing.
    return text.size() >= prefix.size() &&
           sameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}
