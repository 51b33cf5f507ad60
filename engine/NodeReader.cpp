/*
 * Serves single nodes and whole rows of shift values from a grid file, keeping rows already read
 * in memory up to a byte limit. node asks row, and row looks in the cache before readRow goes to
 * the file, either through a GTG reader or by computed position in a .gsb or .asc. The constructor
 * does not throw when the file fails to open; it records a result code, and later reads fail with
 * a message.
 */
#include "NodeReader.h"

#include "FilePosition.h"
#include "GridGeometry.h"
#include "GridRecords.h"
#include "GtgReader.h"
#include "GtgWriter.h"
#include "ResultCodes.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cstring>
#include <string_view>

CNodeReader::CNodeReader(const GridFileInfo& grid, std::size_t cacheBytes)
    : m_grid(grid), m_cacheBytes(cacheBytes) {
    m_ascii = sameTextIgnoringCase(grid.szFileType, "asc");
    const double unit = secondsPerAngleUnit(grid.GS_TYPE);
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        // Nodes are one more than steps in each direction. Later range checks and file positions
        // rest on these shapes.
        m_shapes.push_back({rowSteps(g, unit) + 1, columnSteps(g, unit) + 1});
    }
    m_rows.resize(m_shapes.size());
    if (isGtgType(grid.szFileType)) {
        m_gtg = std::make_unique<CGtgReader>();
        m_openCode = m_gtg->Open(grid.szFileName);
        if (m_openCode != kSuccess) {
            m_problem = m_gtg->Detail();
            return;
        }
        // The reader serves its own table: it must be the one the header showed.
        const GridFileInfo& now = m_gtg->Header();
        // Rows are asked for by index, so a changed count, order or name of sub-grids would return
        // another sub-grid's values under the old header.
        bool same = now.NUM_FILE == grid.NUM_FILE;
        for (int i = 0; same && i < grid.NUM_FILE; ++i)
            same = now.pSubGrids[i].GS_COUNT == grid.pSubGrids[i].GS_COUNT &&
                   sameName(now.pSubGrids[i].SUB_NAME, grid.pSubGrids[i].SUB_NAME);
        if (!same) {
            m_openCode = kInputChanged;
            m_problem = "the file no longer holds the sub-grids its header showed";
        }
        return;
    }
    m_file = openUtf8File(grid.szFileName, "rb");
    if (m_file == nullptr)
        m_openCode = kInputNotOpened;
}

CNodeReader::~CNodeReader() {
    if (m_file != nullptr)
        std::fclose(m_file);
}

// Returns false in every case, so a caller can record the problem and leave in one statement. The
// row is counted from 1 in the message.
bool CNodeReader::fail(int subGrid, std::int64_t row, const char* what) {
    m_lastError = m_ascii ? kAsciiShiftReadFailed : kBinaryShiftReadFailed;
    m_problem = "sub-grid " + trimmedName(m_grid.pSubGrids[subGrid].SUB_NAME) + ", row " +
                std::to_string(row + 1) + ": " + what;
    return false;
}

