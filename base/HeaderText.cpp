/*
 * Turns header bytes into printable UTF-8 in two passes: the first decides whether the whole text
 * is well-formed, the second copies, converts or escapes it character by character. The field
 * functions cut the padding off first and then hand the rest to the same conversion.
 */
#include "HeaderText.h"

namespace {
constexpr std::size_t kHeldBytes = 8;

// Length of the well-formed UTF-8 sequence at bytes[i], or 0 when there is none.
std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80)
        return 1;
    std::size_t n;
    char32_t cp;
    // C0 and C1 could only start overlong forms, and F5 upwards only code points past U+10FFFF, so
    // neither is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > bytes.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Indexed by sequence length, the least code point that needs it. E0 81 81 assembles to 0x41,
    // below 0x800, and is refused as overlong.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void appendEscape(std::string& out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// The field's bytes up to the last that is not a NUL.
std::string_view heldBytes(const char* held) {
    // Reads exactly eight bytes without looking for a terminator, so a NUL between characters
    // stays in the view.
    std::size_t n = kHeldBytes;
    while (n > 0 && held[n - 1] == '\0')
        --n;
    return {held, n};
}
} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceLength(bytes, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string headerText(std::string_view bytes) {
    // Decided once for the whole text: a single malformed byte makes every byte from 0x80 up count
    // as Latin-1, even those that form a valid sequence.
    const bool utf8 = isValidUtf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F) {
            appendEscape(out, c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (!utf8) {
            // Latin-1: the byte is its code point; 0x80-0x9F are its control characters.
            if (c < 0xA0) {
                appendEscape(out, c);
            } else {
                // A Latin-1 byte becomes two UTF-8 bytes: E9 gives C3 A9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
            ++i;
        } else {
            // Never 0 here, because the text has already passed isValidUtf8, so the loop moves on.
            const std::size_t n = sequenceLength(bytes, i);
            // U+0080-U+009F, the C1 controls, are C2 80 to C2 9F.
            if (n == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)
                appendEscape(out, static_cast<unsigned char>(bytes[i + 1]));
            else
                out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string headerFieldText(const char* held) {
    return headerText(heldBytes(held));
}

std::string trimmedHeaderFieldText(const char* held) {
    std::string_view bytes = heldBytes(held);
    // Blanks go after the closing NULs, so "AB", two blanks and four NULs leave "AB".
    while (!bytes.empty() && bytes.back() == ' ')
        bytes.remove_suffix(1);
    return headerText(bytes);
}
