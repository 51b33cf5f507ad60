// Reads a Geodetic TIFF grid through libtiff into the NTv2 header records and serves its
// shift values node by node in NTv2's order (CGtgShiftSource), so that every reader and
// writer of the tool takes a .tif as it takes a .gsb.
//
// The header comes from this tool's own metadata items when the file has them and they
// agree with its georeferencing (a grid converted here comes back field for field), else from
// the GeoTIFF tags and GDAL's items as PROJ reads them: the tree from grid_name and
// parent_grid_name, or from the extents.
//
// The blocks a read needs are decoded together, on a few threads for a large sub-grid, and
// the next row of blocks in the direction of the reads is decoded behind while this one is
// served; what is decoded stays in a cache of 32 MiB, a row of blocks across a very wide grid
// taken a few rows at a time. One thread at a time uses a reader.
#pragma once

#include "GridFileInfo.h"
#include "GtgWriter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// What the file says of one sub-grid's IFD beyond the NTv2 header, for validation.
struct GtgIfdFacts {
    int ifd = 0;                 // position in the file's chain, from 0
    std::uint32_t width = 0, height = 0;
    int samples = 0;
    bool pixelIsPoint = true;
    bool hasType = false;        // TYPE item present
    bool samplesInOrder = true;  // latitude_offset, then longitude_offset
    bool namedParentMissing = false; // parent_grid_name names no IFD
    std::string gridName, parentName;
};

class CGtgReader : public CGtgShiftSource {
public:
    CGtgReader();
    ~CGtgReader() override;
    CGtgReader(const CGtgReader&) = delete;
    CGtgReader& operator=(const CGtgReader&) = delete;

    // kSuccess, or kInputNotOpened, kInputTypeUnsupported (not a TIFF grid this tool reads:
    // sample format, sample count) or kGridCorrupt, with Detail() naming the IFD and tag.
    int Open(const std::string& path);
    // The same over bytes in memory (kept by the caller while the reader is open).
    int OpenMemory(const unsigned char* bytes, std::size_t size);

    const std::string& Detail() const { return m_detail; }
    // Fields the file lacks and the reader filled in, one line each.
    const std::vector<std::string>& Warnings() const { return m_warnings; }

    // The header record: pSubGrids points into the reader, valid while it lives. szFileName
    // and szFileType are left empty for the caller.
    const GridFileInfo& Header() const { return m_header; }
    const std::vector<GtgIfdFacts>& Facts() const { return m_facts; } // in sub-grid order
    // The options a writer takes to give the same file again (ImageDescription's source,
    // DateTime, Copyright, CRS codes, area of use, accuracy unit, accuracies).
    const GtgWriteOptions& WrittenWith() const { return m_writtenWith; }

    // NTv2 order: row 0 south, column 0 east; longitude shifts positive west.
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override;

    // The bytes of decoded blocks held (32 MiB by default, half of it for the row of blocks
    // decoded ahead) and the decoding threads beside the caller's, then taken for every
    // sub-grid (by default one less than the cores, at most 7, and only for sub-grids of
    // 4 MiB or more; 0: none, nothing decoded ahead). For tests and measurements: the values
    // read are the same whatever these are.
    void Tune(std::size_t cacheBytes, int threads);

private:
    struct Impl;
    int finishOpen();
    std::unique_ptr<Impl> m_impl;
    GridFileInfo m_header{};
    std::vector<SubGridInfo> m_table;
    std::vector<GtgIfdFacts> m_facts;
    std::vector<std::string> m_warnings;
    GtgWriteOptions m_writtenWith;
    std::string m_detail;
};

// The header of the .tif at path, for the header reader: the overview record and the
// sub-grid table. kSuccess or the reader's code; the detail and warnings of the last call on
// this thread stay readable until the next.
int readGtgHeader(const std::string& path, GridFileInfo& overview, std::vector<SubGridInfo>& table);
const std::string& lastGtgHeaderDetail();
// Called by the header reader before every read, whatever the encoding, so that the two
// speak of the last read only.
void forgetGtgHeaderFacts();
const std::vector<std::string>& lastGtgHeaderWarnings();
