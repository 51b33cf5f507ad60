// Little-endian byte order for the binary grid encoding, whatever the host's: values are
// always assembled and taken apart byte by byte (compilers turn this into plain loads and
// stores on little-endian hosts).
#pragma once

#include <bit>
#include <cstdint>

inline void putUint32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline std::uint32_t getUint32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline void putUint64(unsigned char* p, std::uint64_t v) {
    putUint32(p, static_cast<std::uint32_t>(v));
    putUint32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint64_t getUint64(const unsigned char* p) {
    return static_cast<std::uint64_t>(getUint32(p)) | static_cast<std::uint64_t>(getUint32(p + 4))
                                                          << 32;
}

inline void putInt32(unsigned char* p, std::int32_t v) {
    putUint32(p, static_cast<std::uint32_t>(v));
}
inline std::int32_t getInt32(const unsigned char* p) {
    return static_cast<std::int32_t>(getUint32(p));
}
inline void putFloat(unsigned char* p, float v) {
    putUint32(p, std::bit_cast<std::uint32_t>(v));
}
inline float getFloat(const unsigned char* p) {
    return std::bit_cast<float>(getUint32(p));
}
inline void putDouble(unsigned char* p, double v) {
    putUint64(p, std::bit_cast<std::uint64_t>(v));
}
inline double getDouble(const unsigned char* p) {
    return std::bit_cast<double>(getUint64(p));
}
