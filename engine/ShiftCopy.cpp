// The copy loops of the four transfers: a kept sub-grid's window of shift records, row by
// row, out of the parent's file into the new one.
//
// The input is positioned once per row and a row (or a block of a very wide row) is read in
// one call; records are converted in memory and the output is written in large blocks, so
// the run keeps pace with the disk in a few MiB whatever the grid's size. Progress is
// published once per block from a running byte count.
#include "ByteOrder.h"
#include "FilePosition.h"
#include "GridWriter.h"
#include "GridGeometry.h"
#include "GridRecords.h"
#include "ShiftText.h"
#include "TextCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kOutputBlock = std::size_t{1} << 20;
// Records read in one call: a whole row unless the row is wider.
constexpr std::int64_t kRecordsPerRead = 16384;

// Output collected into one large block between writes, with a running byte count.
class COutputBlock {
public:
    COutputBlock(std::FILE* out, std::size_t size, std::int64_t written)
        : m_out(out), m_bytes(new (std::nothrow) char[size]), m_size(size), m_written(written) {}

    bool allocated() const { return m_bytes != nullptr; }
    // Room for at least n more bytes (n <= size), writing out what is held when needed.
    char* room(std::size_t n) {
        if (m_used + n > m_size && !flush())
            return nullptr;
        return m_bytes.get() + m_used;
    }
    void commit(std::size_t n) {
        m_used += n;
        m_written += static_cast<std::int64_t>(n);
    }
    bool flush() {
        if (m_failed)
            return false;
        if (m_used > 0 && std::fwrite(m_bytes.get(), 1, m_used, m_out) != m_used)
            m_failed = true;
        m_used = 0;
        return !m_failed;
    }
    std::int64_t written() const { return m_written; }

private:
    std::FILE* m_out;
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size;
    std::size_t m_used = 0;
    std::int64_t m_written; // file size so far, the block's bytes included
    bool m_failed = false;
};

constexpr char kCountKeyword[] = "GS_COUNT";
constexpr std::size_t kKeywordLength = 8;
// The header reader takes header lines of up to 256 characters, trailing blanks included.
constexpr std::int64_t kCountLineMax = 256 + 2;

// text is a record's first bytes, not a terminated string: look at no more than the keyword.
bool isCountKeyword(const char* text) {
    return startsWithIgnoringCase(
        std::string_view(text, std::find(text, text + kKeywordLength, '\0') - text), kCountKeyword);
}

// True when the input still holds, right before a sub-grid's first shift record, the GS_COUNT
// record the header reader found there: the file was not replaced or rewritten since its
// header was read. Either binary layout (the count padded to 16 bytes, or the obsolete 12)
// or an ASCII line.
bool countRecordPrecedes(std::FILE* in, std::int64_t first, std::int32_t count, bool ascii,
                         ByteOrder order) {
    if (!ascii) {
        unsigned char r[kBinaryRecordSize];
        if (first < static_cast<std::int64_t>(sizeof r) || !seekTo(in, first - sizeof r) ||
            std::fread(r, 1, sizeof r, in) != sizeof r)
            return false;
        const char* text = reinterpret_cast<const char*>(r);
        const bool current = isCountKeyword(text) && getInt32(r + 8, order) == count;
        const bool obsolete = isCountKeyword(text + 4) && getInt32(r + 12, order) == count;
        return current || obsolete;
    }
    const std::int64_t from = first > kCountLineMax ? first - kCountLineMax : 0;
    char text[kCountLineMax + 1];
    const auto size = static_cast<std::size_t>(first - from);
    if (!seekTo(in, from) || std::fread(text, 1, size, in) != size || size < 2 ||
        text[size - 1] != '\n')
        return false;
    text[size - 1] = '\0';
    const char* line = text;
    for (const char* p = text; p < text + size - 1; ++p)
        if (*p == '\n')
            line = p + 1;
    if (!isCountKeyword(line))
        return false;
    char* end = nullptr;
    const long value = std::strtol(line + kKeywordLength, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\r')
        ++end;
    return end != line + kKeywordLength && *end == '\0' && value == count;
}

// Read by position: anything but a 40-character line ended by CR LF would put every later
// record of the sub-grid in the wrong place.
bool endsAsPositioned(const char* line) {
    return line[kAsciiShiftText] == '\r' && line[kAsciiShiftText + 1] == '\n';
}

// A line whose four columns would print again exactly as they stand: ASCII to ASCII copies it.
bool isStableLine(const char* line) {
    return isStableColumn(line) && isStableColumn(line + kAsciiShiftColumn) &&
           isStableColumn(line + 2 * kAsciiShiftColumn) &&
           isStableColumn(line + 3 * kAsciiShiftColumn);
}

// A value the new grid cannot hold: not finite (either encoding), or wider than its ten
// columns (ASCII: the line would grow and no reader finds the records by position).
struct UnfitValue {
    bool found = false;
    std::size_t column = 0; // 0..3 in record order
    float value = 0.0f;
    bool rounded = false; // a binary value lost digits to the six decimals of an ASCII column
};

const char* const kValueNames[kShiftValueCount] = {"latitude shift", "longitude shift",
                                                   "latitude accuracy", "longitude accuracy"};

bool findNonFinite(const float values[kShiftValueCount], UnfitValue& unfit) {
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        if (!std::isfinite(values[k])) {
            unfit = {true, k, values[k]};
            return true;
        }
    }
    return false;
}

