// 64-bit file positions on every platform: grids pass 2 GiB (an ASCII copy of a national
// grid does), which long-based fseek/ftell cannot address on Windows or 32-bit hosts.
#pragma once

#include <cstdint>
#include <cstdio>
#if !defined(_WIN32)
#include <sys/types.h>
#endif

// True when the stream now stands at the byte offset from the file's start.
inline bool seekTo(std::FILE* f, std::int64_t offset) {
    if (offset < 0)
        return false;
#if defined(_WIN32)
    return _fseeki64(f, offset, SEEK_SET) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The stream's byte offset from the file's start, or -1.
inline std::int64_t positionOf(std::FILE* f) {
#if defined(_WIN32)
    return _ftelli64(f);
#else
    return static_cast<std::int64_t>(ftello(f));
#endif
}
