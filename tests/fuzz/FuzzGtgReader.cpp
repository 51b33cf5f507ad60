// Feeds arbitrary bytes to the GTG reader as a .tif in memory (libtiff over a memory stream)
// and reads some nodes of every sub-grid it accepts: a refusal must carry its reason, a read
// must stay inside what the header promised, and nothing may crash, hang or exhaust memory.
#include "FuzzSupport.h"
#include "GridGeometry.h"
#include "GtgReader.h"
#include "ResultCodes.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CGtgReader reader;
    const int code = reader.OpenMemory(data, size);
    FUZZ_REQUIRE(code == kSuccess || code == kGridCorrupt || code == kInputTypeUnsupported,
                 "code %d", code);
    if (code != kSuccess) {
        FUZZ_REQUIRE(!reader.Detail().empty(), "a refusal without a reason");
        return 0;
    }
    const GridFileInfo& h = reader.Header();
    FUZZ_REQUIRE(h.NUM_FILE > 0 && h.pSubGrids != nullptr, "no sub-grid, %d", h.NUM_FILE);
    const double unit = secondsPerAngleUnit(h.GS_TYPE);
    std::vector<float> values(4 * 64);
    for (int i = 0; i < h.NUM_FILE; ++i) {
        const SubGridInfo& g = h.pSubGrids[i];
        const std::int64_t columns = columnSteps(g, unit) + 1, rows = rowSteps(g, unit) + 1;
        if (columns <= 0 || rows <= 0)
            continue; // counted from angles the validator reports; not read here
        // The first and last rows' ends: every block row and column that a small grid has.
        for (std::int64_t row : {std::int64_t{0}, rows - 1}) {
            const std::int64_t n = std::min<std::int64_t>(64, columns);
            for (std::int64_t column : {std::int64_t{0}, columns - n}) {
                const int read = reader.ReadNodes(i, row, column, n, values.data());
                FUZZ_REQUIRE(read == kSuccess || read == kBinaryShiftReadFailed, "read %d", read);
            }
        }
    }
    return 0;
}
