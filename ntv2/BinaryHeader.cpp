// The strict reader of the binary layouts (see Layout.h): the first fault refuses the grid.
#include "BinaryHeader.h"

#include "RecordCursor.h"

#include "ByteOrder.h"
#include "ResultCodes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// The strict use of the shared cursor: each keyword checked before its value is taken.
class CStrictRecords {
public:
    CStrictRecords(const unsigned char* bytes, const BinaryLayout& layout) : m_cursor(bytes, layout) {}

    bool integer(const Keyword& keyword, std::int32_t& value) {
        const unsigned char* record = take(keyword, true);
        if (record != nullptr)
            value = m_cursor.integer(record);
        return record != nullptr;
    }
    // A text with control bytes (other than the NUL padding) is not a header text.
    bool text(const Keyword& keyword, char* field) {
        const unsigned char* record = take(keyword, false);
        if (record == nullptr)
            return false;
        CRecordCursor::text(record, field);
        return isPlainText(field);
    }
    bool real(const Keyword& keyword, double& value) {
        const unsigned char* record = take(keyword, false);
        if (record != nullptr)
            value = m_cursor.real(record);
        return record != nullptr;
    }

private:
    const unsigned char* take(const Keyword& keyword, bool integer) {
        const unsigned char* record = m_cursor.next(integer);
        return isBinaryKeyword(record, keyword) ? record : nullptr;
    }
    CRecordCursor m_cursor;
};
} // namespace

int CBinaryHeader::read(ParsedHeader& out) {
    m_length = fileLength(m_file);
    std::array<unsigned char, kProbeSize> probe{};
    if (m_length < kProbeSize || !readAt(m_file, 0, probe.data(), probe.size()))
        return kGridCorrupt;
    BinaryLayout layout;
    if (!probeBinaryLayout(probe.data(), probe.size(), layout))
        return kGridCorrupt;
    const bool obsolete = layout.obsolete;
    if (obsolete && layout.order == ByteOrder::Big)
        return kInputTypeUnsupported;
    m_layout = layout;

    int code = readOverview(out.overview);
    if (code != kSuccess)
        return code;
    const std::int64_t smallestSubGrid = subGridHeaderSize(m_layout.integerRecord) + kShiftRecordSize;
    code = checkOverview(out.overview, (m_length - m_position) / smallestSubGrid);
    if (code != kSuccess)
        return code;

    // Grown one checked entry at a time, into room for NUM_FILE entries: checkOverview has
    // bounded that count by the bytes the file holds, so a hostile count allocates no more
    // than the file's own size would.
    out.table.clear();
    out.table.reserve(static_cast<std::size_t>(out.overview.NUM_FILE));
    for (int i = 0; i < out.overview.NUM_FILE; ++i) {
        SubGridInfo grid{};
        code = readSubGrid(grid, out.overview.GS_TYPE);
        if (code != kSuccess)
            return code;
        out.table.push_back(grid);
    }
    // A missing end record is tolerated, and so is one of zero bytes, as PROJ and GDAL take
    // it; anything else after the last sub-grid means NUM_FILE does not count every sub-grid.
    unsigned char tail[kShiftRecordSize] = {};
    const std::int64_t left = m_length - m_position;
    if (left >= kKeywordSize) {
        const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, sizeof tail));
        if (!readAt(m_file, m_position, tail, size))
            return kGridCorrupt;
        const bool zeros = left == static_cast<std::int64_t>(sizeof tail) &&
                           std::all_of(tail, tail + sizeof tail, [](unsigned char b) { return b == 0; });
        if (!zeros && !isBinaryKeyword(tail, kw::end))
            return kGridCorrupt;
    }
    return obsolete ? kObsoleteFormat : kSuccess;
}

int CBinaryHeader::readOverview(GridFileInfo& overview) {
    std::array<unsigned char, kMaxHeaderBlock> block{};
    const int size = overviewSize(m_layout.integerRecord);
    if (m_length < size || !readAt(m_file, 0, block.data(), size))
        return kGridCorrupt;
    CStrictRecords records(block.data(), m_layout);
    overview.byteOrder = m_layout.order;
    bool ok =
        records.integer(kw::numOrec, overview.NUM_OREC) &&
        records.integer(kw::numSrec, overview.NUM_SREC) &&
        records.integer(kw::numFile, overview.NUM_FILE) &&
        records.text(kw::gsType, overview.GS_TYPE) && records.text(kw::version, overview.VERSION) &&
        records.text(kw::systemF, overview.SYSTEM_F) &&
        records.text(kw::systemT, overview.SYSTEM_T) &&
        records.real(kw::majorF, overview.MAJOR_F) && records.real(kw::minorF, overview.MINOR_F) &&
        records.real(kw::majorT, overview.MAJOR_T) && records.real(kw::minorT, overview.MINOR_T);
    m_position = size;
    return ok ? kSuccess : kGridCorrupt;
}

int CBinaryHeader::readSubGrid(SubGridInfo& grid, const char* gsType) {
    std::array<unsigned char, kMaxHeaderBlock> block{};
    const int size = subGridHeaderSize(m_layout.integerRecord);
    if (m_length - m_position < size || !readAt(m_file, m_position, block.data(), size))
        return kGridCorrupt;
    CStrictRecords records(block.data(), m_layout);
    bool ok = records.text(kw::subName, grid.SUB_NAME) && records.text(kw::parent, grid.PARENT) &&
              records.text(kw::created, grid.CREATED) && records.text(kw::updated, grid.UPDATED) &&
              records.real(kw::sLat, grid.S_LAT) && records.real(kw::nLat, grid.N_LAT) &&
              records.real(kw::eLong, grid.E_LONG) && records.real(kw::wLong, grid.W_LONG) &&
              records.real(kw::latInc, grid.LAT_INC) && records.real(kw::longInc, grid.LONG_INC) &&
              records.integer(kw::gsCount, grid.GS_COUNT);
    if (!ok)
        return kGridCorrupt;
    int code = finishSubGrid(grid, gsType);
    if (code != kSuccess)
        return code;
    grid.lBinaryOffset = m_position + size;
    grid.posAsciiStart = 0;
    const std::int64_t shifts = std::int64_t(grid.GS_COUNT) * kShiftRecordSize;
    if (m_length - grid.lBinaryOffset < shifts)
        return kGridCorrupt; // cut short inside this sub-grid's shift records
    m_position = grid.lBinaryOffset + shifts;
    return kSuccess;
}
