// SHA-256 of a file, as sha256sum gives it, for the release catalogue (info --geojson).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
public:
    Sha256();
    void add(const void* data, std::size_t size);
    // The digest as 64 lower-case hexadecimal digits; add nothing after it.
    std::string hex();

private:
    void block(const unsigned char* p);
    std::uint32_t m_state[8];
    unsigned char m_buffer[64];
    std::size_t m_filled = 0;
    std::uint64_t m_bytes = 0;
};

std::string sha256Hex(std::string_view bytes);
// The digest of the file at path (UTF-8) and its size; false with errno set when it cannot
// be read whole.
bool sha256OfFile(const std::string& path, std::string& hex, std::int64_t& bytes);
