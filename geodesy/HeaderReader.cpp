// ReadGridFileHeader, the C-shaped call over ntv2's readGridHeader: hands the table to the
// record. The tables live here, one per record address, so a caller never frees one and a
// re-read into the same record replaces (and frees) the table it had.
#include "Geodesy.h"
#include "Utf8Path.h"

#include "GridFile.h"
#include "GtgWriter.h"
#include "ResultCodes.h"
#include "TextCompare.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {
struct TableRegistry {
    std::mutex lock;
    std::map<const GridFileInfo*, std::vector<SubGridInfo>> tables;
};

// Never destroyed: a global's destructor may still free a record while the program ends.
TableRegistry& registry() {
    static TableRegistry* instance = new TableRegistry;
    return *instance;
}

// A failed read leaves no table behind: pSubGrids is null and NUM_FILE 0, so nothing can
// walk a table that is gone.
void dropTable(GridFileInfo* info) {
    TableRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.tables.erase(info);
    info->pSubGrids = nullptr;
    info->NUM_FILE = 0;
}
} // namespace

void ReadGridFileHeader(const char* path, const char* type, GridFileInfo* info, int* result) {
    int ignored = 0;
    int& code = result ? *result : ignored;
    if (!info) {
        code = kInputNotOpened;
        return;
    }
    // Both may point into the record itself, which is rewritten below.
    const std::string pathCopy = path ? path : "";
    const std::string typeCopy = type ? type : "";

    if (pathCopy.size() >= sizeof info->szFileName) {
        dropTable(info);
        code = kFileNameTooLong;
        return;
    }
    ParsedHeader parsed;
    code = readGridHeader(pathCopy, typeCopy, parsed);
    if (code > kSuccess) {
        dropTable(info);
        return;
    }

    TableRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<SubGridInfo>& table = r.tables[info];
    table = std::move(parsed.table);
    copyOverview(*info, parsed.overview);
    info->pSubGrids = table.data();
    std::snprintf(info->szFileName, sizeof info->szFileName, "%s", pathCopy.c_str());
    // The encoding read, which the content decided: every later use of the record follows it.
    std::snprintf(info->szFileType, sizeof info->szFileType, "%s",
                  heldFileType(typeCopy, parsed.encoding).c_str());
}

void FreeGridFileHeader(GridFileInfo* info) {
    if (info)
        dropTable(info);
}