bool CNodeReader::readRow(int subGrid, std::int64_t row, float* into) {
    const SubGridInfo& g = m_grid.pSubGrids[subGrid];
    const SubGridShape s = shape(subGrid);
    // The stored node count must equal rows times columns. If they disagree, positions computed
    // from the column count cannot be relied on.
    if (row < 0 || row >= s.rows || s.rows * s.columns != g.GS_COUNT)
        return fail(subGrid, row, "no such row");
    if (m_gtg) {
        // The open code is tested first, so ReadNodes is never called on a reader that failed to
        // open.
        if (m_openCode != kSuccess || m_gtg->ReadNodes(subGrid, row, 0, s.columns, into) != kSuccess)
            return fail(subGrid, row, m_openCode != kSuccess ? "the file cannot be read"
                                                              : m_gtg->Detail().c_str());
        return true;
    }
    if (m_file == nullptr)
        return fail(subGrid, row, "the file cannot be opened");
    const auto columns = static_cast<std::size_t>(s.columns);
    const std::size_t stride = m_ascii ? kAsciiShiftLine : kBinaryRecordSize;
    const std::int64_t first = (m_ascii ? g.posAsciiStart : g.lBinaryOffset) +
                               row * s.columns * static_cast<std::int64_t>(stride);
    m_bytes.resize(columns * stride);
    if (!seekTo(m_file, first) || std::fread(m_bytes.data(), 1, m_bytes.size(), m_file) !=
                                      m_bytes.size())
        return fail(subGrid, row, "the file ends before the row");
    for (std::size_t k = 0; k < columns; ++k) {
        const char* record = m_bytes.data() + k * stride;
        if (!m_ascii) {
            decodeBinaryShift(reinterpret_cast<const unsigned char*>(record), into + k * kNodeValues,
                              m_grid.byteOrder);
            continue;
        }
        // Read by place: a line of another length puts every later record elsewhere.
        if (record[kAsciiShiftText] != '\r' || record[kAsciiShiftText + 1] != '\n' ||
            !parseAsciiShift(std::string_view(record, kAsciiShiftText), into + k * kNodeValues))
            return fail(subGrid, row, "a shift line is not four numbers in 40 characters");
    }
    return true;
}

// The pointer stays good only until a later call has to empty the cache, so callers should not
// hold one row while asking for another.
const float* CNodeReader::row(int subGrid, std::int64_t row) {
    if (subGrid < 0 || static_cast<std::size_t>(subGrid) >= m_shapes.size() || row < 0 ||
        row >= shape(subGrid).rows) {
        fail(subGrid < 0 || static_cast<std::size_t>(subGrid) >= m_shapes.size() ? 0 : subGrid,
             row, "no such row");
        return nullptr;
    }
    auto& rows = m_rows[static_cast<std::size_t>(subGrid)];
    // The slots for a sub-grid's rows are made on its first use; those not yet read are null.
    if (rows.empty())
        rows.resize(static_cast<std::size_t>(shape(subGrid).rows));
    std::unique_ptr<float[]>& kept = rows[static_cast<std::size_t>(row)];
    if (kept)
        return kept.get();
    const auto columns = static_cast<std::size_t>(shape(subGrid).columns);
    const std::size_t bytes = columns * kNodeValues * sizeof(float);
    // When the next row would pass the limit, all kept rows are dropped at once. With a limit of
    // 1000 bytes and rows of 400, the third row empties the cache and is then held alone. A row
    // larger than the limit is still read and kept. The slots themselves are not resized, so the
    // reference kept stays valid.
    if (m_cachedBytes + bytes > m_cacheBytes) {
        for (const auto& [g, r] : m_kept)
            m_rows[static_cast<std::size_t>(g)][static_cast<std::size_t>(r)].reset();
        m_kept.clear();
        m_cachedBytes = 0;
    }
    std::unique_ptr<float[]> values(new float[columns * kNodeValues]);
    // The row is counted and stored only after a complete read, so a failed one leaves its slot
    // empty and is tried again at the next request.
    if (!readRow(subGrid, row, values.get()))
        return nullptr;
    m_cachedBytes += bytes;
    m_kept.emplace_back(subGrid, row);
    kept = std::move(values);
    return kept.get();
}

bool CNodeReader::node(int subGrid, std::int64_t row, std::int64_t column,
                       float values[kNodeValues]) {
    // Comes before the column check because it also proves the sub-grid index, which shape and
    // fail use below.
    const float* r = this->row(subGrid, row);
    if (r == nullptr)
        return false;
    if (column < 0 || column >= shape(subGrid).columns)
        return fail(subGrid, row, "no such column");
    // Copied out, so the caller's values outlast the cached row.
    std::memcpy(values, r + column * kNodeValues, sizeof(float) * kNodeValues);
    return true;
}
