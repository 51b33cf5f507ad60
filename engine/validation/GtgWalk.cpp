// The release check of a Geodetic TIFF grid: what libtiff and the reader refuse, the profile's
// own faults (TYPE, sample order, parent_grid_name, PixelIsPoint), then the header and tree
// checks and every shift value, as for the NTv2 encodings.
#include "GridWalk.h"

#include "GtgReader.h"
#include "GridGeometry.h"
#include "ResultCodes.h"

#include <algorithm>
#include <vector>

// Opens the grid through the reader, copies its headers into the report, then goes over the
// sub-grids twice: first their facts and header fields, followed by the tree check, then their
// shift values. A file that does not open gives one finding and an empty encoding, and the walk
// ends there. report.subGrids is filled before any finding about a sub-grid, because addFinding
// takes the name from that table.
void walkGtgGrid(const std::string& path, ValidationReport& report) {
    CGtgReader reader;
    report.encoding = "GeoTIFF";
    if (reader.Open(path) != kSuccess) {
        report.encoding.clear();
        addFinding(report, FindingSeverity::Error, -1, "TIFF", reader.Detail());
        return;
    }
    const GridFileInfo& h = reader.Header();
    report.overview = h;
    // The reader is local to this walk, so the report must not carry its table pointer away; the
    // entries themselves are copied instead.
    report.overview.pSubGrids = nullptr;
    report.subGrids.assign(h.pSubGrids, h.pSubGrids + h.NUM_FILE);
    for (const std::string& warning : reader.Warnings())
        addFinding(report, FindingSeverity::Warning, -1, "GDAL_METADATA", warning);
    const std::vector<GtgIfdFacts>& facts = reader.Facts();
    for (int i = 0; i < h.NUM_FILE; ++i) {
        // Facts and sub-grids share the index i; f.ifd is only the number shown in the messages.
        const GtgIfdFacts& f = facts[static_cast<std::size_t>(i)];
        const std::string ifd = "IFD " + std::to_string(f.ifd);
        if (!f.hasType)
            addFinding(report, FindingSeverity::Error, i, "TYPE",
                       ifd + " has no TYPE item in GDAL_METADATA: PROJ needs HORIZONTAL_OFFSET");
        if (!f.samplesInOrder)
            addFinding(report, FindingSeverity::Error, i, "DESCRIPTION",
                       ifd + "'s samples are not latitude_offset then longitude_offset, the "
                             "order PROJ reads");
        if (f.namedParentMissing)
            addFinding(report, FindingSeverity::Error, i, "parent_grid_name",
                       ifd + "'s parent_grid_name " + f.parentName + " names no IFD's grid_name");
        if (!f.pixelIsPoint)
            addFinding(report, FindingSeverity::Warning, i, "GTRasterTypeGeoKey",
                       ifd + " is not PixelIsPoint: grids give their values at the nodes");
        checkSubGridFields(report, i);
    }
    checkSubGridTree(report);

    const double unit = secondsPerAngleUnit(h.GS_TYPE);
    // Nodes per read, which bounds the buffer however wide a row is: 40000 columns are read as
    // 16384, 16384 and 7232 nodes.
    constexpr std::int64_t kNodes = 16384;
    std::vector<float> values(static_cast<std::size_t>(kNodes) * 4);
    for (int i = 0; i < h.NUM_FILE; ++i) {
        const SubGridInfo& g = h.pSubGrids[i];
        // Steps lie between nodes, so 10 steps make 11 columns.
        const std::int64_t columns = columnSteps(g, unit) + 1, rows = rowSteps(g, unit) + 1;
        CShiftCheck check(report, i, columns);
        bool failed = false;
        for (std::int64_t row = 0; row < rows && !failed; ++row)
            for (std::int64_t column = 0; column < columns && !failed; column += kNodes) {
                const std::int64_t n = std::min(kNodes, columns - column);
                if (reader.ReadNodes(i, row, column, n, values.data()) != kSuccess) {
                    addFinding(report, FindingSeverity::Error, i, "TileOffsets/StripOffsets",
                               reader.Detail());
                    // Ends both loops: a sub-grid gets one read finding at most, and the next one
                    // is still tried.
                    failed = true;
                } else {
                    check.addBlock(values.data(), static_cast<std::size_t>(n));
                }
            }
        // Runs after a failed read too, so the records checked before it are still reported and
        // counted.
        check.finish();
    }
}
