// Feeds arbitrary bytes to the header reader as a grid file of type TESSEL_FUZZ_TYPE ("gsb" or
// "asc") and checks every header it accepts. The record is reused from one input to the next
// and the path handed in lies inside the record, as the dialog does at each Extract.
#include "FuzzSupport.h"
#include "Geodesy.h"
#include "ResultCodes.h"

#include <cstring>

#ifndef TESSEL_FUZZ_TYPE
#error "TESSEL_FUZZ_TYPE names the file type to read"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = scratchPath("grid." TESSEL_FUZZ_TYPE);
    static GridFileInfo info{};
    writeWholeFile(path, data, size);

    std::snprintf(info.szFileName, sizeof info.szFileName, "%s", path.c_str());
    std::snprintf(info.szFileType, sizeof info.szFileType, "%s", TESSEL_FUZZ_TYPE);
    int result = 99;
    ReadGridFileHeader(info.szFileName, info.szFileType, &info, &result);

    const bool binary = std::strcmp(TESSEL_FUZZ_TYPE, "gsb") == 0;
    FUZZ_REQUIRE(result == 0 || (binary && result == kObsoleteFormat) ||
                     (result >= kInputTypeUnsupported && result <= kGridHasErrors),
                 "result %d", result);
    if (result <= 0)
        checkAcceptedHeader(info, binary, size);
    return 0;
}
