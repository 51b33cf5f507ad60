// fuzz-seeds CORPUS_ROOT: writes the seed corpus of every fuzz target from our own fixture
// grids, one folder per target, so that no input comes from outside the project.
//   fuzz_header_binary    the fixtures as binary grids
//   fuzz_header_obsolete  the same in the obsolete Australian layout
//   fuzz_header_ascii     the fixtures as ASCII grids
//   fuzz_extraction       a control block (see FuzzExtraction.cpp) and a fixture grid
//   fuzz_gtg_reader       the binary fixtures written as .tif by the GTG writer
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GtgWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

struct Seed {
    std::string name;
    FixtureKind kind;
    FixtureOptions options;
};

std::vector<Seed> seeds() {
    std::vector<Seed> list;
    list.push_back({"nested", FixtureKind::Nested, {}});
    for (const char* unit : {"MINUTES", "DEGREES", "RADIANS"}) {
        FixtureOptions o;
        o.gsType = unit;
        list.push_back({std::string("nested-") + unit, FixtureKind::Nested, o});
    }
    FixtureOptions wide;
    wide.wideValues = true;
    list.push_back({"nested-wide", FixtureKind::Nested, wide});
    FixtureOptions small;
    small.nodes = 30;
    list.push_back({"small", FixtureKind::Large, small});
    return list;
}

void appendUint16(std::string& s, double fraction) {
    // Inverse of FuzzExtraction's fraction(): -0.25 .. 1.25 over 0 .. 65535.
    auto v = static_cast<std::uint16_t>((fraction + 0.25) / 1.5 * 65535.0 + 0.5);
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}

// Control blocks for one input encoding: whole grid, an inner window, limits outside, and
// raw limits around the grid's first sub-grid, each into both output encodings.
std::vector<std::string> controlBlocks(bool binaryIn, const SubGridInfo& first) {
    std::vector<std::string> blocks;
    const double windows[][4] = {{0, 1, 0, 1}, {0.3, 0.6, 0.25, 0.7}, {1.1, 1.2, 0, 1}};
    for (int binaryOut = 0; binaryOut < 2; ++binaryOut) {
        const auto flags = static_cast<char>((binaryIn ? 1 : 0) | (binaryOut ? 2 : 0));
        for (const auto& w : windows) {
            std::string b(1, flags);
            for (double f : w)
                appendUint16(b, f);
            b.resize(33, '\0');
            blocks.push_back(b);
        }
        std::string raw(1, static_cast<char>(flags | 4));
        for (double d : {first.E_LONG / 3600.0 + 0.1, first.W_LONG / 3600.0 - 0.1,
                         first.S_LAT / 3600.0 + 0.1, first.N_LAT / 3600.0 - 0.1}) {
            char bytes[8];
            std::memcpy(bytes, &d, sizeof bytes);
            raw.append(bytes, sizeof bytes);
        }
        blocks.push_back(raw);
    }
    return blocks;
}
// The little-endian shift records of a binary fixture, as the GTG writer takes them.
class CFixtureRecords : public CGtgShiftSource {
public:
    CFixtureRecords(const std::string& bytes, const GridFileInfo& grid) : m_bytes(bytes), m_grid(grid) {}
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        const SubGridInfo& g = m_grid.pSubGrids[subGrid];
        const std::int64_t columns =
            static_cast<std::int64_t>((g.W_LONG - g.E_LONG) / g.LONG_INC + 0.5) + 1;
        const std::int64_t at = g.lBinaryOffset + (row * columns + column) * 16;
        if (at < 0 || at + count * 16 > static_cast<std::int64_t>(m_bytes.size()))
            return 8;
        std::memcpy(values, m_bytes.data() + at, static_cast<std::size_t>(count) * 16);
        return 0;
    }

private:
    const std::string& m_bytes;
    const GridFileInfo& m_grid;
};

bool putGtg(const fs::path& gsb, const std::string& bytes, const fs::path& to) {
    GridFileInfo info{};
    int code = 0;
    ReadGridFileHeader(gsb.string().c_str(), "gsb", &info, &code);
    bool ok = code == 0;
    if (ok) {
        std::FILE* out = std::fopen(to.string().c_str(), "wb");
        CFixtureRecords records(bytes, info);
        GtgWriteOptions options;
        options.dateTime = "2024:01:01 00:00:00";
        ok = out != nullptr && writeGtg(out, info, records, options) == 0;
        if (out != nullptr)
            ok = std::fclose(out) == 0 && ok;
    }
    FreeGridFileHeader(&info);
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds CORPUS_ROOT\n");
        return 64;
    }
    const fs::path root = argv[1];
    const fs::path scratch = root / "fixtures";
    for (const char* target :
         {"fuzz_header_binary", "fuzz_header_obsolete", "fuzz_header_ascii", "fuzz_extraction",
          "fuzz_validate_binary", "fuzz_validate_ascii", "fuzz_gtg_reader"})
        fs::create_directories(root / target);
    fs::create_directories(scratch);

    int written = 0;
    for (const Seed& seed : seeds()) {
        for (const char* ext : {"gsb", "asc"}) {
            const bool binary = std::strcmp(ext, "gsb") == 0;
            const fs::path file = scratch / (seed.name + "." + ext);
            FixtureGrid record;
            if (writeFixtureGrid(file.string(), seed.kind, seed.options, &record) != 0) {
                std::fprintf(stderr, "fuzz-seeds: cannot write %s\n", file.c_str());
                return 1;
            }
            const std::string bytes = bytesOf(file);
            bool ok = put(root / (binary ? "fuzz_header_binary" : "fuzz_header_ascii") /
                              (seed.name + "-seed"),
                          bytes);
            // The release check starts from the same sound grids.
            ok = put(root / (binary ? "fuzz_validate_binary" : "fuzz_validate_ascii") /
                         (seed.name + "-seed"),
                     bytes) &&
                 ok;
            if (binary)
                ok = putGtg(file, bytes, root / "fuzz_gtg_reader" / (seed.name + "-seed")) && ok;
            if (binary) {
                const fs::path old = root / "fuzz_header_obsolete" / (seed.name + "-seed");
                ok = put(old, obsoleteLayoutOf(bytes)) && ok;
                // Seeds the reader does not take for the obsolete layout would fuzz nothing.
                GridFileInfo info{};
                int code = 0;
                ReadGridFileHeader(old.c_str(), "gsb", &info, &code);
                FreeGridFileHeader(&info);
                if (code != -2) {
                    std::fprintf(stderr, "fuzz-seeds: %s reads as %d, not -2\n", old.c_str(), code);
                    return 1;
                }
            }
            int n = 0;
            for (const std::string& block : controlBlocks(binary, record.table[0]))
                ok = put(root / "fuzz_extraction" /
                             (seed.name + "-" + ext + "-" + std::to_string(n++) + "-seed"),
                         block + bytes) &&
                     ok;
            if (!ok) {
                std::fprintf(stderr, "fuzz-seeds: cannot write into %s\n", root.c_str());
                return 1;
            }
            written += 2 + (binary ? 1 : 0) + n;
        }
    }
    fs::remove_all(scratch);
    std::printf("fuzz-seeds: %d seeds in %s\n", written, root.c_str());
    return 0;
}
