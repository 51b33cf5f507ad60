// The release check's walk over a binary grid (.gsb): current layout in either byte order, or
// the obsolete Australian layout, whose four integer records are 12 bytes (no pad after the
// int32). Layout of the records: see ntv2/Layout.h.
//
// Each header record is taken at its fixed place whatever its keyword says, with a finding
// when the keyword is not the one that belongs there. Where a sub-grid's shift records end
// is decided by what follows them: GS_COUNT records, or rows x columns of them, whichever
// lands on the next header or the END record, so one wrong GS_COUNT does not hide the rest.
#include "GridWalk.h"

#include "FilePosition.h"
#include "GridGeometry.h"
#include "HeaderFields.h"
#include "RecordCursor.h"
#include "ByteOrder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr int kMaxSubGrids = 1000000; // far beyond any grid; ends a walk through garbage

// The keyword bytes as a reader of the report sees them.
std::string keywordText(const unsigned char* bytes) {
    std::string text;
    for (int i = 0; i < kKeywordSize; ++i) {
        const unsigned char c = bytes[i];
        text += c >= ' ' && c < 0x7f ? static_cast<char>(c) : '.';
    }
    // Padding is dropped whether blank or NUL, since NUL has become a dot by now: END followed by
    // five NULs reads "END.....", then "END". Unprintable bytes before the last visible character
    // stay as dots.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// The file read through one big block: headers, keywords and small sub-grids' records come
// from memory, and the file is read once from start to end in block-sized pieces (a grid of
// 100,000 sub-grids made a million small reads otherwise).
class CReadWindow {
public:
    CReadWindow(std::FILE* file, std::int64_t length)
        : m_file(file), m_length(length), m_bytes(blockFor(length)) {}

    // The count bytes at offset, or nullptr when the file does not hold them all (or count is
    // more than a block). Valid until the next call.
    const unsigned char* view(std::int64_t offset, std::size_t count) {
        // The remaining length is compared with count, without adding count to offset. An offset
        // beyond the end gives a negative remainder and so nullptr, which lets callers probe
        // places they have only calculated.
        if (offset < 0 || count > m_bytes.size() || m_length - offset < std::int64_t(count))
            return nullptr;
        // The window is refilled from the requested offset onwards, so reads that move forward are
        // mostly served from memory. A probe far ahead replaces the window, and going back
        // afterwards costs another read.
        if (offset < m_start || offset + std::int64_t(count) > m_start + m_size) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::int64_t>(std::int64_t(m_bytes.size()), m_length - offset));
            m_start = offset;
            // Emptied before the seek, so that after a failure the old bytes are not taken for
            // those at the new offset.
            m_size = 0;
            if (!seekTo(m_file, offset))
                return nullptr;
            m_size = static_cast<std::int64_t>(std::fread(m_bytes.data(), 1, want, m_file));
            // A short read keeps what arrived, so a later request that fits inside it still
            // succeeds.
            if (m_size < std::int64_t(count))
                return nullptr;
        }
        return m_bytes.data() + (offset - m_start);
    }
    // Copies the bytes out, so they outlast later calls that move the window. Nothing is written
    // to into when the bytes are not all there.
    bool read(std::int64_t offset, void* into, std::size_t count) {
        const unsigned char* bytes = view(offset, count);
        if (bytes != nullptr)
            std::memcpy(into, bytes, count);
        return bytes != nullptr;
    }

private:
    std::FILE* m_file;
    std::int64_t m_length;
    std::vector<unsigned char> m_bytes;
    std::int64_t m_start = 0;
    std::int64_t m_size = 0;
};

// Steps through the file by offset: m_position stands at the next header, and each sub-grid read
// moves it past its shift records. run sets m_order and m_layout first, since record sizes and
// numbers depend on them. Headers, keyword probes and shift records share one window, so pointers
// into it must not be kept across reads.
class CBinaryWalk {
public:
    CBinaryWalk(std::FILE* file, std::int64_t length, ValidationReport& report)
        : m_length(length), m_report(report), m_window(file, length),
          m_values(blockFor(length) / sizeof(float)) {}

    void run();

private:
    double real(const unsigned char* p) const { return getDouble(p, m_order); }
    float single(const unsigned char* p) const { return getFloat(p, m_order); }

    bool keywordAt(std::int64_t offset, const Keyword& keyword);
    bool readOverview();
    bool readSubGrid(int index);
    std::int64_t recordsToWalk(const SubGridInfo& grid, std::int64_t start);
    void checkRecords(int index, std::int64_t start, std::int64_t records, std::int64_t columns);
    void checkEnd(int subGridsRead);

