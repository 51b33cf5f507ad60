// The shift records of an opened grid, read from the file by offset: a sub-grid's rows one at a
// time, in any encoding (binary of either byte order, ASCII, GeoTIFF), never the whole grid. The point query, the
// comparison, the statistics and the shading all read through it.
//
// A record holds four values in seconds of arc: the latitude shift (positive north), the
// longitude shift (positive west, as NTv2 has it) and their two accuracies. Rows run from the
// south, and the records of a row from the east (NTv2's order), so record k (from 0) of a
// sub-grid with C columns is row k / C, column k % C counted westward.
#pragma once

#include "GridFileInfo.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline constexpr int kNodeValues = 4;

// Rows and columns of a sub-grid as the engine counts them (see GridGeometry.h).
struct SubGridShape {
    std::int64_t rows = 0;
    std::int64_t columns = 0;
};

class CGtgReader;

// Rows of four values per node, sub-grid by sub-grid: a grid's own records (CNodeReader) or
// values made from them (the differences of two grids), for whatever colours or sums them.
class CNodeSource {
public:
    virtual ~CNodeSource() = default;
    virtual SubGridShape shape(int subGrid) const = 0;
    // The row's kNodeValues floats per node, east to west, valid until the next call; nullptr
    // on a failed read, with lastError() and lastProblem().
    virtual const float* row(int subGrid, std::int64_t row) = 0;
    virtual int lastError() const = 0;
    virtual const std::string& lastProblem() const = 0;
};

class CNodeReader : public CNodeSource {
public:
    // grid is the header as read (its table gives each sub-grid's first record); the file is
    // opened here, read-only, and closed with the reader. cacheBytes bounds the rows kept.
    CNodeReader(const GridFileInfo& grid, std::size_t cacheBytes = std::size_t{32} << 20);
    ~CNodeReader() override;
    CNodeReader(const CNodeReader&) = delete;
    CNodeReader& operator=(const CNodeReader&) = delete;

    // 0, or the code the file gets: 1 when it cannot be opened, the GeoTIFF reader's code for
    // a .tif it refuses, 24 when the file no longer holds the sub-grids of the header.
    int openCode() const { return m_openCode; }
    const std::string& openProblem() const { return m_problem; }
    bool ascii() const { return m_ascii; }
    // The GeoTIFF reader of a .tif (its IFDs' names, for the tree), else nullptr.
    const CGtgReader* gtg() const { return m_gtg.get(); }
    SubGridShape shape(int subGrid) const override {
        return m_shapes[static_cast<std::size_t>(subGrid)];
    }

    // The row's records, kNodeValues floats each, east to west; nullptr when the row cannot be
    // read (a file cut short or changed, an ASCII line not where its place says), with the
    // code in lastError(). The pointer stays valid until the next call.
    const float* row(int subGrid, std::int64_t row) override;
    // One node's four values (column counted from the east); false as for row.
    bool node(int subGrid, std::int64_t row, std::int64_t column, float values[kNodeValues]);
    int lastError() const override { return m_lastError; }
    // The problem of the last failed read, with the sub-grid and row, for a message.
    const std::string& lastProblem() const override { return m_problem; }

private:
    bool readRow(int subGrid, std::int64_t row, float* into);
    bool fail(int subGrid, std::int64_t row, const char* what);

    const GridFileInfo& m_grid;
    std::FILE* m_file = nullptr;
    std::unique_ptr<CGtgReader> m_gtg;
    int m_openCode = 0;
    bool m_ascii = false;
    std::vector<SubGridShape> m_shapes;
    std::vector<char> m_bytes; // one row as read
    // Rows kept, by sub-grid and row; dropped all at once when the bound is reached (the
    // queries' rows repeat, a stream's do not).
    std::vector<std::vector<std::unique_ptr<float[]>>> m_rows;
    std::vector<std::pair<int, std::int64_t>> m_kept;
    std::size_t m_cachedBytes = 0;
    std::size_t m_cacheBytes;
    int m_lastError = 0;
    std::string m_problem;
};
