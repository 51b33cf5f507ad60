// Small helpers of the engine tests: scratch folders, whole-file reads and writes.
#pragma once

#include "ScratchStream.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

// A fresh, empty folder under the build tree for one test.
inline std::filesystem::path scratchFolder(const std::string& name) {
    std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// FNV-1a of a file's bytes: tells a file changed without keeping a copy of it.
inline std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// The bytes that write puts into a fresh stream opened as bytes.
inline std::string writtenBytes(const std::function<bool(std::FILE*)>& write) {
    std::FILE* f = scratchStream();
    if (f == nullptr)
        return "<no tmpfile>";
    std::string bytes = write(f) ? "" : "<write failed>";
    std::rewind(f);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// A stream whose content is the given bytes, positioned at its start.
inline std::FILE* streamOf(const std::string& bytes) {
    std::FILE* f = scratchStream();
    if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
    }
    return f;
}