    // Takes the next record of a header block: a finding when its keyword is not keyword.
    const unsigned char* take(CRecordCursor& records, bool integer, const Keyword& keyword,
                              int index, const char* name);

    std::int64_t m_length;
    ValidationReport& m_report;
    CReadWindow m_window;
    // Sized to as many bytes as the window's block, so that a full view decodes into it without
    // growing.
    std::vector<float> m_values; // the block's shift values, decoded
    ByteOrder m_order = ByteOrder::Little;
    BinaryLayout m_layout;
    // Stays at the start of a header while its records are taken, because take adds it to a
    // record's place in the block to name the byte in the file.
    std::int64_t m_position = 0; // of the next header record
    bool m_cutShort = false;     // the file ends inside a sub-grid
};

// Tests for a keyword without a finding, so callers can try out several places. It is false near
// or past the end of the file, where no whole keyword is left.
bool CBinaryWalk::keywordAt(std::int64_t offset, const Keyword& keyword) {
    unsigned char bytes[kKeywordSize];
    return m_length - offset >= kKeywordSize && m_window.read(offset, bytes, sizeof bytes) &&
           isBinaryKeyword(bytes, keyword);
}

const unsigned char* CBinaryWalk::take(CRecordCursor& records, bool integer,
                                       const Keyword& keyword, int index, const char* name) {
    // Must be read before next moves the cursor on, or the finding would name the byte of the
    // following record.
    const int at = records.offset();
    const unsigned char* record = records.next(integer);
    if (isBinaryKeyword(record, keyword)) {
        std::size_t used = 0;
        startsWithKeyword(std::string_view(reinterpret_cast<const char*>(record), kKeywordSize),
                          keyword, &used);
        // A matched alias gets the warning unless it is the same as the opening letters of the
        // regular name, in which case the match does not show a different keyword.
        if (!keyword.alias.empty() && used == keyword.alias.size() &&
            !sameTextIgnoringCase(keyword.alias.substr(0, used), keyword.name.substr(0, used)))
            addFinding(m_report, FindingSeverity::Warning, index, keyword.name,
                       "the record's keyword is " + std::string(keyword.alias) + ", not " +
                           std::string(keyword.name) + "; PROJ and GDAL read it, other tools may not",
                       name);
    } else {
        addFinding(m_report, FindingSeverity::Error, index, keyword.name,
                   formatText("the record at byte %lld has the keyword \"",
                              static_cast<long long>(at + m_position)) +
                       keywordText(record) + "\" where " + std::string(keyword.name) + " belongs",
                   name);
    }
    // Returned even when the keyword is wrong: the value is still decoded from its fixed place, so
    // one damaged keyword costs one finding and not the rest of the header.
    return record;
}

// Takes three integer records and eight others: 11 * 16 = 176 bytes in the current layout, 3 * 12
// + 8 * 16 = 164 in the obsolete one. When the file is too short for them it returns false and the
// walk ends there.
bool CBinaryWalk::readOverview() {
    std::array<unsigned char, kMaxHeaderBlock> block{};
    const int size = overviewSize(m_layout.integerRecord);
    if (m_length < size || !m_window.read(0, block.data(), static_cast<std::size_t>(size))) {
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_OREC",
                   formatText("the file ends inside the overview header (%lld of %d bytes)",
                              static_cast<long long>(m_length), size));
        return false;
    }
    GridFileInfo& o = m_report.overview;
    CRecordCursor records(block.data(), m_layout);
    // These helpers move the shared cursor, so the calls below must stay in the order of the
    // records in the file; swapping two would decode the wrong bytes and report both keywords.
    auto integer = [&](const Keyword& k) { return records.integer(take(records, true, k, -1, nullptr)); };
    auto text = [&](const Keyword& k, char* field) {
        CRecordCursor::text(take(records, false, k, -1, nullptr), field);
    };
    auto number = [&](const Keyword& k) { return records.real(take(records, false, k, -1, nullptr)); };
    o.NUM_OREC = integer(kw::numOrec);
    o.NUM_SREC = integer(kw::numSrec);
    o.NUM_FILE = integer(kw::numFile);
    text(kw::gsType, o.GS_TYPE);
    text(kw::version, o.VERSION);
    text(kw::systemF, o.SYSTEM_F);
    text(kw::systemT, o.SYSTEM_T);
    o.MAJOR_F = number(kw::majorF);
    o.MINOR_F = number(kw::minorF);
    o.MAJOR_T = number(kw::majorT);
    o.MINOR_T = number(kw::minorT);
    // Moved once the whole block is taken, so that findings made on the way give offsets from the
    // start of the file.
    m_position = size;
    return true;
}

