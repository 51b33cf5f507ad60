/*
 * Moves shift values between grid formats through chained sources that hand out runs of nodes,
 * four floats each. For a GTG output, the GTG writer pulls from a window source, which moves each
 * request into the parent's sub-grid and passes it to either a record reader or the GTG reader.
 * For NTv2 output from a GTG parent, the same window source fills buffers that are checked for
 * finite values, encoded and written, large binary sub-grids on a second thread. Two small
 * functions carry the datum keywords and END value between the two option structures.
 */
#include "GtgTransfer.h"

#include "ByteOrder.h"
#include "FilePosition.h"
#include "GridWriter.h"
#include "GridGeometry.h"
#include "GridRecords.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "Utf8Path.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The shift records of a .gsb or .asc parent, read by position.
class CRecordSource : public CGtgShiftSource {
public:
    CRecordSource(std::FILE* in, const GridFileInfo* parent, bool ascii)
        : m_in(in), m_parent(parent), m_ascii(ascii) {}
    // Seeks before each read, so requests may come in any order and may leave the file position
    // anywhere. A run may cross the end of a row, since the rows lie back to back.
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        const SubGridInfo& g = m_parent->pSubGrids[subGrid];
        const double unit = secondsPerAngleUnit(m_parent->GS_TYPE);
        // Steps are intervals, and a row has one node more than it has intervals.
        const std::int64_t columns = columnSteps(g, unit) + 1;
        const std::int64_t stride = m_ascii ? kAsciiShiftLine : kBinaryRecordSize;
        const std::int64_t base = m_ascii ? g.posAsciiStart : g.lBinaryOffset;
        const int readCode = m_ascii ? kAsciiShiftReadFailed : kBinaryShiftReadFailed;
        const auto bytes = static_cast<std::size_t>(count * stride);
        m_buffer.resize(bytes);
        // With 5 columns, row 2 and column 3 give record 2 * 5 + 3 = 13, which lies 13 strides
        // after the sub-grid's first record.
        if (!seekTo(m_in, base + (row * columns + column) * stride))
            return m_ascii ? kAsciiPositionFailed : kBinaryPositionFailed;
        if (std::fread(m_buffer.data(), 1, bytes, m_in) != bytes)
            return readCode;
        for (std::int64_t k = 0; k < count; ++k) {
            const char* record = m_buffer.data() + k * stride;
            if (m_ascii) {
                // Offsets count on every line having the same length, so CR LF must stand exactly
                // at the end of the text. A line that is shorter, longer or ended by LF alone
                // would shift all that follow, and is refused here instead of being parsed as
                // wrong numbers.
                if (record[kAsciiShiftText] != '\r' || record[kAsciiShiftText + 1] != '\n' ||
                    !parseAsciiShift(std::string_view(record, kAsciiShiftText), values + 4 * k))
                    return readCode;
            } else {
                decodeBinaryShift(reinterpret_cast<const unsigned char*>(record), values + 4 * k,
                                  m_parent->byteOrder);
            }
        }
        return kSuccess;
    }

private:
    // Both pointers are borrowed: the file and the parent's header must outlive the source, and
    // closing the file stays with the caller.
    std::FILE* m_in;
    const GridFileInfo* m_parent;
    bool m_ascii;
    std::vector<char> m_buffer;
};

// The kept window of each sub-grid of the new grid inside its parent's sub-grid.
class CWindowSource : public CGtgShiftSource {
public:
    CWindowSource(CGtgShiftSource& parentSource, const GridFileInfo* parent,
                  const GridFileInfo* newGrid)
        : m_source(parentSource), m_parent(parent), m_newGrid(newGrid) {}
    // Row and column count from the corner of the kept window; the skips turn them into the
    // parent's. The same sub-grid index serves both tables.
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        const double unit = secondsPerAngleUnit(m_parent->GS_TYPE);
        const ReadWindow w =
            CGridWriter::ComputeReadWindow(m_parent->pSubGrids, m_newGrid->pSubGrids, subGrid, unit);
        const SubGridInfo& g = m_parent->pSubGrids[subGrid];
        const std::int64_t rows = rowSteps(g, unit) + 1;
        // The run must stay within one parent row, because the source below would otherwise run on
        // into the next row without noticing. With 10 input columns and a skip of 3, a run of 7
        // from column 0 passes and one of 8 is refused.
        if (w.rowSkip < 0 || w.columnSkip < 0 || w.rowSkip + row >= rows ||
            w.columnSkip + column + count > w.inputColumns)
            return kBinaryShiftReadFailed;
        return m_source.ReadNodes(subGrid, w.rowSkip + row, w.columnSkip + column, count, values);
    }

