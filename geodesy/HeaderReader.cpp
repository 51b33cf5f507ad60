// ReadGridFileHeader: picks the layout reader by the file type, then hands the table to the
// record. The tables live here, one per record address, so a caller never frees one and a
// re-read into the same record replaces (and frees) the table it had.
#include "Geodesy.h"
#include "Utf8Path.h"
#include "GtgReader.h"

#include "AsciiHeader.h"
#include "BinaryHeader.h"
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
constexpr std::string_view kBinaryType = "gsb";
constexpr std::string_view kAsciiType = "asc";

struct TableRegistry {
    std::mutex lock;
    std::map<const GridFileInfo*, std::vector<SubGridInfo>> tables;
};

// Never destroyed: a global's destructor may still free a record while the program ends.
TableRegistry& registry() {
    static TableRegistry* instance = new TableRegistry;
    return *instance;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int readLayout(const std::string& path, bool binary, ParsedHeader& parsed) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error))
        return kInputNotOpened; // missing, a folder, a device
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8File(path, "rb"));
    if (!file)
        return kInputNotOpened;
    if (binary)
        return CBinaryHeader(file.get()).read(parsed);
    return CAsciiHeader(file.get()).read(parsed);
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

    const bool binary = sameTextIgnoringCase(typeCopy, kBinaryType);
    const bool gtg = isGtgType(typeCopy.c_str());
    if (!binary && !gtg && !sameTextIgnoringCase(typeCopy, kAsciiType)) {
        dropTable(info);
        code = kInputTypeUnsupported;
        return;
    }
    if (pathCopy.size() >= sizeof info->szFileName) {
        dropTable(info);
        code = kFileNameTooLong;
        return;
    }
    ParsedHeader parsed;
    code = gtg ? readGtgHeader(pathCopy, parsed.overview, parsed.table)
               : readLayout(pathCopy, binary, parsed);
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
    std::snprintf(info->szFileType, sizeof info->szFileType, "%s", gtg ? "tif" : typeCopy.c_str());
}

void FreeGridFileHeader(GridFileInfo* info) {
    if (info)
        dropTable(info);
}
