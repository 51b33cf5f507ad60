// Helpers shared by the fuzz targets: a private scratch folder, whole-file reads and writes,
// and the checks that every header the reader accepts must pass.
#pragma once

#include "GridFileInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Stops the run with a message; libFuzzer keeps the input that got here as a crash artifact.
#define FUZZ_REQUIRE(cond, ...)                                                                    \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s: ", #cond);                                \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A path inside this process's scratch folder, made at first use and removed at exit.
std::string scratchPath(const std::string& name);

void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> readWholeFile(const std::string& path);

// Checks a header the reader reported as read (result <= 0) from a file of fileSize bytes:
// at least one sub-grid, positive intervals, south below north and east below west, GS_COUNT
// equal to rows x columns, every sub-grid's shift records inside the file, and terminated
// texts.
void checkAcceptedHeader(const GridFileInfo& info, bool binary, std::uint64_t fileSize);