private:
    CGtgShiftSource& m_source;
    const GridFileInfo* m_parent;
    const GridFileInfo* m_newGrid;
};

} // namespace

// Fills the gaps in the caller's options in order: the caller's own value first, then what an
// earlier conversion left in a .tif parent, and for the source name the parent's file name last.
int writeGtgFromParent(std::FILE* in, std::FILE* out, const GridFileInfo* parent, const GridFileInfo* newGrid,
                       const GtgWriteOptions& options, const std::function<void(double)>& progress,
                       std::string& detail) {
    GtgWriteOptions written = options;
    // The unit follows the parent's header, whatever the caller's options held.
    written.unitSeconds = secondsPerAngleUnit(parent->GS_TYPE);
    if (written.sourceName.empty())
        written.sourceName = utf8Text(std::filesystem::path(utf8Path(parent->szFileName)).filename());
    std::unique_ptr<CGtgShiftSource> records;
    CGtgReader reader;
    if (isGtgType(parent->szFileType)) {
        if (int code = reader.Open(parent->szFileName); code != kSuccess) {
            detail = reader.Detail();
            return code;
        }
        // A .tif converted again keeps what its first conversion wrote, unless told otherwise.
        const GtgWriteOptions& before = reader.WrittenWith();
        // Tests the caller's options, not the copy: the copy already has the file name as its
        // default and would look as if it had been set.
        if (options.sourceName.empty() && !before.sourceName.empty())
            written.sourceName = before.sourceName;
        if (written.copyright.empty())
            written.copyright = before.copyright;
        if (written.areaOfUse.empty())
            written.areaOfUse = before.areaOfUse;
        if (written.sourceEpsg == 0)
            written.sourceEpsg = before.sourceEpsg;
        if (written.targetEpsg == 0)
            written.targetEpsg = before.targetEpsg;
        // Keywords and END value are taken as one set, so a caller's own kept records are not
        // mixed with those of the earlier conversion.
        if (!written.keepsRecords && before.keepsRecords) {
            written.keepsRecords = true;
            written.systemFKeyword = before.systemFKeyword;
            written.systemTKeyword = before.systemTKeyword;
            written.endValue = before.endValue;
        }
    } else {
        records.reset(new CRecordSource(in, parent, gridFileType(parent->szFileType) == kTypeAscii));
    }
    CGtgShiftSource& base = records ? *records : static_cast<CGtgShiftSource&>(reader);
    CWindowSource window(base, parent, newGrid);
    const int code = writeGtg(out, *newGrid, window, written, &detail, progress);
    // The writer's own explanation wins; the reader's is used only when the writer left none.
    if (code != kSuccess && detail.empty() && !reader.Detail().empty())
        detail = reader.Detail();
    return code;
}

void keptIntoGtg(const KeptRecords& kept, GtgWriteOptions& options) {
    // Takes the full fixed width, trailing blanks included, and leaves out only the terminator.
    options.systemFKeyword.assign(kept.systemF, kNameSize - 1);
    options.systemTKeyword.assign(kept.systemT, kNameSize - 1);
    options.endValue = kept.endValue;
    options.keepsRecords = true;
}

void keptFromGtg(const GtgWriteOptions& written, KeptRecords& kept) {
    // Without kept records the caller's values stay as they are.
    if (!written.keepsRecords)
        return;
    std::memcpy(kept.systemF, written.systemFKeyword.data(), kNameSize - 1);
    std::memcpy(kept.systemT, written.systemTKeyword.data(), kNameSize - 1);
    kept.endValue = written.endValue;
}

