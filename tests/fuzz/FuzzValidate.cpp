// Feeds arbitrary bytes to the release check as a grid file of type TESSEL_FUZZ_TYPE: it must
// end on every input with findings that name a sub-grid it read (or the file), and a grid it
// finds free of errors must be one the header reader takes.
#include "FuzzSupport.h"
#include "Geodesy.h"
#include "GridValidator.h"

#ifndef TESSEL_FUZZ_TYPE
#error "TESSEL_FUZZ_TYPE names the file type to check"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchPath("grid." TESSEL_FUZZ_TYPE);
    writeWholeFile(path, data, size);

    ValidationReport report;
    const int code = validateGrid(path, report);
    FUZZ_REQUIRE(code == 0, "code %d for a file that exists", code);
    for (const ValidationFinding& f : report.findings) {
        FUZZ_REQUIRE(!f.field.empty() && !f.message.empty(), "finding without field or text");
        FUZZ_REQUIRE(f.subGridIndex >= -1 &&
                         f.subGridIndex <= static_cast<int>(report.subGrids.size()),
                     "finding about sub-grid %d of %zu", f.subGridIndex, report.subGrids.size());
    }
    if (report.errors() == 0) {
        GridFileInfo info{};
        int result = 99;
        ReadGridFileHeader(path.c_str(), TESSEL_FUZZ_TYPE, &info, &result);
        FreeGridFileHeader(&info);
        FUZZ_REQUIRE(result <= 0, "sound, but the header reader refuses it with %d", result);
    }
    return 0;
}