bool findTooWide(const float values[kShiftValueCount], UnfitValue& unfit) {
    char text[kShiftValueTextMax];
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        if (formatShiftValue(values[k], text) > kAsciiShiftColumn) {
            unfit = {true, k, values[k]};
            return true;
        }
    }
    return false;
}

std::string unfitText(const SubGridInfo& g, const UnfitValue& unfit) {
    const std::string name = trimmedName(g.SUB_NAME);
    std::string value;
    if (std::isnan(unfit.value)) {
        value = "nan";
    } else if (std::isinf(unfit.value)) {
        value = unfit.value < 0 ? "-inf" : "inf";
    } else {
        char text[kShiftValueTextMax];
        value.assign(text, formatShiftValue(unfit.value, text));
    }
    const std::string what = std::isfinite(unfit.value)
                                 ? "does not fit the ten columns of an ASCII grid"
                                 : "is not a finite number";
    return "Sub-grid " + name + ": its " + kValueNames[unfit.column] + " " + value + " " + what +
           ".\n";
}

// True when six decimals give each value back as the same float32.
bool holdsSixDecimals(const float values[kShiftValueCount]) {
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        const double printed = std::nearbyint(static_cast<double>(values[k]) * 1e6) / 1e6;
        if (static_cast<float>(printed) != values[k])
            return false;
    }
    return true;
}

// Converts count records of the input block into the output; returns how many it took
// (fewer when a record cannot be read, or holds a value the output cannot, told in unfit).
std::size_t convertRecords(const char* from, std::size_t count, bool asciiIn, bool asciiOut,
                           ByteOrder inOrder, ByteOrder outOrder, char* to, std::size_t& produced,
                           UnfitValue& unfit) {
    produced = 0;
    float values[kShiftValueCount];
    for (std::size_t k = 0; k < count; ++k) {
        if (asciiIn) {
            const char* line = from + k * kAsciiShiftLine;
            if (!endsAsPositioned(line))
                return k;
            if (asciiOut && isStableLine(line)) {
                std::memcpy(to + produced, line, kAsciiShiftLine);
                produced += kAsciiShiftLine;
                continue;
            }
            if (!parseAsciiShift(std::string_view(line, kAsciiShiftText), values))
                return k;
        } else {
            decodeBinaryShift(reinterpret_cast<const unsigned char*>(from) + k * kBinaryRecordSize,
                              values, inOrder);
        }
        if (findNonFinite(values, unfit))
            return k;
        if (asciiOut) {
            if (!asciiIn && !unfit.rounded)
                unfit.rounded = !holdsSixDecimals(values);
            const std::size_t length = formatAsciiShift(values, to + produced);
            if (length != kAsciiShiftLine && findTooWide(values, unfit))
                return k;
            produced += length;
        } else {
            encodeBinaryShift(values, reinterpret_cast<unsigned char*>(to) + produced, outOrder);
            produced += kBinaryRecordSize;
        }
    }
    return count;
}

// Binary records copied as they stand: how many lead the block before one holding a value
// that is not finite.
std::size_t finiteRecords(const char* from, std::size_t count, ByteOrder order, UnfitValue& unfit) {
    float values[kShiftValueCount];
    for (std::size_t k = 0; k < count; ++k) {
        decodeBinaryShift(reinterpret_cast<const unsigned char*>(from) + k * kBinaryRecordSize,
                          values, order);
        if (findNonFinite(values, unfit))
            return k;
    }
    return count;
}

} // namespace