namespace {

// Bytes written between two requests that the system take them to the disk.
constexpr std::size_t kWriteBackBytes = std::size_t{8} << 20;
// A sub-grid's records below this are written on the caller's thread: over many small
// sub-grids, starting a thread for each cost more than the overlap saves.
constexpr std::int64_t kWriteBehindBytes = std::int64_t{4} << 20;

// Writes one buffer at a time on a thread of its own, so that the system's copy of one
// overlaps the filling of the next; on the caller's thread when not threaded or no thread
// can start. A failed write's errno is the caller's again when Write or Finish says so.
class CWriteBehind {
public:
    CWriteBehind(std::FILE* out, bool threaded) : m_out(out) {
        // The thread starts in the body, when all members are initialised; m_thread is declared
        // before the lock and flags that run uses. If the start fails, m_thread stays unjoinable,
        // which is how Write and Finish recognise the unthreaded mode.
        try {
            if (threaded)
                m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }
    ~CWriteBehind() { Finish(); }
    CWriteBehind(const CWriteBehind&) = delete;
    CWriteBehind& operator=(const CWriteBehind&) = delete;

    // Waits for the buffer handed over before, then takes this one, which stays untouched
    // until the next call returns; false when a write failed.
    bool Write(const void* bytes, std::size_t size) {
        if (!m_thread.joinable())
            return writeNow(bytes, size) || failed();
        std::unique_lock<std::mutex> lock(m_lock);
        m_idle.wait(lock, [this] { return !m_busy; });
        // With a thread, a failure shows up one call late: this reports the previous buffer, and
        // the new one is not taken.
        if (m_error >= 0)
            return failed();
        m_bytes = bytes;
        m_size = size;
        m_busy = true;
        lock.unlock();
        m_wake.notify_one();
        return true;
    }
    // Waits for the last buffer and ends the thread; false when a write failed.
    bool Finish() {
        if (m_thread.joinable()) {
            {
                // The lock must be released before join, since run needs it to wake and see
                // m_stop. A second call, such as the destructor's after an explicit Finish, finds
                // no joinable thread and only repeats the result.
                std::unique_lock<std::mutex> lock(m_lock);
                m_idle.wait(lock, [this] { return !m_busy; });
                m_stop = true;
            }
            m_wake.notify_one();
            m_thread.join();
        }
        return m_error < 0 || failed();
    }

private:
    bool failed() {
        // errno belongs to each thread, so the writing thread's value has to be stored and set
        // again on the caller's.
        errno = m_error;
        return false;
    }
    // On the writing thread, or the caller's without one.
    bool writeNow(const void* bytes, std::size_t size) {
        // Cleared so that a failure that sets no errno is stored as 0 rather than as a stale code;
        // 0 still counts as failed, because only -1 means none.
        errno = 0;
        if (std::fwrite(bytes, 1, size, m_out) != size) {
            m_error = errno;
            return false;
        }
        // With full buffers of 1 MiB, every eighth write asks for the write-back.
        if ((m_pending += size) >= kWriteBackBytes) {
            startWriteBack(m_out);
            m_pending = 0;
        }
        return true;
    }
    void run() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            // The condition is tested before sleeping, so a buffer handed over before the thread
            // first gets here is not missed.
            m_wake.wait(lock, [this] { return m_busy || m_stop; });
            // Being awake without a buffer means stop; a buffer that is waiting is written first.
            if (!m_busy)
                return;
            const void* bytes = m_bytes;
            const std::size_t size = m_size;
            lock.unlock();
            int error = -1;
            if (!writeNow(bytes, size))
                error = m_error;
            lock.lock();
            m_error = error >= 0 ? error : m_error;
            m_busy = false;
            m_idle.notify_all();
        }
    }

    std::FILE* m_out;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake, m_idle;
    const void* m_bytes = nullptr;
    std::size_t m_size = 0;
    // While m_busy is set, the buffer belongs to the writing thread. Both flags change only under
    // m_lock.
    bool m_busy = false, m_stop = false;
    int m_error = -1;          // errno of the failed write; -1 while none failed
    std::size_t m_pending = 0; // the writing thread's alone
};

// A float whose exponent bits are all ones is an infinity or a NaN: 0x7f800000 and 0x7fc00000 both
// match the mask, while 1.0 (0x3f800000) does not. The loop has no early exit, which lets the
// compiler vectorise it.
bool allFinite(const float* values, std::size_t count) {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < count; ++i)
        bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(values[i]) & 0x7f800000u) == 0x7f800000u);
    return bad == 0;
}

} // namespace