// Reads one header and the shift records behind it, leaving m_position at whatever follows. False
// means that the file ended first; m_cutShort is then set, and run looks for no further sub-grid
// and no END record.
bool CBinaryWalk::readSubGrid(int index) {
    std::array<unsigned char, kMaxHeaderBlock> block{};
    const int size = subGridHeaderSize(m_layout.integerRecord);
    const std::int64_t left = m_length - m_position;
    SubGridInfo g{};
    if (left < size || !m_window.read(m_position, block.data(), static_cast<std::size_t>(size))) {
        // Even a header cut short may hold its whole first record, and the name in it tells the
        // reader which sub-grid is meant.
        if (left >= kRecordSize && m_window.read(m_position, block.data(), kRecordSize))
            CRecordCursor::text(block.data(), g.SUB_NAME);
        addFinding(m_report, FindingSeverity::Error, index, "GS_COUNT",
                   formatText("the file ends inside the sub-grid's header (%lld of %d bytes)",
                              static_cast<long long>(left), size),
                   g.SUB_NAME);
        m_cutShort = true;
        return false;
    }
    // Fetched ahead of the lookups, so that a finding about the SUB_NAME record itself already
    // carries the name.
    CRecordCursor::text(block.data(), g.SUB_NAME);
    CRecordCursor header(block.data(), m_layout);
    auto text = [&](const Keyword& k, char* field) {
        CRecordCursor::text(take(header, false, k, index, g.SUB_NAME), field);
    };
    auto number = [&](const Keyword& k) {
        return header.real(take(header, false, k, index, g.SUB_NAME));
    };
    text(kw::subName, g.SUB_NAME);
    text(kw::parent, g.PARENT);
    text(kw::created, g.CREATED);
    text(kw::updated, g.UPDATED);
    g.S_LAT = number(kw::sLat);
    g.N_LAT = number(kw::nLat);
    g.E_LONG = number(kw::eLong);
    g.W_LONG = number(kw::wLong);
    g.LAT_INC = number(kw::latInc);
    g.LONG_INC = number(kw::longInc);
    g.GS_COUNT = header.integer(take(header, true, kw::gsCount, index, g.SUB_NAME));
    // GS_TYPE comes from the overview, so readOverview must have run. The angles are in seconds
    // before the entry is stored and checked.
    const double unit = secondsPerAngleUnit(m_report.overview.GS_TYPE);
    for (double* angle : {&g.S_LAT, &g.N_LAT, &g.E_LONG, &g.W_LONG, &g.LAT_INC, &g.LONG_INC})
        *angle *= unit;
    // The place of the first shift record, directly behind the header.
    g.lBinaryOffset = m_position + size;
    m_report.subGrids.push_back(g);
    checkSubGridFields(m_report, index);

    const std::int64_t start = m_position + size;
    const std::int64_t records = recordsToWalk(g, start);
    std::int64_t columns = 0;
    if (g.LONG_INC > 0.0 && g.E_LONG < g.W_LONG)
        columns = std::max<std::int64_t>(0, nodesAlong(g.W_LONG - g.E_LONG, g.LONG_INC, unit));
    // Counts whole records: with 100 expected and 1445 bytes left, 1445 / 16 gives 90, and the 5
    // odd bytes are ignored. The 90 are still checked before the shortage is reported.
    const std::int64_t present = std::min(records, (m_length - start) / kShiftRecordSize);
    checkRecords(index, start, present, columns);
    if (present < records) {
        addFinding(m_report, FindingSeverity::Error, index, "GS_COUNT",
                   formatText("the file ends inside the shift records: %lld of %lld are there",
                              static_cast<long long>(present), static_cast<long long>(records)));
        // Nothing behind the break can be located any more, so the position goes to the end of the
        // file.
        m_position = m_length;
        m_cutShort = true;
        return false;
    }
    m_position = start + records * kShiftRecordSize;
    return true;
}

