// NTv2 binary header (.gsb). The first 352 bytes of nzgd2kgrid0005.gsb (Debian proj-data):
// the overview header, then the header of the first sub-grid.
//
//   00000000: 4e55 4d5f 4f52 4543 0b00 0000 0000 0000  NUM_OREC........
//   00000010: 4e55 4d5f 5352 4543 0b00 0000 0000 0000  NUM_SREC........
//   00000020: 4e55 4d5f 4649 4c45 0100 0000 0000 0000  NUM_FILE........
//   00000030: 4753 5f54 5950 4520 5345 434f 4e44 5320  GS_TYPE SECONDS
//   00000040: 5645 5253 494f 4e20 4e5a 5631 2e30 2020  VERSION NZV1.0
//   00000050: 5359 5354 454d 5f46 4e5a 4744 3439 2020  SYSTEM_FNZGD49
//   00000060: 5359 5354 454d 5f54 4e5a 4744 3230 3030  SYSTEM_TNZGD2000
//   00000070: 4d41 4a4f 525f 4620 0000 0000 e554 5841  MAJOR_F .....TXA
//   00000080: 4d49 4e4f 525f 4620 9643 8bfc eb3f 5841  MINOR_F .C...?XA
//   00000090: 4d41 4a4f 525f 5420 0000 0040 a654 5841  MAJOR_T ...@.TXA
//   000000a0: 4d49 4e4f 525f 5420 7593 1814 c43f 5841  MINOR_T u....?XA
//   000000b0: 5355 425f 4e41 4d45 4e5a 4e41 5420 2020  SUB_NAMENZNAT
//   000000c0: 5041 5245 4e54 2020 4e4f 4e45 2020 2020  PARENT  NONE
//   000000d0: 4352 4541 5445 4420 3230 3131 3139 3939  CREATED 20111999
//   000000e0: 5550 4441 5445 4420 3230 3131 3139 3939  UPDATED 20111999
//   000000f0: 535f 4c41 5420 2020 0000 0000 0018 05c1  S_LAT   ........
//   00000100: 4e5f 4c41 5420 2020 0000 0000 00e2 fdc0  N_LAT   ........
//   00000110: 455f 4c4f 4e47 2020 0000 0000 80c6 23c1  E_LONG  ......#.
//   00000120: 575f 4c4f 4e47 2020 0000 0000 c03c 22c1  W_LONG  .....<".
//   00000130: 4c41 545f 494e 4320 0000 0000 0080 7640  LAT_INC ......v@
//   00000140: 4c4f 4e47 5f49 4e43 0000 0000 0080 7640  LONG_INC......v@
//   00000150: 4753 5f43 4f55 4e54 a94d 0000 0000 0000  GS_COUNT.M......
//
// Every record is an 8-byte keyword and 8 value bytes, little-endian: int32 + 4 pad bytes,
// 8 text bytes, or an IEEE double. Angles are in GS_TYPE units (here seconds), longitudes
// positive west, so E_LONG (-648000 = 180E) is below W_LONG (-597600 = 166E). GS_COUNT shift
// records of 16 bytes follow each sub-grid header, and an "END     " record ends the file.
//
// The obsolete Australian layout is the same except that the four integer records
// (NUM_OREC, NUM_SREC, NUM_FILE, GS_COUNT) are 12 bytes: no pad after the int32, so
// "NUM_SREC" starts at byte 12 instead of 16.
//
// The byte order is decided once, from NUM_OREC's value (11 in every NTv2 file), as PROJ and
// GDAL do: a file whose 11 reads only big-endian has every number big-endian (keywords and
// texts are bytes either way). The obsolete layout exists little-endian only.
#include "BinaryHeader.h"

#include "ByteOrder.h"
#include "ResultCodes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr int kRecordSize = 16;
constexpr int kValueOffset = 8;            // value bytes follow the 8-byte keyword
constexpr int kPaddedIntegerRecord = 16;   // int32 + 4 pad bytes
constexpr int kUnpaddedIntegerRecord = 12; // obsolete layout: int32, no pad
constexpr int kShiftRecordSize = 16;       // four floats, in both layouts
constexpr int kSecondKeywordCurrent = kPaddedIntegerRecord;
constexpr int kSecondKeywordObsolete = kUnpaddedIntegerRecord;
constexpr int kProbeSize = kSecondKeywordCurrent + kKeywordSize; // enough to tell the layouts
constexpr int kOverviewIntegers = 3;                             // NUM_OREC, NUM_SREC, NUM_FILE
constexpr int kSubGridIntegers = 1;                              // GS_COUNT
constexpr int kMaxHeaderBlock = kOverviewRecords * kRecordSize;

