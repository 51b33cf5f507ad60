// validateGrid: opens the file, picks the walk for its encoding, and checks at the end that
// a grid found sound is also one the header reader takes, so the two can never disagree
// without a finding saying so.
#include "GridValidator.h"
#include "Utf8Path.h"

#include "GridFile.h"
#include "GridWalk.h"
#include "GtgWriter.h"
#include "HeaderFields.h"
#include "ResultCodes.h"
#include "TextCompare.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace {
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The extension without its point, as the header reader's callers take it.
std::string extensionOf(const std::string& path) {
    auto at = path.rfind('.');
    return at == std::string::npos ? std::string() : path.substr(at + 1);
}

// What the first bytes show: a binary grid's NUM_OREC is followed by its int32 (bytes below
// a blank), an ASCII one's by blanks and digits.
bool looksBinary(std::FILE* file) {
    unsigned char bytes[kKeywordSize + 1] = {};
    if (!readAt(file, 0, bytes, sizeof bytes))
        return false;
    return isBinaryKeyword(bytes, kw::numOrec) && bytes[kKeywordSize] < ' ';
}

// The header reader's view of a grid the walk found sound.
void crossCheck(const std::string& path, const std::string& type, ValidationReport& report) {
    ParsedHeader parsed;
    const int code = readGridHeader(path, type, parsed);
    if (code > 0) {
        const char* message = resultMessage(code);
        std::string text = message != nullptr ? message : "";
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        addFinding(report, FindingSeverity::Error, -1, "header",
                   formatText("this tool's header reader refuses the grid with code %d: ", code) +
                       text);
    }
}
} // namespace

int validateGrid(const std::string& path, ValidationReport& report, bool nameless) {
    {
        auto sink = std::move(report.onFinding);
        report = ValidationReport{};
        report.onFinding = std::move(sink);
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error))
        return kInputNotOpened;
    std::unique_ptr<std::FILE, FileCloser> file(openUtf8File(path, "rb"));
    if (!file)
        return kInputNotOpened;
    // The walks read in blocks of their own.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    const std::int64_t length = fileLength(file.get());
    if (length < 0 || !seekTo(file.get(), 0))
        return kInputNotOpened;

    // The content decides, as PROJ, GDAL and the header reader decide; an unusual name only
    // draws a warning.
    const std::string type = extensionOf(path);
    const GridEncoding named = encodingOfType(type);
    const GridEncoding shown = encodingOf(file.get());
    GridEncoding read = shown != GridEncoding::Unknown ? shown : named;
    if (read == GridEncoding::Unknown)
        read = looksBinary(file.get()) ? GridEncoding::Binary : GridEncoding::Ascii;
    const char* readText = read == GridEncoding::Binary ? "binary"
                           : read == GridEncoding::Ascii ? "ASCII"
                                                         : "GeoTIFF";
    // A stream's copy (nameless) has no name that could say otherwise.
    if (!nameless && named == GridEncoding::Unknown) {
        addFinding(report, FindingSeverity::Warning, -1, "file type",
                   std::string("the file's extension is neither gsb, asc nor tif; its content is read as ") +
                       readText);
    } else if (!nameless && shown != GridEncoding::Unknown && named != shown) {
        addFinding(report, FindingSeverity::Warning, -1, "file type",
                   std::string("the file is named .") + type + " but its content is " + readText +
                       ", and is read so");
    }
    if (read == GridEncoding::GeoTiff) {
        file.reset();
        walkGtgGrid(path, report);
        report.finishRepeats();
        return kSuccess;
    }
    const bool binary = read == GridEncoding::Binary;
    if (!seekTo(file.get(), 0))
        return kInputNotOpened;

    if (binary)
        walkBinaryGrid(file.get(), length, report);
    else
        walkAsciiGrid(file.get(), length, report);
    if (report.errors() == 0)
        crossCheck(path, binary ? "gsb" : "asc", report);
    report.finishRepeats();
    return kSuccess;
}