// Tries the stated count first, then the one from the grid's limits. Say GS_COUNT is 100 but the
// header describes 11 rows of 10: if record 100 is followed by plain shift data and record 110 by
// a SUB_NAME, the walk takes 110 and carries on at the right place.
std::int64_t CBinaryWalk::recordsToWalk(const SubGridInfo& g, std::int64_t start) {
    const double unit = secondsPerAngleUnit(m_report.overview.GS_TYPE);
    std::int64_t nodes = -1;
    if (g.LAT_INC > 0.0 && g.LONG_INC > 0.0 && g.S_LAT < g.N_LAT && g.E_LONG < g.W_LONG) {
        const std::int64_t rows = nodesAlong(g.N_LAT - g.S_LAT, g.LAT_INC, unit);
        const std::int64_t columns = nodesAlong(g.W_LONG - g.E_LONG, g.LONG_INC, unit);
        // Both counts are bounded before they are multiplied. nodes stays -1 when the limits or
        // increments are unusable, and the loop passes over it just like a negative GS_COUNT.
        if (rows > 0 && columns > 0 && rows <= kMaxSteps && columns <= kMaxSteps)
            nodes = rows * columns;
    }
    const std::int64_t stated = g.GS_COUNT;
    for (std::int64_t candidate : {stated, nodes}) {
        if (candidate < 0)
            continue;
        // Calculated in 64 bits: the largest GS_COUNT, 2147483647, times 16 bytes is about 3.4e10,
        // too much for a 32-bit int.
        const std::int64_t after = start + candidate * kShiftRecordSize;
        // Ending exactly at the end of the file also counts as a fit, so a grid that merely lacks
        // its END record keeps its count.
        if (after == m_length || keywordAt(after, kw::subName) || keywordAt(after, kw::end))
            return candidate;
    }
    // Neither count leads to a known place, so the header's own word is taken; a negative one
    // gives way to the calculated count, and without that no records are walked.
    if (stated >= 0)
        return stated;
    return nodes >= 0 ? nodes : 0;
}

// Passes the records to the check block by block, so memory use does not grow with the sub-grid.
// The caller has already limited records to those the file holds.
void CBinaryWalk::checkRecords(int index, std::int64_t start, std::int64_t records,
                               std::int64_t columns) {
    CShiftCheck check(m_report, index, columns);
    std::int64_t done = 0;
    bool readable = true;
    // Whole records per block, rounded down: room for 10 floats is 40 bytes, or 2 records of 16. A
    // record is therefore not split between two blocks.
    const std::int64_t perBlock = static_cast<std::int64_t>(m_values.size()) * sizeof(float) /
                                  kShiftRecordSize;
    while (readable && done < records) {
        const std::int64_t n = std::min(perBlock, records - done);
        const std::size_t bytes = static_cast<std::size_t>(n * kShiftRecordSize);
        const unsigned char* block = m_window.view(start + done * kShiftRecordSize, bytes);
        if (block == nullptr) {
            readable = false;
            break;
        }
        const std::size_t count = static_cast<std::size_t>(n) * 4;
        // When file and machine are both little-endian the bytes already are the floats and are
        // copied in one go; otherwise each value is decoded in the file's byte order.
        if (m_order == ByteOrder::Little && std::endian::native == std::endian::little) {
            std::memcpy(m_values.data(), block, count * sizeof(float));
        } else {
            for (std::size_t v = 0; v < count; ++v)
                m_values[v] = single(block + 4 * v);
        }
        check.addBlock(m_values.data(), static_cast<std::size_t>(n));
        // Raised after the block has been checked, so the finding about a failed read names the
        // last record that was seen.
        done += n;
    }
    if (!readable)
        addFinding(m_report, FindingSeverity::Error, index, "GS_COUNT",
                   formatText("the shift records could not be read after record %lld",
                              static_cast<long long>(done)));
    check.finish();
}

void CBinaryWalk::checkEnd(int subGridsRead) {
    const GridFileInfo& o = m_report.overview;
    // Tests for too few sub-grids and no more, because run has already reported any beyond
    // NUM_FILE.
    if (subGridsRead < o.NUM_FILE)
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_FILE",
                   formatText("NUM_FILE is %d, but the file holds %d sub-grids",
                              static_cast<int>(o.NUM_FILE), subGridsRead));
    const std::int64_t left = m_length - m_position;
    if (left <= 0) {
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   "the file has no END record after its last sub-grid");
        return;
    }
    if (!keywordAt(m_position, kw::end)) {
        // The keyword is quoted in the finding when enough bytes are left for a whole one;
        // otherwise the message gives just their number.
        unsigned char bytes[kKeywordSize] = {};
        const bool keyword = left >= kKeywordSize && m_window.read(m_position, bytes, sizeof bytes);
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   formatText("%lld bytes follow the last sub-grid, ", static_cast<long long>(left)) +
                       (keyword ? "beginning \"" + keywordText(bytes) + "\"," : std::string()) +
                       " where the END record belongs");
        return;
    }
    unsigned char value[kKeywordSize];
    if (left < kRecordSize ||
        !m_window.read(m_position + kValueOffset, value, sizeof value)) {
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   formatText("the END record is cut short: %lld of 16 bytes", static_cast<long long>(left)));
        return;
    }
    const double end = real(value);
    // Narrower than the tolerance for ASCII grids, since a stored double loses no digits to
    // printing. The negated comparison lets NaN through to the warning.
    if (!(std::fabs(end - kEndValue) <= kEndValue * 1e-12))
        addFinding(m_report, FindingSeverity::Warning, -1, "END",
                   formatText("the END record's value is %g, not 3.33e+32", end));
    if (left > kRecordSize)
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   formatText("%lld bytes follow the END record", static_cast<long long>(left - kRecordSize)));
}

