/*
 * Builds a PNG and its base64 text in memory without a compression library. pngImage writes the
 * signature, then the header, image data and end chunks; chunk frames each of them with its length
 * and CRC. The image data is a zlib stream of stored deflate blocks closed by an Adler-32
 * checksum. base64 is independent of this and takes any bytes.
 */
#include "PngImage.h"

#include <array>
#include <cstdint>

namespace {
std::uint32_t crc32(const std::string& bytes, std::size_t from) {
    // Built at the first call and shared afterwards. Each entry is the CRC of one byte value,
    // eight shifts through the bit-reversed polynomial, so the loop below advances a whole byte
    // per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void bigEndian32(std::string& out, std::uint32_t v) {
    // Highest byte first, as PNG and the Adler-32 need it: 300 is written as 00 00 01 2C.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& out, const char* type, const std::string& data) {
    bigEndian32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    const std::size_t start = out.size();
    out += type;
    out += data;
    bigEndian32(out, crc32(out, start));
}
} // namespace

std::string pngImage(int columns, int rows, const std::vector<Colour>& pixels) {
    // The count must match exactly, since the loops below index pixels by row and column without
    // further checks.
    if (columns <= 0 || rows <= 0 ||
        pixels.size() != static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows))
        return {};
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    bigEndian32(header, static_cast<std::uint32_t>(columns));
    bigEndian32(header, static_cast<std::uint32_t>(rows));
    // The explicit length of 5 keeps the zero bytes, which would otherwise end the string after
    // the second byte.
    header += std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);

    // The scan lines (a filter byte of 0 before each) in stored deflate blocks, with the
    // zlib header and the Adler-32 of the lines after them.
    std::string lines;
    lines.reserve(static_cast<std::size_t>(rows) * (static_cast<std::size_t>(columns) * 4 + 1));
    for (int r = 0; r < rows; ++r) {
        lines += '\0';
        for (int c = 0; c < columns; ++c) {
            const Colour& p = pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                                     static_cast<std::size_t>(c)];
            lines += static_cast<char>(p.red);
            lines += static_cast<char>(p.green);
            lines += static_cast<char>(p.blue);
            lines += static_cast<char>(p.alpha);
        }
    }
    // The zlib header. Read as one big-endian number, 0x7801 is 30721, a multiple of 31 as the
    // format demands.
    std::string data = "\x78\x01";
    // A stored block holds its length in 16 bits. An image of 200 by 100 has 100 lines of 801
    // bytes, 80,100 in all, which makes blocks of 65,535 and 14,565.
    constexpr std::size_t kBlock = 65535;
    for (std::size_t at = 0; at < lines.size() || at == 0; at += kBlock) {
        const std::size_t n = std::min(kBlock, lines.size() - at);
        const bool last = at + n >= lines.size();
        // The lowest bit marks the final block, and the two type bits above it are zero for stored
        // data. The length follows low byte first, then its complement: 5 is written as 05 00 FA
        // FF.
        data += static_cast<char>(last ? 1 : 0);
        data += static_cast<char>(n & 0xFF);
        data += static_cast<char>(n >> 8);
        data += static_cast<char>(~n & 0xFF);
        data += static_cast<char>((~n >> 8) & 0xFF);
        data.append(lines, at, n);
        if (last)
            break;
    }
    // Adler-32 covers the uncompressed lines, not the block headers. Reducing at each step keeps
    // both sums within 16 bits; the bytes 1 and 2 give a = 4 and b = 6, stored as 00 06 00 04.
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : lines) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    bigEndian32(data, b << 16 | a);
    chunk(png, "IDAT", data);
    chunk(png, "IEND", "");
    return png;
}

std::string base64(const std::string& bytes) {
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Compared as i + 2 < size because size - 2 would wrap around for inputs of fewer than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts matter where char is signed: a byte above 127 would otherwise spread its sign
        // into the upper bits and send the first lookup outside digits.
        const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                                static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One or two bytes are left over and the group is padded to four characters: "M" gives "TQ==",
    // "Ma" gives "TWE=".
    if (i < bytes.size()) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}
