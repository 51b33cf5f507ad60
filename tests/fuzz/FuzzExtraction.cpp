// A whole extraction of a fuzzed grid with fuzzed limits, into either encoding.
//
// Input: a control block of kControlSize bytes, then the grid file's bytes.
//   byte 0, bit 0: the grid is binary (else ASCII); bit 1: the new grid is binary (else ASCII);
//           bit 2: the limits are four raw doubles (NaN, infinities and all), else fractions.
//   bytes 1..32: in fraction mode four 16-bit fractions, from -0.25 to 1.25 of the grid's
//           extent (south, north, east, west); in raw mode four doubles (east, west, south,
//           north, as Extract takes them).
// Checks: no crash, the result is one of the extraction's codes, the input file is untouched,
// and a successful new grid re-reads with the header reader, with the GS_COUNTs the log lists.
#include "FuzzSupport.h"
#include "Geodesy.h"
#include "GridEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {
constexpr std::size_t kControlSize = 33;
constexpr std::uint8_t kBinaryInput = 1;
constexpr std::uint8_t kBinaryOutput = 2;
constexpr std::uint8_t kRawLimits = 4;

double littleEndianDouble(const std::uint8_t* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

double fraction(const std::uint8_t* p) {
    return (p[0] | p[1] << 8) / 65535.0 * 1.5 - 0.25;
}

struct Extent {
    double south, north, east, west; // seconds, positive north / west
};

Extent extentOf(const GridFileInfo& grid) {
    Extent x{grid.pSubGrids[0].S_LAT, grid.pSubGrids[0].N_LAT, grid.pSubGrids[0].E_LONG,
             grid.pSubGrids[0].W_LONG};
    for (int i = 1; i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        x.south = std::min(x.south, g.S_LAT);
        x.north = std::max(x.north, g.N_LAT);
        x.east = std::min(x.east, g.E_LONG);
        x.west = std::max(x.west, g.W_LONG);
    }
    return x;
}

// The GS_COUNT of every sub-grid the log section lists, in order.
std::vector<long> loggedCounts(const std::string& logPath) {
    std::vector<std::uint8_t> bytes = readWholeFile(logPath);
    std::string text(bytes.begin(), bytes.end());
    std::vector<long> counts;
    const std::string key = "GSCOUNT:";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        counts.push_back(std::strtol(text.c_str() + at + key.size(), nullptr, 10));
    return counts;
}

bool isExtractionCode(int code) {
    switch (code) {
    case kSuccess:
    case kInputNotOpened:
    case kInputTypeUnsupported:
    case kAsciiPositionFailed:
    case kBinaryPositionFailed:
    case kAsciiShiftReadFailed:
    case kBinaryShiftReadFailed:
    case kShiftValueUnfit:
    case kAnglesUnfit:
    case kOutputNotOpened:
    case kOutputTypeUnsupported:
    case kSameInputAndOutput:
    case kNoSubGridsInLimits:
    case kOutputWriteFailed:
        return true;
    default:
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kControlSize)
        return 0;
    const std::uint8_t flags = data[0];
    const bool binaryIn = flags & kBinaryInput;
    const bool binaryOut = flags & kBinaryOutput;
    const char* inType = binaryIn ? "gsb" : "asc";
    const char* outType = binaryOut ? "gsb" : "asc";
    static const std::string inPaths[2] = {scratchPath("in.asc"), scratchPath("in.gsb")};
    static const std::string outPaths[2] = {scratchPath("new.asc"), scratchPath("new.gsb")};
    static const std::string logPath = scratchPath("extract.log");
    const std::string& inPath = inPaths[binaryIn];
    const std::string& outPath = outPaths[binaryOut];

    const std::uint8_t* grid = data + kControlSize;
    const std::size_t gridSize = size - kControlSize;
    writeWholeFile(inPath, grid, gridSize);

    GridFileInfo parent{};
    int read = 99;
    ReadGridFileHeader(inPath.c_str(), inType, &parent, &read);
    if (read > 0)
        return 0;

    double east, west, south, north;
    if (flags & kRawLimits) {
        east = littleEndianDouble(data + 1);
        west = littleEndianDouble(data + 9);
        south = littleEndianDouble(data + 17);
        north = littleEndianDouble(data + 25);
    } else {
        // South latitudes and east longitudes in degrees, signed as the front ends hand them.
        const Extent x = extentOf(parent);
        south = (x.south + fraction(data + 1) * (x.north - x.south)) / 3600.0;
        north = (x.south + fraction(data + 3) * (x.north - x.south)) / 3600.0;
        east = (x.east + fraction(data + 5) * (x.west - x.east)) / 3600.0;
        west = (x.east + fraction(data + 7) * (x.west - x.east)) / 3600.0;
        // The front ends refuse limits out of order before they call Extract.
        if (north < south)
            std::swap(north, south);
        if (west < east)
            std::swap(west, east);
    }

    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, sizeof newGrid.szFileName, "%s", outPath.c_str());
    std::snprintf(newGrid.szFileType, sizeof newGrid.szFileType, "%s", outType);
    std::remove(outPath.c_str());
    std::FILE* log = std::fopen(logPath.c_str(), "wb");
    FUZZ_REQUIRE(log != nullptr, "no log");

    CGridEngine engine;
    int result = 99;
    const bool failed = engine.Extract(east, west, south, north, &parent, &newGrid, log, &result);
    FUZZ_REQUIRE(std::fclose(log) == 0, "log close");
    FreeGridFileHeader(&parent);

    FUZZ_REQUIRE(isExtractionCode(result), "result %d", result);
    FUZZ_REQUIRE(failed == (result != kSuccess), "returned %d for result %d", failed, result);
    FUZZ_REQUIRE(newGrid.pSubGrids == nullptr, "new sub-grid table left behind");
    const int progress = engine.GetProgress();
    FUZZ_REQUIRE(progress >= 0 && progress <= 100, "progress %d", progress);
    const std::vector<std::uint8_t> after = readWholeFile(inPath);
    FUZZ_REQUIRE(after.size() == gridSize && std::equal(after.begin(), after.end(), grid),
                 "input grid changed");
    // A failed run leaves no file under the new name (the output path is new in every run).
    FUZZ_REQUIRE(result == kSuccess || !std::filesystem::exists(outPath), "fragment of %d left",
                 result);
    if (result != kSuccess)
        return 0;

    const std::vector<std::uint8_t> written = readWholeFile(outPath);
    GridFileInfo reread{};
    int again = 99;
    ReadGridFileHeader(outPath.c_str(), outType, &reread, &again);
    // Every grid the run reports written reads back: values too wide for their ASCII columns
    // are refused (18), DEGREES or RADIANS windows are snapped from one origin per axis, and
    // angles that six decimals would put off their node lines are refused (20).
    FUZZ_REQUIRE(again == kSuccess, "new grid re-read gives %d", again);
    FUZZ_REQUIRE(hasTopLevelSubGrid(reread), "new grid without a top-level sub-grid");
    checkAcceptedHeader(reread, binaryOut, written.size());
    FUZZ_REQUIRE(reread.NUM_FILE == newGrid.NUM_FILE, "NUM_FILE %d, new grid record %d",
                 reread.NUM_FILE, newGrid.NUM_FILE);
    const std::vector<long> logged = loggedCounts(logPath);
    FUZZ_REQUIRE(static_cast<int>(logged.size()) == reread.NUM_FILE, "log lists %zu of %d",
                 logged.size(), reread.NUM_FILE);
    std::int64_t records = 0;
    for (int i = 0; i < reread.NUM_FILE; ++i) {
        FUZZ_REQUIRE(logged[i] == reread.pSubGrids[i].GS_COUNT, "sub-grid %d: log %ld, file %d", i,
                     logged[i], reread.pSubGrids[i].GS_COUNT);
        records += reread.pSubGrids[i].GS_COUNT;
    }
    if (binaryOut) {
        // Overview, one header per sub-grid, the records and the end record, nothing more.
        const std::uint64_t expected = 176 + 176 * reread.NUM_FILE + 16 * records + 16;
        FUZZ_REQUIRE(written.size() == expected, "binary new grid of %zu bytes, expected %llu",
                     written.size(), static_cast<unsigned long long>(expected));
    }
    FreeGridFileHeader(&reread);
    return 0;
}
