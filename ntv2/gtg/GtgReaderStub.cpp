// The reader of a build without libtiff: every .tif is refused, and says why.
#include "GtgReader.h"

#include "ResultCodes.h"

struct CGtgReader::Impl {};

CGtgReader::CGtgReader() : m_impl(new Impl) {}
CGtgReader::~CGtgReader() = default;

int CGtgReader::Open(const std::string&) {
    return finishOpen();
}

int CGtgReader::OpenMemory(const unsigned char*, std::size_t) {
    return finishOpen();
}

int CGtgReader::finishOpen() {
    m_detail = "This build of the program reads no TIFF grids (it was built without libtiff).";
    return kInputTypeUnsupported;
}

int CGtgReader::ReadNodes(int, std::int64_t, std::int64_t, std::int64_t, float*) {
    return kBinaryShiftReadFailed;
}
