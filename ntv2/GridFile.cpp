#include "GridFile.h"

#include "AsciiHeader.h"
#include "BinaryHeader.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

int readGridHeader(const std::string& path, const std::string& type, ParsedHeader& out) {
    const bool binary = sameTextIgnoringCase(type, "gsb");
    if (!binary && !sameTextIgnoringCase(type, "asc"))
        return kInputTypeUnsupported;
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error))
        return kInputNotOpened; // missing, a folder, a device
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8File(path, "rb"));
    if (!file)
        return kInputNotOpened;
    if (binary)
        return CBinaryHeader(file.get()).read(out);
    return CAsciiHeader(file.get()).read(out);
}

int openGrid(const std::string& path, const std::string& type, CGridFile& out) {
    out = CGridFile{};
    if (path.size() >= sizeof out.m_header.szFileName)
        return kFileNameTooLong;
    ParsedHeader parsed;
    const int code = readGridHeader(path, type, parsed);
    if (code > kSuccess)
        return code;
    out.m_table = std::move(parsed.table);
    copyOverview(out.m_header, parsed.overview);
    out.m_header.pSubGrids = out.m_table.data();
    std::snprintf(out.m_header.szFileName, sizeof out.m_header.szFileName, "%s", path.c_str());
    std::snprintf(out.m_header.szFileType, sizeof out.m_header.szFileType, "%s", type.c_str());
    out.m_tree = buildSubGridTree(out.m_table.data(), static_cast<int>(out.m_table.size()));
    out.m_obsolete = code == kObsoleteFormat;
    return code;
}
