// Grids of many sub-grids whose count and shapes come from the fuzzer's bytes: flat tiles,
// chains, orphans, cycles, duplicate names and overlaps, up to 20,000 sub-grids, where a
// raw-byte input of 64 KB never gets. The release check must end with a bounded report (no
// more than its cap of one kind per sub-grid), the tree must place every sub-grid once, and a
// grid the check finds sound must be one the header reader takes. run.sh gives each input a
// time and memory budget of its own.
#include "FuzzSupport.h"
#include "Geodesy.h"
#include "GeneratedGrid.h"
#include "GridValidator.h"
#include "SubGridTree.h"

#include <map>
#include <utility>

namespace {
constexpr int kMaxSubGrids = 20000;

std::vector<GeneratedSubGrid> shapesFrom(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return {};
    const int count = 1 + static_cast<int>((data[0] | data[1] << 8 | (data[2] & 0x7f) << 16) % kMaxSubGrids);
    const std::uint8_t* pattern = data + 3;
    const std::size_t period = size - 3;
    std::vector<GeneratedSubGrid> grids(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The pattern repeats; the index stirs it so that long runs still vary.
        const unsigned b = period > 0 ? pattern[static_cast<std::size_t>(i) % period] : 0u;
        const unsigned c = period > 0 ? pattern[static_cast<std::size_t>(i * 7 + 1) % period] : 0u;
        GeneratedSubGrid& g = grids[static_cast<std::size_t>(i)];
        switch (b & 7) {
        case 3: g.parent = i > 0 ? i - 1 : -1; break;           // a chain
        case 4: g.parent = -2; break;                            // an orphan
        case 5: g.parent = static_cast<int>(c % static_cast<unsigned>(i + 1)); break; // earlier or itself
        case 6: g.parent = static_cast<int>((i + 1 + c) % static_cast<unsigned>(count)); break; // later: cycles
        case 7: g.nameOf = static_cast<int>(c % static_cast<unsigned>(i + 1)); break; // a duplicate name
        default: break;                                          // top level
        }
        switch ((b >> 3) & 3) {
        case 0: g.place = i; break;
        case 1: g.place = i > 0 ? grids[static_cast<std::size_t>(i - 1)].place : 0; break; // overlaps
        case 2: g.place = 0; break;
        default: g.place = static_cast<int>(c * 31u % 4096u); break;
        }
        g.rows = 2 + static_cast<int>((b >> 5) % 3);
        g.columns = 2 + static_cast<int>(c % 3);
    }
    return grids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<GeneratedSubGrid> shapes = shapesFrom(data, size);
    if (shapes.empty())
        return 0;
    static const std::string path = scratchPath("many.gsb");
    const std::string bytes = generatedGridBytes(shapes);
    writeWholeFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

    ValidationReport report;
    std::map<std::pair<int, std::string>, int> kinds;
    std::int64_t streamed = 0;
    report.onFinding = [&](const ValidationFinding& f) {
        ++streamed;
        const int n = ++kinds[{f.subGridIndex, f.field}];
        FUZZ_REQUIRE(n <= ValidationReport::kMaxRepeats + 1, "%d findings of %s for sub-grid %d", n,
                     f.field.c_str(), f.subGridIndex);
    };
    FUZZ_REQUIRE(validateGrid(path, report) == 0, "the check could not read its own file");
    FUZZ_REQUIRE(report.findings.empty(), "findings held although streamed");
    FUZZ_REQUIRE(report.subGrids.size() == shapes.size(), "%zu of %zu sub-grids read",
                 report.subGrids.size(), shapes.size());

    GridFileInfo info{};
    int result = 99;
    ReadGridFileHeader(path.c_str(), "gsb", &info, &result);
    if (result <= 0) {
        checkAcceptedHeader(info, true, bytes.size());
        const SubGridTree tree = buildSubGridTree(info.pSubGrids, info.NUM_FILE);
        FUZZ_REQUIRE(tree.order.size() == static_cast<std::size_t>(info.NUM_FILE),
                     "the tree places %zu of %d sub-grids", tree.order.size(), info.NUM_FILE);
        for (int i : tree.order)
            FUZZ_REQUIRE(tree.parent[i] < 0 || tree.depth[i] == tree.depth[tree.parent[i]] + 1,
                         "depth of sub-grid %d", i);
    }
    FreeGridFileHeader(&info);
    if (report.errors() == 0)
        FUZZ_REQUIRE(result <= 0, "sound, but the header reader refuses it with %d", result);
    return 0;
}
