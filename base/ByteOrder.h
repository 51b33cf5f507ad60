// Binary grid values in either byte order. Files are little-endian unless their NUM_OREC
// reads 11 only big-endian (as PROJ and GDAL decide); both are assembled byte by byte,
// whatever the host's own order.
#pragma once

#include "GridFileInfo.h"
#include "LittleEndian.h"

#include <bit>
#include <cstdint>

// Gives the fixed-order readers and writers an order argument. Little is passed on to the
// two-argument forms, while Big is laid out here with the most significant byte first. Signed and
// floating values travel as bit patterns through the unsigned forms of their width, so a layout is
// decided in the unsigned functions alone.
inline std::uint32_t getUint32(const unsigned char* p, ByteOrder order) {
    if (order == ByteOrder::Little)
        return getUint32(p);
    // Bytes 00 00 00 0B give 11 here, but 184549376 when read as Little. Each byte is widened
    // before its shift, so one of 0x80 or more never reaches a signed int's sign bit.
    return static_cast<std::uint32_t>(p[3]) | static_cast<std::uint32_t>(p[2]) << 8 |
           static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[0]) << 24;
}

inline void putUint32(unsigned char* p, std::uint32_t v, ByteOrder order) {
    if (order == ByteOrder::Little) {
        putUint32(p, v);
        return;
    }
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline std::uint64_t getUint64(const unsigned char* p, ByteOrder order) {
    if (order == ByteOrder::Little)
        return getUint64(p);
    // The high word is widened first, since shifting a 32-bit value by 32 is undefined.
    return static_cast<std::uint64_t>(getUint32(p, order)) << 32 | getUint32(p + 4, order);
}

inline void putUint64(unsigned char* p, std::uint64_t v, ByteOrder order) {
    if (order == ByteOrder::Little) {
        putUint64(p, v);
        return;
    }
    putUint32(p, static_cast<std::uint32_t>(v >> 32), order);
    putUint32(p + 4, static_cast<std::uint32_t>(v), order);
}

inline std::int32_t getInt32(const unsigned char* p, ByteOrder order) {
    return static_cast<std::int32_t>(getUint32(p, order));
}
inline void putInt32(unsigned char* p, std::int32_t v, ByteOrder order) {
    putUint32(p, static_cast<std::uint32_t>(v), order);
}
inline float getFloat(const unsigned char* p, ByteOrder order) {
    // Reinterprets the bits without a numeric conversion: 0x3F800000 becomes 1.0.
    return std::bit_cast<float>(getUint32(p, order));
}
inline void putFloat(unsigned char* p, float v, ByteOrder order) {
    putUint32(p, std::bit_cast<std::uint32_t>(v), order);
}
inline double getDouble(const unsigned char* p, ByteOrder order) {
    return std::bit_cast<double>(getUint64(p, order));
}
inline void putDouble(unsigned char* p, double v, ByteOrder order) {
    putUint64(p, std::bit_cast<std::uint64_t>(v), order);
}
