// What a conversion keeps of its input beyond the header record: read from the input file
// itself, since the header reader folds DATUM_F into SYSTEM_F and stops before the END record.
#include "FilePosition.h"
#include "ExtractOptions.h"
#include "GridRecords.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ByteOrder.h"

namespace {
constexpr std::size_t kKeyword = 8;
constexpr std::size_t kSystemFRecord = 5; // of the overview's eleven, from 0
constexpr std::size_t kSystemTRecord = 6;
constexpr std::size_t kLongestLine = 128;

// The keyword as written, when it is one of the two spellings of the field: padded with
// blanks (a NUL-padded keyword is written blank-padded, as every keyword we write).
void keepKeyword(std::string written, const char* name, const char* alias, char* into) {
    written.resize(kKeyword, ' ');
    std::replace(written.begin(), written.end(), '\0', ' ');
    std::string bare = written;
    while (!bare.empty() && bare.back() == ' ')
        bare.pop_back();
    if (sameTextIgnoringCase(bare, name) || sameTextIgnoringCase(bare, alias))
        std::memcpy(into, written.c_str(), kNameSize);
}

// Where the END record begins: after the shift records that end last in the file.
std::int64_t endPosition(const GridFileInfo* parent, bool ascii) {
    std::int64_t end = -1;
    for (int i = 0; i < parent->NUM_FILE; ++i) {
        const SubGridInfo& g = parent->pSubGrids[i];
        const std::int64_t after =
            ascii ? g.posAsciiStart + static_cast<std::int64_t>(kAsciiShiftLine) * g.GS_COUNT
                  : g.lBinaryOffset + static_cast<std::int64_t>(kBinaryRecordSize) * g.GS_COUNT;
        end = std::max(end, after);
    }
    return end;
}

bool readBinary(std::FILE* in, const GridFileInfo* parent, KeptRecords& kept) {
    unsigned char overview[kBinaryHeaderSize];
    if (std::fread(overview, 1, sizeof overview, in) != sizeof overview)
        return false;
    auto keyword = [&](std::size_t record) {
        return std::string(reinterpret_cast<const char*>(overview) + record * kBinaryRecordSize,
                           kKeyword);
    };
    keepKeyword(keyword(kSystemFRecord), "SYSTEM_F", "DATUM_F", kept.systemF);
    keepKeyword(keyword(kSystemTRecord), "SYSTEM_T", "DATUM_T", kept.systemT);
    const std::int64_t at = endPosition(parent, false);
    unsigned char record[kBinaryRecordSize];
    if (at < 0 || !seekTo(in, at) || std::fread(record, 1, sizeof record, in) != sizeof record ||
        std::memcmp(record, "END", 3) != 0)
        return false;
    kept.endValue = getDouble(record + kKeyword, parent->byteOrder);
    return true;
}

bool readLine(std::FILE* in, std::string& line) {
    char buffer[kLongestLine];
    if (std::fgets(buffer, sizeof buffer, in) == nullptr)
        return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return true;
}

bool readAscii(std::FILE* in, const GridFileInfo* parent, KeptRecords& kept) {
    std::string line;
    for (std::size_t k = 0; k <= kSystemTRecord; ++k) {
        if (!readLine(in, line))
            return false;
        if (k == kSystemFRecord)
            keepKeyword(line.substr(0, kKeyword), "SYSTEM_F", "DATUM_F", kept.systemF);
        if (k == kSystemTRecord)
            keepKeyword(line.substr(0, kKeyword), "SYSTEM_T", "DATUM_T", kept.systemT);
    }
    const std::int64_t at = endPosition(parent, true);
    if (at < 0 || !seekTo(in, at) || !readLine(in, line) || line.compare(0, 3, "END") != 0)
        return false;
    const auto first = line.find_first_not_of(' ', 3);
    double read = 0.0;
    if (first == std::string::npos ||
        std::from_chars(line.data() + first, line.data() + line.size(), read).ec != std::errc())
        return false;
    kept.endValue = read;
    return true;
}
} // namespace

bool readKeptRecords(const GridFileInfo* parent, KeptRecords& kept) {
    kept = KeptRecords{};
    std::FILE* in = openUtf8File(parent->szFileName, "rb");
    if (in == nullptr)
        return false;
    const bool ascii = gridFileType(parent->szFileType) == kTypeAscii;
    KeptRecords read;
    const bool whole = ascii ? readAscii(in, parent, read) : readBinary(in, parent, read);
    std::fclose(in);
    // Keywords alone where the END record is not where it should be: its default stays.
    if (!whole)
        read.endValue = KeptRecords{}.endValue;
    kept = read;
    return whole;
}
