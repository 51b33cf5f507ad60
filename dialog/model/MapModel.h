// The map's behaviour without a toolkit: the view (zoom about the pointer, pan, fit), what the
// pointer does on it (drag a rectangle or move and resize the one shown for the new limits, in
// location mode click the location and drag the radius, click a sub-grid to select it and
// double-click to adopt it) and the status line under the pointer (position, sub-grid,
// nearest node, shifts and accuracies from the engine's point query). A view (Qt, Win32)
// forwards its pointer, wheel and key events here in pixels of the picture, draws
// drawGridMap() through View() and Scene(), and shows Cursor() and StatusLines().
#pragma once

#include "DialogModel.h"
#include "MapDrawing.h"
#include "MapView.h"
#include "PointQuery.h"

#include <memory>
#include <string>
#include <vector>

enum class MapButton { Left, Middle, Right };
enum class MapKey { ZoomIn, ZoomOut, PanLeft, PanRight, PanUp, PanDown, FitGrid, FitLimits };
enum class MapCursor { Arrow, Cross, Move, Pan, SizeNorthSouth, SizeEastWest, SizeNorthEast, SizeNorthWest };

// The limits a rectangle drawn on the map gives, in whole seconds (positive north and west):
// each edge snapped by the engine onto the node lines of the sub-grid family it lies on (else
// the family under the rectangle's centre, or overlapped most), as Extract will snap that
// family; unsnapped where the rectangle meets no sub-grid.
PlanLimits drawnLimits(const GridFileInfo& grid, const GeoBox& box);
// The finest sub-grid that holds the point (degrees, north and east positive); -1 for none.
// Siblings sharing an edge: the first in the file.
int subGridAtPoint(const GridFileInfo& grid, const std::vector<int>& depth, double latitude,
                   double longitude);

class CMapModel {
public:
    explicit CMapModel(CDialogModel& model);
    ~CMapModel();
    CMapModel(const CMapModel&) = delete;
    CMapModel& operator=(const CMapModel&) = delete;

    // --- events in ---------------------------------------------------------------------------
    // The picture's size in pixels.
    void Resize(double width, double height);
    // After each plan of the preview: the grid (refitted when another one is open), the
    // limits and location shown.
    void ShowState(const PreviewState& state);
    void FitGrid();
    // False when no limits are shown.
    bool FitNewLimits();
    // Wheel notches (positive: away from the user, closer) about the pointer.
    void Wheel(double x, double y, double notches);
    void Key(MapKey key);
    // The point (degrees, north and east positive) at the plot's centre pixel.
    void CentreOn(double latitude, double longitude);
    void Press(double x, double y, MapButton button);
    void Move(double x, double y);
    void Release(double x, double y);
    void DoubleClick(double x, double y);
    void Leave();

    // --- state out ---------------------------------------------------------------------------
    const MapView& View() const { return m_view; }
    // The map's scene over the preview's state (which must outlive the scene).
    MapScene Scene(const PreviewState& state) const;
    MapCursor Cursor() const { return m_cursor; }
    // Three lines: the position and its sub-grid; the nearest node; the values interpolated
    // there.
    // A hint of what the pointer does while it is off the grid.
    const std::vector<std::string>& StatusLines() const { return m_status; }
    // Changes whenever the picture or the status changes.
    unsigned Revision() const { return m_nRevision; }
    // The sub-grid drawn under a pixel, -1 for none.
    int SubGridAt(double x, double y) const;
    bool Dragging() const { return m_drag != Drag::None && m_drag != Drag::Pending; }
    // The grid the map shows (its copy of the open grid's records), or null.
    const GridFileInfo* Grid() const { return m_grid.pSubGrids != nullptr ? &m_grid : nullptr; }
    const std::vector<int>& Order() const { return m_order; }
    // Changes whenever the map takes another grid's records.
    unsigned GridCopied() const { return m_nGridCopied; }

    // The status lines for a point (degrees, north and east positive).
    std::vector<std::string> StatusAt(double latitude, double longitude);

private:
    enum class Drag { None, Pending, NewBox, Move, Resize, Pan, Radius };
    enum Edge { kNorth = 1, kSouth = 2, kEast = 4, kWest = 8 };
    void TakeGrid();
    // Which edges of the limits shown lie under the pixel (a corner gives two), 0 for none;
    // inside tells whether the pixel lies within them.
    int EdgesAt(double x, double y, bool& inside) const;
    MapCursor CursorAt(double x, double y) const;
    void DragTo(double x, double y);
    void Hover(double x, double y);
    void Changed() { ++m_nRevision; }
    GeoBox BoxFromPixels(double x1, double y1, double x2, double y2) const;

    CDialogModel& m_model;
    MapView m_view;
    bool m_bFitted = false;
    // A copy of the open grid's records, as the preview keeps its own.
    GridFileInfo m_grid{};
    std::vector<SubGridInfo> m_table;
    std::vector<int> m_order;
    std::vector<int> m_depth;
    unsigned m_nGridCopied = ~0u;
    std::string m_strGridPath;
    std::unique_ptr<CPointQuery> m_query;

    bool m_bLimitsShown = false;
    GeoBox m_limits; // the limits shown (typed), degrees
    bool m_bLocationMode = false;
    bool m_bLocationShown = false;
    double m_dLocationLatitude = 0.0;  // degrees, north positive
    double m_dLocationLongitude = 0.0; // degrees, east positive

    Drag m_drag = Drag::None;
    MapButton m_pressButton = MapButton::Left;
    double m_pressX = 0.0, m_pressY = 0.0, m_lastX = 0.0, m_lastY = 0.0;
    int m_nResizeEdges = 0;
    GeoBox m_dragStart; // the limits when a move or resize began
    GeoBox m_dragBox;   // the rectangle as dragged, unsnapped
    MapCursor m_cursor = MapCursor::Arrow;
    std::vector<std::string> m_status;
    unsigned m_nRevision = 0;
};
