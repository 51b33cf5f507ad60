/*
 * Reads a GTG file's header and sub-grid table through a short-lived CGtgReader, keeping its
 * detail and warnings per thread until the next read.
 */
#include "GtgReader.h"

#include "ResultCodes.h"

namespace {
thread_local std::string lastDetail;
thread_local std::vector<std::string> lastWarnings;
} // namespace

int readGtgHeader(const std::string& path, GridFileInfo& overview, std::vector<SubGridInfo>& table) {
    CGtgReader reader;
    const int code = reader.Open(path);
    // Copied before the code is checked, so a failed open leaves its reason too.
    lastDetail = reader.Detail();
    lastWarnings = reader.Warnings();
    if (code != kSuccess)
        return code;
    const GridFileInfo& h = reader.Header();
    overview = h;
    // It points into the reader's own table, which goes when this function returns.
    overview.pSubGrids = nullptr;
    table.assign(h.pSubGrids, h.pSubGrids + h.NUM_FILE);
    return kSuccess;
}

void forgetGtgHeaderFacts() {
    lastDetail.clear();
    lastWarnings.clear();
}

const std::string& lastGtgHeaderDetail() {
    return lastDetail;
}

const std::vector<std::string>& lastGtgHeaderWarnings() {
    return lastWarnings;
}
