/*
 * Turns packed angle text into its display form by inserting marks at fixed distances from the
 * decimal point. The text is decoded to code points, edited and encoded again, so the degree sign
 * counts as one position. packedText() makes such text from a number, with the four decimals the
 * layout needs.
 */
#include "AngleText.h"

#include <charconv>
#include <system_error>

namespace {
// Code points, so that "characters" count as the user sees them.
std::u32string decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The mask keeps the lead byte's payload bits: for C2 B0, C2 & 1F is 2, and 2 << 6 | 30
        // gives B0, the degree sign.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        size_t j = i + 1;
        for (int k = 0; k < extra && j < s.size(); ++k, ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
        out.push_back(cp);
        i = j;
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}
} // namespace

std::string packedToDmsText(const std::string& packedText) {
    std::u32string s = decode(packedText);
    auto p = s.find(U'.');
    if (p == std::u32string::npos)
        return encode(s + U"\u00B0 00' 00\"");
    while (s.size() < p + 5)
        s.push_back(U'0'); // at least four digits after the point; longer text stays
    if (p == 0) {
        s.insert(s.begin(), U'0');
        p = 1;
    }
    s[p] = U'\u00B0';
    // Each offset counts on the insertions before it: "-27.3015" has p = 3, becomes "-27° 3015",
    // and the minute mark then goes in at 7, before "15".
    s.insert(p + 1, U" ");
    s.insert(p + 4, U"' ");
    s.push_back(U'"');
    return encode(s);
}

std::string packedText(double packed) {
    // Not snprintf: a front end may have switched the C library to a decimal comma.
    char text[400];
    // The largest double has 309 digits before the point, so 400 characters hold any finite value.
    auto [end, error] =
        std::to_chars(text, text + sizeof text, packed, std::chars_format::fixed, 4);
    return error == std::errc() ? std::string(text, end) : std::string();
}
