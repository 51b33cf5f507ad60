// The map's shading layer: each sub-grid's nodes coloured by a value (ShadeDrawing's modes,
// colours and units) through the map's view. Only what lies in sight is read and drawn, at
// most one node per pixel; sub-grids smaller than a pixel are left to their parents. The
// scale's range is the whole grid's, found once, so panning never recolours the map.
#pragma once

#include "DrawingCanvas.h"
#include "GridFileInfo.h"
#include "MapView.h"
#include "NodeReader.h"
#include "ShadeDrawing.h"

#include <memory>
#include <string>
#include <vector>

class CMapShading {
public:
    // grid (its path and table) must outlive the shading; nothing is read yet.
    CMapShading(const GridFileInfo& grid, ShadeMode mode);
    ~CMapShading();
    ShadeMode Mode() const { return m_mode; }
    // Reads every node once for the scale's range: 0, or the code of a failed read (1, 7, 8)
    // with the place in Problem().
    int Prepare();
    // The nodes in sight, parents first (order as mapDrawingOrder gives it).
    int Draw(DrawingCanvas& canvas, const MapView& view, const std::vector<int>& order);
    // The colour scale with its unit, in the plot's top right corner.
    void DrawScale(DrawingCanvas& canvas, const MapView& view) const;
    double Low() const { return m_low; }
    double High() const { return m_high; }
    const std::string& Problem() const { return m_problem; }

private:
    const GridFileInfo& m_grid;
    ShadeMode m_mode;
    std::unique_ptr<CNodeReader> m_reader;
    bool m_bPrepared = false;
    // What the reader and the range were made for: the map replaces its grid in place when
    // another one opens, and a reader of the old file must not serve the new table.
    const SubGridInfo* m_pPreparedTable = nullptr;
    int m_nPreparedCount = -1;
    std::string m_strPreparedFile;
    double m_low = 0.0, m_high = 1.0;
    std::string m_problem;
};