// The layout has to be settled before any number is read, then the overview, which supplies the
// angle unit and NUM_FILE to the sub-grid loop. The checks of the tree and the END record come
// last because they need the finished list and the final position.
void CBinaryWalk::run() {
    unsigned char probe[kProbeSize] = {};
    const std::size_t probeSize = static_cast<std::size_t>(std::min<std::int64_t>(m_length, sizeof probe));
    // Asks for the first keyword and the four bytes of its integer; a shorter file cannot be
    // probed. The rest of the probe stays zero when the file is smaller than it.
    const bool probed = m_length >= kKeywordSize + 4 && m_window.read(0, probe, probeSize);
    // The keyword is text and reads the same in either byte order, so it can be tested before the
    // order is known.
    if (!probed || !isBinaryKeyword(probe, kw::numOrec)) {
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_OREC",
                   "the file does not begin with a NUM_OREC record: it is no NTv2 binary grid");
        return;
    }
    // Sets the byte order and the size of integer records. Everything below relies on them, as a
    // wrong size would shift the records that follow the first integer.
    probeBinaryLayout(probe, probeSize, m_layout);
    m_order = m_layout.order;
    const bool obsolete = m_layout.obsolete;
    m_report.bigEndian = m_order == ByteOrder::Big;
    m_report.overview.byteOrder = m_order;
    if (obsolete && m_order == ByteOrder::Big)
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_OREC",
                   "the obsolete layout in big-endian byte order is no layout any reader knows");
    m_report.encoding = obsolete ? "binary, obsolete layout" : "binary";
    if (obsolete)
        addFinding(m_report, FindingSeverity::Warning, -1, "NUM_OREC",
                   "the grid is in the obsolete Australian layout (integer records of 12 bytes): "
                   "PROJ and GDAL will not read it; convert it to the current layout");

    if (!readOverview())
        return;
    checkOverviewFields(m_report);

    int index = 0;
    bool tooMany = false;
    // A file that ends right after a sub-grid leaves the loop here, and checkEnd then reports the
    // missing END record.
    while (index < kMaxSubGrids && m_position < m_length) {
        if (index >= m_report.overview.NUM_FILE) {
            // Past NUM_FILE only an END record should follow; another header means a count
            // that is too small, and the walk reads on.
            if (!keywordAt(m_position, kw::subName))
                break;
            if (!tooMany)
                addFinding(m_report, FindingSeverity::Error, -1, "NUM_FILE",
                           formatText("NUM_FILE is %d, but more sub-grid headers follow",
                                      static_cast<int>(m_report.overview.NUM_FILE)));
            // Keeps the finding to one, however many headers follow. A NUM_FILE of zero or below
            // brings even the first header to this branch.
            tooMany = true;
        } else if (!keywordAt(m_position, kw::subName)) {
            // An END record ahead of NUM_FILE is no error at this point: the loop ends and
            // checkEnd reports the shortage with both numbers.
            if (keywordAt(m_position, kw::end))
                break;
            addFinding(m_report, FindingSeverity::Error, index, "SUB_NAME",
                       formatText("no sub-grid header at byte %lld, where sub-grid %d's belongs; "
                                  "the walk stops here",
                                  static_cast<long long>(m_position), index + 1));
            // The sub-grids read so far still get their tree check. checkEnd is passed over, as
            // the position is no longer known to be a record's start.
            checkSubGridTree(m_report);
            return;
        }
        const bool complete = readSubGrid(index);
        ++index;
        if (!complete)
            break;
    }
    checkSubGridTree(m_report);
    // A file cut short has had its finding; an END record cannot follow.
    if (!m_cutShort)
        checkEnd(index);
}
} // namespace

// The window and value buffers live for this one call; the findings stay in report.
void walkBinaryGrid(std::FILE* file, std::int64_t length, ValidationReport& report) {
    CBinaryWalk(file, length, report).run();
}
