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
// unique_ptr skips its deleter for a null pointer, so fclose gets only a file that did open.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
} // namespace

GridEncoding encodingOf(const unsigned char* bytes, std::size_t count) {
    // "II*\0", "MM\0*", and BigTIFF's "II+\0", "MM\0+".
    if (count >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && (bytes[2] == 42 || bytes[2] == 43) &&
                        bytes[3] == 0) ||
                       (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 &&
                        (bytes[3] == 42 || bytes[3] == 43))))
        return GridEncoding::GeoTiff;
    BinaryLayout layout;
    // The probe needs the keyword and the four value bytes after it; a shorter buffer goes on to
    // the text test.
    if (count >= std::size_t(kValueOffset + 4) && probeBinaryLayout(bytes, count, layout))
        return GridEncoding::Binary;
    std::string_view text(reinterpret_cast<const char*>(bytes), count);
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    // With no line end in the buffer, find_first_of gives npos and substr takes all of it as the
    // line.
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    // The cast keeps bytes from 128 up from turning negative where char is signed, which would
    // make them count as control bytes.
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
    // A file shorter than the buffer is normal: only the bytes got are passed on.
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
    seekTo(file, 0);
    return encodingOf(bytes, got);
}

GridEncoding encodingOfType(const std::string& type) {
    if (sameTextIgnoringCase(type, "gsb"))
        return GridEncoding::Binary;
    if (sameTextIgnoringCase(type, "asc"))
        return GridEncoding::Ascii;
    return isGtgType(type.c_str()) ? GridEncoding::GeoTiff : GridEncoding::Unknown;
}

const char* fileTypeOf(GridEncoding encoding) {
    switch (encoding) {
    case GridEncoding::Binary:
        return "gsb";
    case GridEncoding::Ascii:
        return "asc";
    case GridEncoding::GeoTiff:
        return "tif";
    case GridEncoding::Unknown:
        break;
    }
    return "";
}

int readGridHeader(const std::string& path, const std::string& type, ParsedHeader& out) {
    forgetGtgHeaderFacts();
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error))
        return kInputNotOpened; // missing, a folder, a device
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8File(path, "rb"));
    if (!file)
        return kInputNotOpened;
    // The content decides, as PROJ and GDAL decide; a file that shows none is read by the
    // reader its name asks for, which says what is wrong with it.
    GridEncoding encoding = encodingOf(file.get());
    if (encoding == GridEncoding::Unknown)
        encoding = encodingOfType(type);
    out.encoding = encoding;
    out.ascii = encoding == GridEncoding::Ascii;
    switch (encoding) {
    case GridEncoding::Binary:
        return CBinaryHeader(file.get()).read(out);
    case GridEncoding::Ascii:
        return CAsciiHeader(file.get()).read(out);
    case GridEncoding::GeoTiff:
        file.reset();
        return readGtgHeader(path, out.overview, out.table);
    case GridEncoding::Unknown:
        break;
    }
    return kInputTypeUnsupported;
}

std::string heldFileType(const std::string& type, GridEncoding encoding) {
    // The caller's spelling ("GSB") stays when it names the encoding read.
    if (encodingOfType(type) == encoding && encoding != GridEncoding::GeoTiff)
        return type;
    return fileTypeOf(encoding);
}

int openGrid(const std::string& path, const std::string& type, CGridFile& out) {
    out = CGridFile{};
    // The >= leaves room for the terminating NUL; a longer path would be cut silently by snprintf
    // below.
    if (path.size() >= sizeof out.m_header.szFileName)
        return kFileNameTooLong;
    ParsedHeader parsed;
    const int code = readGridHeader(path, type, parsed);
    if (code > kSuccess)
        return code;
    out.m_table = std::move(parsed.table);
    copyOverview(out.m_header, parsed.overview);
    // Taken after the table has moved in. Moving a CGridFile hands over the vector's buffer, so
    // this pointer stays valid; a copy would still point into the source's table.
    out.m_header.pSubGrids = out.m_table.data();
    std::snprintf(out.m_header.szFileName, sizeof out.m_header.szFileName, "%s", path.c_str());
    std::snprintf(out.m_header.szFileType, sizeof out.m_header.szFileType, "%s",
                  heldFileType(type, parsed.encoding).c_str());
    out.m_tree = buildSubGridTree(out.m_table.data(), static_cast<int>(out.m_table.size()));
    out.m_obsolete = code == kObsoleteFormat;
    return code;
}