int CGridWriter::CopyShifts(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                            const GridFileInfo* newGrid, int index, int columns1, int rows1,
                            bool asciiIn, bool asciiOut) {
    const int positionCode = asciiIn ? kAsciiPositionFailed : kBinaryPositionFailed;
    const int readCode = asciiIn ? kAsciiShiftReadFailed : kBinaryShiftReadFailed;
    const SubGridInfo& g = parent->pSubGrids[index];
    const std::int64_t stride = asciiIn ? kAsciiShiftLine : kBinaryRecordSize;
    const std::int64_t base = asciiIn ? g.posAsciiStart : g.lBinaryOffset;

    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    const ReadWindow window = ComputeReadWindow(parent->pSubGrids, newGrid->pSubGrids, index, unit);
    // A window reaching past its input sub-grid would take records of the next row or of
    // the next sub-grid's header as shifts.
    const std::int64_t inputRows = rowSteps(g, unit) + 1;
    if (window.rowSkip < 0 || window.columnSkip < 0 || columns1 < 0 || rows1 < 0 ||
        window.columnSkip + columns1 + 1 > window.inputColumns ||
        window.rowSkip + rows1 + 1 > inputRows)
        return readCode;
    if (!countRecordPrecedes(in, base, g.GS_COUNT, asciiIn, parent->byteOrder))
        return readCode;

    const std::int64_t columns = static_cast<std::int64_t>(columns1) + 1;
    const auto perRead = static_cast<std::size_t>(std::min(columns, kRecordsPerRead));
    const std::size_t recordOut = asciiOut ? kAsciiShiftLineMax : kBinaryRecordSize;
    const ByteOrder inOrder = asciiIn ? ByteOrder::Little : parent->byteOrder;
    const ByteOrder outOrder = asciiOut ? ByteOrder::Little : newGrid->byteOrder;
    const bool sameEncoding = !asciiIn && !asciiOut && inOrder == outOrder;
    // ASCII rows are read with the byte before them, which must end the previous line.
    const std::size_t lead = asciiIn ? 1 : 0;
    std::unique_ptr<char[]> input;
    if (!sameEncoding) {
        input.reset(new (std::nothrow) char[perRead * static_cast<std::size_t>(stride) + lead]);
        if (!input)
            return kOutputWriteFailed;
    }
    COutputBlock output(out, std::max(kOutputBlock, perRead * recordOut), m_nWrittenBytes);
    if (!output.allocated())
        return kOutputWriteFailed;
    // Whatever way the copy ends, the bytes it handed on count for the next sub-grid's.
    struct CountOnExit {
        const COutputBlock& output;
        std::int64_t& total;
        ~CountOnExit() { total = output.written(); }
    } countOnExit{output, m_nWrittenBytes};

    const auto expected = static_cast<double>(m_nExpectedBytes);
    UnfitValue unfit;
    std::int64_t position = base + (window.start - 1) * stride;
    for (int row = 0; row <= rows1; ++row) {
        // What was copied so far stays in the output, as after a failed read.
        if (!seekTo(in, position - static_cast<std::int64_t>(lead)))
            return output.flush() ? positionCode : kOutputWriteFailed;
        for (std::int64_t done = 0; done < columns;) {
            const auto count =
                static_cast<std::size_t>(std::min<std::int64_t>(perRead, columns - done));
            const std::size_t want = count * static_cast<std::size_t>(stride);
            char* to = output.room(count * recordOut);
            if (to == nullptr)
                return kOutputWriteFailed;
            std::size_t taken;
            if (sameEncoding) {
                // Binary of one byte order in and out: the records' bytes are copied as they
                // stand.
                std::size_t got = std::fread(to, 1, want, in);
                taken = finiteRecords(to, got / kBinaryRecordSize, inOrder, unfit);
                output.commit(taken * kBinaryRecordSize);
            } else {
                const std::size_t skip = done == 0 ? lead : 0;
                std::size_t got = std::fread(input.get(), 1, want + skip, in);
                if (skip == 1 && (got == 0 || input[0] != '\n')) {
                    taken = 0; // the row does not begin a line: lines are not 42 bytes
                } else {
                    got = got >= skip ? got - skip : 0;
                    std::size_t produced;
                    taken =
                        convertRecords(input.get() + skip, got / static_cast<std::size_t>(stride),
                                       asciiIn, asciiOut, inOrder, outOrder, to, produced, unfit);
                    output.commit(produced);
                }
            }
            if (unfit.found) {
                m_strFailureDetail = unfitText(g, unfit);
                return kShiftValueUnfit;
            }
            if (taken < count)
                return output.flush() ? readCode : kOutputWriteFailed;
            done += static_cast<std::int64_t>(count);
            SetProgress(static_cast<double>(output.written()) / expected * 100.0);
            if (Cancelled())
                return kExtractionCancelled;
        }
        position += window.inputColumns * stride;
    }
    if (unfit.rounded)
        m_bShiftsRounded = true;
    return output.flush() ? kSuccess : kOutputWriteFailed;
}

int CGridWriter::CopyAsciiToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                                  const GridFileInfo* newGrid, int index, int columns1, int rows1) {
    return CopyShifts(in, out, parent, newGrid, index, columns1, rows1, true, true);
}

int CGridWriter::CopyBinaryToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                                    const GridFileInfo* newGrid, int index, int columns1,
                                    int rows1) {
    return CopyShifts(in, out, parent, newGrid, index, columns1, rows1, false, false);
}

int CGridWriter::CopyAsciiToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                                   const GridFileInfo* newGrid, int index, int columns1,
                                   int rows1) {
    return CopyShifts(in, out, parent, newGrid, index, columns1, rows1, true, false);
}

int CGridWriter::CopyBinaryToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                                   const GridFileInfo* newGrid, int index, int columns1,
                                   int rows1) {
    return CopyShifts(in, out, parent, newGrid, index, columns1, rows1, false, true);
}
