// What tells that a file is still the one a run started reading: its identity on the disk,
// its size and the time of its last change. A grid rewritten in place (same size, other
// bytes) or replaced under its name while a run copies from it changes one of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0; // inode; 0 where the platform has none
    std::int64_t size = -1;
    std::int64_t modified = 0; // nanoseconds where the platform tells them

    bool operator==(const FileIdentity& other) const {
        return device == other.device && file == other.file && size == other.size &&
               modified == other.modified;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// False when the platform cannot tell.
bool identityOf(std::FILE* open, FileIdentity& identity);
bool identityOf(const std::string& path, FileIdentity& identity);