constexpr int overviewSize(int integerRecord) {
    return kOverviewIntegers * integerRecord + (kOverviewRecords - kOverviewIntegers) * kRecordSize;
}
constexpr int subGridHeaderSize(int integerRecord) {
    return kSubGridIntegers * integerRecord + (kSubGridRecords - kSubGridIntegers) * kRecordSize;
}

// Walks the records of one header block, checking each keyword before taking its value.
class CRecordCursor {
public:
    CRecordCursor(const unsigned char* bytes, int integerRecordSize, ByteOrder order)
        : m_bytes(bytes), m_integerRecordSize(integerRecordSize), m_order(order) {}

    bool integer(const Keyword& keyword, std::int32_t& value) {
        if (!take(keyword, m_integerRecordSize))
            return false;
        value = getInt32(m_value, m_order);
        return true;
    }
    // A text with control bytes (other than the NUL padding) is not a header text.
    bool text(const Keyword& keyword, char* field) {
        if (!take(keyword, kRecordSize))
            return false;
        holdText(field, reinterpret_cast<const char*>(m_value), kTextSize);
        return isPlainText(field);
    }
    bool real(const Keyword& keyword, double& value) {
        if (!take(keyword, kRecordSize))
            return false;
        value = getDouble(m_value, m_order);
        return true;
    }

private:
    bool take(const Keyword& keyword, int size) {
        const unsigned char* record = m_bytes + m_offset;
        if (!isBinaryKeyword(record, keyword))
            return false;
        m_value = record + kValueOffset;
        m_offset += size;
        return true;
    }

    const unsigned char* m_bytes;
    const unsigned char* m_value = nullptr;
    int m_integerRecordSize;
    ByteOrder m_order;
    int m_offset = 0;
};
} // namespace

int CBinaryHeader::read(ParsedHeader& out) {
    m_length = fileLength(m_file);
    std::array<unsigned char, kProbeSize> probe{};
    if (m_length < kProbeSize || !readAt(m_file, 0, probe.data(), probe.size()))
        return kGridCorrupt;
    if (!isBinaryKeyword(probe.data(), kw::numOrec))
        return kGridCorrupt;
    if (getUint32(probe.data() + kValueOffset, ByteOrder::Little) == kOverviewRecords)
        m_order = ByteOrder::Little;
    else if (getUint32(probe.data() + kValueOffset, ByteOrder::Big) == kOverviewRecords)
        m_order = ByteOrder::Big;
    else
        return kGridCorrupt;
    // In the obsolete layout the second keyword follows the first value directly.
    const bool obsolete = isBinaryKeyword(probe.data() + kSecondKeywordObsolete, kw::numSrec);
    if (obsolete && m_order == ByteOrder::Big)
        return kInputTypeUnsupported;
    m_integerRecordSize = obsolete ? kUnpaddedIntegerRecord : kPaddedIntegerRecord;

    int code = readOverview(out.overview);
    if (code != kSuccess)
        return code;
    const std::int64_t smallestSubGrid = subGridHeaderSize(m_integerRecordSize) + kShiftRecordSize;
    code = checkOverview(out.overview, (m_length - m_position) / smallestSubGrid);
    if (code != kSuccess)
        return code;

    // Grown one checked entry at a time: no allocation from the file's own count.
    out.table.clear();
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
    const int size = overviewSize(m_integerRecordSize);
    if (m_length < size || !readAt(m_file, 0, block.data(), size))
        return kGridCorrupt;
    CRecordCursor records(block.data(), m_integerRecordSize, m_order);
    overview.byteOrder = m_order;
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
    const int size = subGridHeaderSize(m_integerRecordSize);
    if (m_length - m_position < size || !readAt(m_file, m_position, block.data(), size))
        return kGridCorrupt;
    CRecordCursor records(block.data(), m_integerRecordSize, m_order);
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
