// What the readers of both encodings share, strict and lenient: the keywords, the held form
// of the 8-character texts, the blank rule of ASCII lines, node counts, file positions, and
// the checks a header passes before anyone uses it.
#pragma once

#include "FilePosition.h"
#include "GridFileInfo.h"
#include "Layout.h"
#include "TextCompare.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

// A grid file's encoding.
enum class GridEncoding { Unknown, Binary, Ascii, GeoTiff };

// A layout reader's result: the overview fields and the sub-grid table in file order.
// Only the overview fields GS_TYPE .. NUM_FILE of `overview` are filled.
struct ParsedHeader {
    GridFileInfo overview{};
    std::vector<SubGridInfo> table;
    bool ascii = false; // the encoding read
    GridEncoding encoding = GridEncoding::Unknown;
};

// A header keyword without its padding blanks; some files name the datums DATUM_F / DATUM_T
// (CHENYX06a.gsb), which PROJ and GDAL read, so a record may carry an alias.
struct Keyword {
    std::string_view name;
    std::string_view alias = {};
};

namespace kw {
inline constexpr Keyword numOrec{"NUM_OREC"};
inline constexpr Keyword numSrec{"NUM_SREC"};
inline constexpr Keyword numFile{"NUM_FILE"};
inline constexpr Keyword gsType{"GS_TYPE"};
inline constexpr Keyword version{"VERSION"};
inline constexpr Keyword systemF{"SYSTEM_F", "DATUM_F"};
inline constexpr Keyword systemT{"SYSTEM_T", "DATUM_T"};
inline constexpr Keyword majorF{"MAJOR_F"};
inline constexpr Keyword minorF{"MINOR_F"};
inline constexpr Keyword majorT{"MAJOR_T"};
inline constexpr Keyword minorT{"MINOR_T"};
inline constexpr Keyword subName{"SUB_NAME"};
inline constexpr Keyword parent{"PARENT"};
inline constexpr Keyword created{"CREATED"};
inline constexpr Keyword updated{"UPDATED"};
inline constexpr Keyword sLat{"S_LAT"};
inline constexpr Keyword nLat{"N_LAT"};
inline constexpr Keyword eLong{"E_LONG"};
inline constexpr Keyword wLong{"W_LONG"};
inline constexpr Keyword latInc{"LAT_INC"};
inline constexpr Keyword longInc{"LONG_INC"};
inline constexpr Keyword gsCount{"GS_COUNT"};
inline constexpr Keyword end{"END"};
} // namespace kw

// True when text begins with the keyword (or its alias), letters in any case. Returns the
// length matched in *used.
bool startsWithKeyword(std::string_view text, const Keyword& keyword, std::size_t* used);

// The blanks of an ASCII line: between a keyword and its value, and around either.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
std::string_view trimmed(std::string_view text);

// The value after a keyword, trimmed, or false when the line is not that keyword's record. A
// keyword shorter than 8 characters must be followed by a blank ("S_LAT   162000.0"); an
// 8-character one may run straight into its value ("SUB_NAMEAU").
bool recordValue(std::string_view line, const Keyword& keyword, std::string_view& value);

// Nodes along one side of a sub-grid (angles in seconds, the header's unit in unitSeconds),
// or -1 when the span is not a whole number of intervals. The one count of the reader, the
// release check and the engine: a sub-grid read with another number of rows or columns than
// the check accepted would shift every row of its window.
std::int64_t nodesAlong(double span, double interval, double unitSeconds);

// A fixed 8-byte binary keyword: the name in any case, padded with blanks or NULs.
bool isBinaryKeyword(const unsigned char* bytes, const Keyword& keyword);

// Holds up to 8 bytes of a text value as 8 characters and a NUL terminator: the bytes as they
// are, blank-padded, with trailing NULs taken as padding too, so "NONE\0\0\0\0" compares
// equal to "NONE    " while "A\0B\0C\0D\0" keeps its inner bytes.
void holdText(char* field, const char* bytes, std::size_t count);

// True when a held text has no control characters (tabs and CRs included) other than a NUL
// inside it: written to the other encoding such a text would break its lines or fail to read
// back.
bool isPlainText(const char* field);

// True when a held text has a NUL inside it (before its last other byte).
bool hasInnerNul(const char* field);

// Copies the overview fields GS_TYPE .. NUM_FILE and the byte order; the reserved areas stay
// as they are.
void copyOverview(GridFileInfo& to, const GridFileInfo& from);

// Overview counts: 0, or 3 when NUM_OREC / NUM_SREC are not the eleven records every layout
// has or NUM_FILE is not between 1 and maxSubGrids (what the file's length can hold).
int checkOverview(const GridFileInfo& overview, std::int64_t maxSubGrids);

// Converts the six angles of a sub-grid to seconds and checks them against its GS_COUNT.
// gsType is the grid's held GS_TYPE. 0, or 4 when the header contains errors.
int finishSubGrid(SubGridInfo& grid, const char* gsType);

// The stream's length in bytes (64-bit), or -1 when it cannot tell.
std::int64_t fileLength(std::FILE* file);
// Reads exactly count bytes at offset.
bool readAt(std::FILE* file, std::int64_t offset, void* buffer, std::size_t count);
