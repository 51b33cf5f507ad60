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
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The shift records of a .gsb or .asc parent, read by position.
class CRecordSource : public CGtgShiftSource {
public:
    CRecordSource(std::FILE* in, const GridFileInfo* parent, bool ascii)
        : m_in(in), m_parent(parent), m_ascii(ascii) {}
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        const SubGridInfo& g = m_parent->pSubGrids[subGrid];
        const double unit = secondsPerAngleUnit(m_parent->GS_TYPE);
        const std::int64_t columns = columnSteps(g, unit) + 1;
        const std::int64_t stride = m_ascii ? kAsciiShiftLine : kBinaryRecordSize;
        const std::int64_t base = m_ascii ? g.posAsciiStart : g.lBinaryOffset;
        const int readCode = m_ascii ? kAsciiShiftReadFailed : kBinaryShiftReadFailed;
        const auto bytes = static_cast<std::size_t>(count * stride);
        m_buffer.resize(bytes);
        if (!seekTo(m_in, base + (row * columns + column) * stride))
            return m_ascii ? kAsciiPositionFailed : kBinaryPositionFailed;
        if (std::fread(m_buffer.data(), 1, bytes, m_in) != bytes)
            return readCode;
        for (std::int64_t k = 0; k < count; ++k) {
            const char* record = m_buffer.data() + k * stride;
            if (m_ascii) {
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
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        const double unit = secondsPerAngleUnit(m_parent->GS_TYPE);
        const ReadWindow w =
            CGridWriter::ComputeReadWindow(m_parent->pSubGrids, m_newGrid->pSubGrids, subGrid, unit);
        const SubGridInfo& g = m_parent->pSubGrids[subGrid];
        const std::int64_t rows = rowSteps(g, unit) + 1;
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

int writeGtgFromParent(std::FILE* in, std::FILE* out, const GridFileInfo* parent, const GridFileInfo* newGrid,
                       const GtgWriteOptions& options, const std::function<void(double)>& progress,
                       std::string& detail) {
    GtgWriteOptions written = options;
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
    if (code != kSuccess && detail.empty() && !reader.Detail().empty())
        detail = reader.Detail();
    return code;
}

void keptIntoGtg(const KeptRecords& kept, GtgWriteOptions& options) {
    options.systemFKeyword.assign(kept.systemF, kNameSize - 1);
    options.systemTKeyword.assign(kept.systemT, kNameSize - 1);
    options.endValue = kept.endValue;
    options.keepsRecords = true;
}

void keptFromGtg(const GtgWriteOptions& written, KeptRecords& kept) {
    if (!written.keepsRecords)
        return;
    std::memcpy(kept.systemF, written.systemFKeyword.data(), kNameSize - 1);
    std::memcpy(kept.systemT, written.systemTKeyword.data(), kNameSize - 1);
    kept.endValue = written.endValue;
}

namespace {

bool allFinite(const float* values, std::size_t count) {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i < count; ++i)
        bad |= static_cast<std::uint32_t>((std::bit_cast<std::uint32_t>(values[i]) & 0x7f800000u) == 0x7f800000u);
    return bad == 0;
}

} // namespace

int copyGtgToRecords(CGtgReader& reader, std::FILE* out, const GridFileInfo* parent,
                     const GridFileInfo* newGrid, int index, bool asciiOut, std::int64_t& written,
                     std::string& detail) {
    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    const SubGridInfo& e = newGrid->pSubGrids[index];
    const std::int64_t columns = columnSteps(e, unit) + 1, rows = rowSteps(e, unit) + 1;
    CWindowSource window(reader, parent, newGrid);
    constexpr std::int64_t kNodes = 16384;
    auto notFinite = [&] {
        detail = "Sub-grid " + trimmedName(e.SUB_NAME) + ": a shift value is not a finite number.\n";
        return kShiftValueUnfit;
    };
    auto readFailed = [&](int code) {
        detail = reader.Detail().empty() ? std::string() : reader.Detail() + "\n";
        return code;
    };
    if (!asciiOut) {
        // Records are the four values back to back: rows gathered into a few MiB, checked and
        // written at once (the system's write costs per call, and little-endian output is the
        // floats' own bytes).
        constexpr std::int64_t kBufferNodes = std::int64_t{1} << 18;
        const bool native = std::endian::native == std::endian::little && newGrid->byteOrder == ByteOrder::Little;
        std::vector<float> values(static_cast<std::size_t>(std::min(kBufferNodes, rows * columns)) * 4);
        std::vector<unsigned char> bytes(native ? 0 : values.size() * 4);
        const std::int64_t capacity = static_cast<std::int64_t>(values.size() / 4);
        std::int64_t filled = 0;
        // Bytes written since the system was last asked to take them to the disk.
        constexpr std::size_t kWriteBackBytes = std::size_t{8} << 20;
        std::size_t pending = 0;
        auto flush = [&]() -> int {
            const std::size_t count = static_cast<std::size_t>(filled) * 4;
            if (!allFinite(values.data(), count))
                return notFinite();
            const void* from = values.data();
            if (!native) {
                for (std::size_t i = 0; i < count; ++i)
                    putFloat(bytes.data() + 4 * i, values[i], newGrid->byteOrder);
                from = bytes.data();
            }
            if (std::fwrite(from, 4, count, out) != count)
                return kOutputWriteFailed;
            written += static_cast<std::int64_t>(count) * 4;
            filled = 0;
            if ((pending += count * 4) >= kWriteBackBytes) {
                startWriteBack(out);
                pending = 0;
            }
            return kSuccess;
        };
        for (std::int64_t row = 0; row < rows; ++row)
            for (std::int64_t column = 0; column < columns; column += kNodes) {
                // capacity is at least a read: 2^18 nodes, or the whole sub-grid.
                const std::int64_t n = std::min(kNodes, columns - column);
                if (filled + n > capacity)
                    if (int code = flush(); code != kSuccess)
                        return code;
                if (int code = window.ReadNodes(index, row, column, n, values.data() + 4 * filled); code != kSuccess)
                    return readFailed(code);
                filled += n;
            }
        return filled > 0 ? flush() : kSuccess;
    }
    std::vector<float> values(static_cast<std::size_t>(kNodes) * 4);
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
