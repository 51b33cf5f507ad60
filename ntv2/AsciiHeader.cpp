// The strict reader of the ASCII layout (see Layout.h).
//
// Header lines are read leniently, as other NTv2 tools write them: keywords in any case,
// values after any run of blanks or tabs, trailing blanks, CR LF or LF. The shift lines are
// not: the engine reads them by position (record k at posAsciiStart + (k - 1) * 42), so the
// first and last shift line of every sub-grid must be 40 characters + CR LF and the next
// header or END must start right after the last one. An LF-only file is refused, not read.
#include "AsciiHeader.h"

#include "NumberParse.h"
#include "ResultCodes.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace {
constexpr int kMaxHeaderLine = 256;    // far beyond any header line; stops a binary file early
constexpr int kShortestHeaderLine = 6; // "S_LAT" and a line end: the least a record takes
constexpr std::int64_t kSmallestSubGrid = kSubGridRecords * kShortestHeaderLine + kAsciiShiftLine;
constexpr std::size_t kReadBlock = 64 * 1024; // a header's lines, not its shifts
} // namespace

CAsciiHeader::CAsciiHeader(std::FILE* file) : m_file(file), m_lines(file, kReadBlock) {}

int CAsciiHeader::read(ParsedHeader& out) {
    m_length = fileLength(m_file);
    if (m_length < 0 || !seekTo(m_file, 0))
        return kGridCorrupt;
    m_position = 0;
    std::array<char, kByteOrderMark.size()> mark{};
    if (readAt(m_file, 0, mark.data(), mark.size()) &&
        std::string_view(mark.data(), mark.size()) == kByteOrderMark)
        m_position = mark.size();
    if (!m_lines.seek(m_position))
        return kGridCorrupt;

    if (!readOverview(out.overview))
        return m_code;
    int code = checkOverview(out.overview, (m_length - m_position) / kSmallestSubGrid);
    if (code != kSuccess)
        return code;
    out.table.clear();
    // NUM_FILE is bounded by the file's bytes (checkOverview): room for it, allocated once.
    out.table.reserve(static_cast<std::size_t>(out.overview.NUM_FILE));
    for (int i = 0; i < out.overview.NUM_FILE; ++i) {
        SubGridInfo grid{};
        if (!readSubGrid(grid, out.overview.GS_TYPE, i + 1 == out.overview.NUM_FILE))
            return m_code;
        out.table.push_back(grid);
    }
    return kSuccess;
}

bool CAsciiHeader::readOverview(GridFileInfo& overview) {
    return integer(kw::numOrec, overview.NUM_OREC) && integer(kw::numSrec, overview.NUM_SREC) &&
           integer(kw::numFile, overview.NUM_FILE) && text(kw::gsType, overview.GS_TYPE) &&
           text(kw::version, overview.VERSION) && text(kw::systemF, overview.SYSTEM_F) &&
           text(kw::systemT, overview.SYSTEM_T) && real(kw::majorF, overview.MAJOR_F) &&
           real(kw::minorF, overview.MINOR_F) && real(kw::majorT, overview.MAJOR_T) &&
           real(kw::minorT, overview.MINOR_T);
}

bool CAsciiHeader::readSubGrid(SubGridInfo& grid, const char* gsType, bool last) {
    bool ok = text(kw::subName, grid.SUB_NAME) && text(kw::parent, grid.PARENT) &&
              text(kw::created, grid.CREATED) && text(kw::updated, grid.UPDATED) &&
              real(kw::sLat, grid.S_LAT) && real(kw::nLat, grid.N_LAT) &&
              real(kw::eLong, grid.E_LONG) && real(kw::wLong, grid.W_LONG) &&
              real(kw::latInc, grid.LAT_INC) && real(kw::longInc, grid.LONG_INC) &&
              integer(kw::gsCount, grid.GS_COUNT);
    if (!ok)
        return false;
    int code = finishSubGrid(grid, gsType);
    if (code != kSuccess)
        return fail(code);
    grid.lBinaryOffset = 0;
    grid.posAsciiStart = m_position;
    return checkShiftLines(grid, last);
}

bool CAsciiHeader::checkShiftLines(const SubGridInfo& grid, bool last) {
    const std::int64_t records = std::int64_t(grid.GS_COUNT) * std::int64_t(kAsciiShiftLine);
    if (m_length - grid.posAsciiStart < records)
        return fail(kGridCorrupt); // cut short inside this sub-grid's shift lines
    const std::int64_t next = grid.posAsciiStart + records;
    if (!isShiftLine(grid.posAsciiStart) || !isShiftLine(next - std::int64_t(kAsciiShiftLine)))
        return fail(kGridHasErrors);
    // Where the records end, the next sub-grid or the end line must begin.
    if (!m_lines.seek(next))
        return fail(kGridCorrupt);
    m_position = next;
    if (!readLine())
        return fail(kGridCorrupt); // the END line is missing
    std::string_view rest;
    if (!recordValue(m_line, last ? kw::end : kw::subName, rest))
        return fail(kGridHasErrors);
    m_position = next;
    return m_lines.seek(next) || fail(kGridCorrupt);
}

bool CAsciiHeader::isShiftLine(std::int64_t offset) {
    if (!m_lines.seek(offset))
        return false;
    const char* line = m_lines.peekFixed(kAsciiShiftLine);
    return line != nullptr && std::memchr(line, '\n', kAsciiShiftText) == nullptr &&
           std::memchr(line, '\r', kAsciiShiftText) == nullptr;
}

bool CAsciiHeader::readLine() {
    Line line;
    // A CR before the LF counts: the line is what precedes the LF.
    if (!m_lines.next(line) || line.tooLong ||
        line.text.size() + (line.end == LineEnd::CrLf ? 1 : 0) > kMaxHeaderLine)
        return false;
    // Control bytes: not a text file (a binary grid named .asc).
    for (char c : line.text)
        if (static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\r')
            return false;
    m_line.assign(line.text);
    m_position = m_lines.position();
    return true;
}

bool CAsciiHeader::value(const Keyword& keyword, std::string_view& text) {
    if (!readLine() || !recordValue(m_line, keyword, text))
        return fail(kGridCorrupt);
    return true;
}

bool CAsciiHeader::text(const Keyword& keyword, char* field) {
    std::string_view found;
    if (!value(keyword, found))
        return false;
    if (found.size() > kTextSize)
        return fail(kGridHasErrors); // cannot be held in 8 characters
    holdText(field, found.data(), found.size());
    // A tab or a lone CR inside the value: copied to a binary grid it would not read back.
    return isPlainText(field) || fail(kGridCorrupt);
}

bool CAsciiHeader::integer(const Keyword& keyword, std::int32_t& number) {
    std::string_view found;
    if (!value(keyword, found))
        return false;
    long long wide = 0;
    if (!parseNumber(found, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        return fail(kGridHasErrors);
    number = static_cast<std::int32_t>(wide);
    return true;
}

bool CAsciiHeader::real(const Keyword& keyword, double& number) {
    std::string_view found;
    if (!value(keyword, found))
        return false;
    return parseNumber(found, number) || fail(kGridHasErrors);
}

bool CAsciiHeader::fail(int code) {
    if (m_code == 0)
        m_code = code;
    return false;
}