// Expects a reader already opened on the parent. The count in written is added to, never reset,
// and after a failure it still includes the buffers handed over before.
int copyGtgToRecords(CGtgReader& reader, std::FILE* out, const GridFileInfo* parent,
                     const GridFileInfo* newGrid, int index, bool asciiOut, std::int64_t& written,
                     std::string& detail) {
    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    const SubGridInfo& e = newGrid->pSubGrids[index];
    const std::int64_t columns = columnSteps(e, unit) + 1, rows = rowSteps(e, unit) + 1;
    CWindowSource window(reader, parent, newGrid);
    // Longest run per read: a row of 40000 columns is read as 16384, 16384 and 7232 nodes.
    constexpr std::int64_t kNodes = 16384;
    auto notFinite = [&] {
        detail = "Sub-grid " + trimmedName(e.SUB_NAME) + ": a shift value is not a finite number.\n";
        return kShiftValueUnfit;
    };
    // The detail stays empty when the reader has none, as when the window refuses the request
    // itself.
    auto readFailed = [&](int code) {
        detail = reader.Detail().empty() ? std::string() : reader.Detail() + "\n";
        return code;
    };
    if (!asciiOut) {
        // Records are the four values back to back: rows gathered into a MiB (still in the
        // core's cache when checked and written), checked and written at once; little-endian
        // output is the floats' own bytes.
        constexpr std::int64_t kBufferNodes = std::int64_t{1} << 16;
        const bool native = std::endian::native == std::endian::little && newGrid->byteOrder == ByteOrder::Little;
        // Two buffers: one filled while the other is written.
        const std::size_t valueCount = static_cast<std::size_t>(std::min(kBufferNodes, rows * columns)) * 4;
        std::vector<float> values[2] = {std::vector<float>(valueCount), std::vector<float>(valueCount)};
        std::vector<unsigned char> bytes[2];
        if (!native)
            bytes[0].resize(valueCount * 4), bytes[1].resize(valueCount * 4);
        const std::int64_t capacity = static_cast<std::int64_t>(valueCount / 4);
        std::int64_t filled = 0;
        int side = 0;
        // Declared after the buffers so that it is destroyed before them: on an early return its
        // destructor waits for the write in progress while that memory still exists. The threshold
        // of 4 MiB is reached at 262144 nodes.
        CWriteBehind writer(out, rows * columns * 16 >= kWriteBehindBytes);
        auto flush = [&]() -> int {
            const std::size_t count = static_cast<std::size_t>(filled) * 4;
            const std::vector<float>& v = values[side];
            if (!allFinite(v.data(), count))
                return notFinite();
            const void* from = v.data();
            if (!native) {
                for (std::size_t i = 0; i < count; ++i)
                    putFloat(bytes[side].data() + 4 * i, v[i], newGrid->byteOrder);
                from = bytes[side].data();
            }
            // Once this returns, the other buffer has been written, because Write waits for it
            // first; that is what allows the switch of side below.
            if (!writer.Write(from, count * 4))
                return kOutputWriteFailed;
            written += static_cast<std::int64_t>(count) * 4;
            filled = 0;
            side ^= 1;
            return kSuccess;
        };
        for (std::int64_t row = 0; row < rows; ++row)
            for (std::int64_t column = 0; column < columns; column += kNodes) {
                // capacity is at least a read: 2^16 nodes, or the whole sub-grid.
                const std::int64_t n = std::min(kNodes, columns - column);
                // Flushes before the read, so a run is never split between buffers. With 1000
                // columns, 65 rows fill 65000 nodes, and the 66th would pass 65536.
                if (filled + n > capacity)
                    if (int code = flush(); code != kSuccess)
                        return code;
                if (int code = window.ReadNodes(index, row, column, n, values[side].data() + 4 * filled);
                    code != kSuccess)
                    return readFailed(code);
                filled += n;
            }
        if (int code = filled > 0 ? flush() : kSuccess; code != kSuccess)
            return code;
        // Only Finish can tell whether the last buffer reached the file, so success must not be
        // returned without it.
        return writer.Finish() ? kSuccess : kOutputWriteFailed;
    }
    std::vector<float> values(static_cast<std::size_t>(kNodes) * 4);
    // Sized for the longest line the formatter may produce, since the length is checked only after
    // the line is written into the buffer.
    std::vector<char> bytes(static_cast<std::size_t>(kNodes) * kAsciiShiftLineMax);
    for (std::int64_t row = 0; row < rows; ++row) {
        for (std::int64_t column = 0; column < columns; column += kNodes) {
            const std::int64_t n = std::min(kNodes, columns - column);
            if (int code = window.ReadNodes(index, row, column, n, values.data()); code != kSuccess)
                return readFailed(code);
            if (!allFinite(values.data(), static_cast<std::size_t>(n) * 4))
                return notFinite();
            std::size_t produced = 0;
            for (std::int64_t k = 0; k < n; ++k) {
                const std::size_t length = formatAsciiShift(&values[static_cast<std::size_t>(4 * k)],
                                                            bytes.data() + produced);
                // Readers find an ASCII record by multiplying its number by the line length, so
                // one line of another length would displace all after it. The run is written only
                // after the loop, so none of its lines reach the file.
                if (length != kAsciiShiftLine) {
                    detail = "Sub-grid " + trimmedName(e.SUB_NAME) +
                             ": a shift value does not fit the ten columns of an ASCII grid.\n";
                    return kShiftValueUnfit;
                }
                produced += length;
            }
            if (std::fwrite(bytes.data(), 1, produced, out) != produced)
                return kOutputWriteFailed;
            written += static_cast<std::int64_t>(produced);
        }
    }
    return kSuccess;
}
