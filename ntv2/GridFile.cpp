#include "GridFile.h"
#include "GtgReader.h"

#include "AsciiHeader.h"
#include "BinaryHeader.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

GridEncoding encodingOf(const unsigned char* bytes, std::size_t count) {
    BinaryLayout layout;
    if (count >= std::size_t(kValueOffset + 4) && probeBinaryLayout(bytes, count, layout))
        return GridEncoding::Binary;
    std::string_view text(reinterpret_cast<const char*>(bytes), count);
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    for (char c : line)
        if (static_cast<unsigned char>(c) < ' ' && c != '\t')
            return GridEncoding::Unknown; // no text line
    std::string_view value;
    if (recordValue(line, kw::numOrec, value))
        return GridEncoding::Ascii;
    return GridEncoding::Unknown;
}

GridEncoding encodingOf(std::FILE* file) {
    unsigned char bytes[64] = {};
    if (!seekTo(file, 0))
        return GridEncoding::Unknown;
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    seekTo(file, 0);
    return encodingOf(bytes, got);
}

int readGridHeader(const std::string& path, const std::string& type, ParsedHeader& out) {
    if (isGtgType(type.c_str()))
        return readGtgHeader(path, out.overview, out.table);
    const bool binary = sameTextIgnoringCase(type, "gsb");
    if (!binary && !sameTextIgnoringCase(type, "asc"))
        return kInputTypeUnsupported;
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error))
        return kInputNotOpened; // missing, a folder, a device
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8File(path, "rb"));
    if (!file)
        return kInputNotOpened;
    out.ascii = !binary;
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
    std::snprintf(out.m_header.szFileType, sizeof out.m_header.szFileType, "%s",
                  isGtgType(type.c_str()) ? "tif" : type.c_str());
    out.m_tree = buildSubGridTree(out.m_table.data(), static_cast<int>(out.m_table.size()));
    out.m_obsolete = code == kObsoleteFormat;
    return code;
}
