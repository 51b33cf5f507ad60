/*
 * Gives the fuzz targets real files to feed to the code they test, and one strict check of an
 * accepted header. The first path asked for creates the folder and registers its removal; later
 * calls only append a name, so the same name is the same file, overwritten by each input. A failed
 * check ends the process, but reading a file that cannot be opened just yields no bytes.
 */
#include "FuzzSupport.h"

#include "GridGeometry.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
constexpr std::uint64_t kBinaryRecordSize = 16;
constexpr std::uint64_t kAsciiRecordSize = 42; // 40 characters, CR, LF

std::string& scratchFolder() {
    static std::string folder;
    return folder;
}

void removeScratch() {
    std::error_code ignored;
    // The error_code overload does not throw on a file system error; an exception leaving an exit
    // handler would terminate the process.
    std::filesystem::remove_all(scratchFolder(), ignored);
}

bool terminated(const char* text) {
    return std::memchr(text, '\0', kNameSize) != nullptr;
}
} // namespace

std::string scratchPath(const std::string& name) {
    std::string& folder = scratchFolder();
    if (folder.empty()) {
        // In memory where the system offers it: every input is written and read as a file.
        char memory[] = "/dev/shm/tessel-fuzz-XXXXXX";
        char disk[] = "/tmp/tessel-fuzz-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so the templates are arrays, not literals.
        const char* made = mkdtemp(memory);
        if (made == nullptr)
            made = mkdtemp(disk);
        FUZZ_REQUIRE(made != nullptr, "no scratch folder");
        folder = made;
        // Registered after the static string is built, so at exit the handler runs before that
        // string is destroyed.
        std::atexit(removeScratch);
    }
    return folder + "/" + name;
}

void writeWholeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_REQUIRE(f != nullptr, "cannot write %s", path.c_str());
    FUZZ_REQUIRE(size == 0 || std::fwrite(data, 1, size, f) == size, "short write");
    // Buffered bytes may reach the file only here, so a full disk can first show up at close.
    FUZZ_REQUIRE(std::fclose(f) == 0, "close failed");
}

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    unsigned char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

void checkAcceptedHeader(const GridFileInfo& info, bool binary, std::uint64_t fileSize) {
    FUZZ_REQUIRE(info.NUM_FILE > 0, "NUM_FILE %d", info.NUM_FILE);
    FUZZ_REQUIRE(info.pSubGrids != nullptr, "no sub-grid table");
    for (const char* text : {info.GS_TYPE, info.VERSION, info.SYSTEM_F, info.SYSTEM_T})
        FUZZ_REQUIRE(terminated(text), "overview text without NUL");
    const std::uint64_t recordSize = binary ? kBinaryRecordSize : kAsciiRecordSize;
    for (int i = 0; i < info.NUM_FILE; ++i) {
        const SubGridInfo& g = info.pSubGrids[i];
        for (const char* text : {g.SUB_NAME, g.PARENT, g.CREATED, g.UPDATED})
            FUZZ_REQUIRE(terminated(text), "sub-grid %d: text without NUL", i);
        // Comparisons with NaN are false, so a NaN interval or limit stops the run too.
        FUZZ_REQUIRE(g.LAT_INC > 0 && g.LONG_INC > 0, "sub-grid %d: intervals %g %g", i, g.LAT_INC,
                     g.LONG_INC);
        FUZZ_REQUIRE(g.S_LAT < g.N_LAT, "sub-grid %d: S_LAT %g N_LAT %g", i, g.S_LAT, g.N_LAT);
        FUZZ_REQUIRE(g.E_LONG < g.W_LONG, "sub-grid %d: E_LONG %g W_LONG %g", i, g.E_LONG,
                     g.W_LONG);
        // Counted as the engine counts them when it copies the sub-grid.
        const double unit = secondsPerAngleUnit(info.GS_TYPE);
        const double rows = static_cast<double>(rowSteps(g, unit) + 1);
        const double cols = static_cast<double>(columnSteps(g, unit) + 1);
        // Steps lie between nodes, hence the + 1: 3 row steps and 4 column steps give 4 x 5 = 20.
        // Multiplying as doubles avoids integer overflow.
        FUZZ_REQUIRE(rows * cols == static_cast<double>(g.GS_COUNT),
                     "sub-grid %d: GS_COUNT %d for %g rows x %g columns", i, g.GS_COUNT, rows,
                     cols);
        const std::int64_t start = binary ? g.lBinaryOffset : g.posAsciiStart;
        // The sign is tested before the cast, which would turn a negative offset into a huge one.
        // Four binary records from byte 352 need 352 + 4 * 16 = 416 bytes.
        FUZZ_REQUIRE(start > 0 && static_cast<std::uint64_t>(start) +
                                          static_cast<std::uint64_t>(g.GS_COUNT) * recordSize <=
                                      fileSize,
                     "sub-grid %d: records at %lld (%d of them) outside a file of %llu bytes", i,
                     static_cast<long long>(start), g.GS_COUNT,
                     static_cast<unsigned long long>(fileSize));
    }
}
