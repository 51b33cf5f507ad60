/*
 * Turns pointer, wheel and key input on the map of the open grid into new limits, a location, a
 * radius or a chosen sub-grid, and supplies the cursor, status texts and scene to draw. ShowState
 * brings the dialog's state in; gestures go back to the dialog through m_model. A left press waits
 * as Pending until Move sees enough travel to choose a drag, and Release treats one still pending
 * as a click. The grid is held as a private copy, renewed when the dialog's revision changes.
 * Angles are signed degrees on the map and seconds, positive west, towards the dialog.
 */
#include "MapModel.h"

#include "ExtractInputs.h"
#include "HeaderText.h"
#include "Selection.h"
#include "SignedDegrees.h"
#include "SubGridTree.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kClickRoom = 4.0;   // pixels a press may move and still be a click
constexpr double kEdgeRoom = 5.0;    // pixels from an edge of the limits that grab it
constexpr double kWheelStep = 1.25;  // zoom per notch
constexpr double kKeyPan = 0.125;    // of the plot per arrow key

const char* const kHint =
    "Drag: new limits (or move and resize them) \u00b7 click: select a sub-grid, double-click: "
    "adopt it \u00b7 right-drag: pan \u00b7 wheel or +/\u2212: zoom";
const char* const kLocationHint =
    "Click: the location \u00b7 drag: the radius \u00b7 right-drag: pan \u00b7 wheel or "
    "+/\u2212: zoom";

// to_chars ignores the locale, so the decimal mark is a point on each system: fixed(12.5, 3) is
// "12.500".
std::string fixed(double value, int decimals) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                   decimals);
    return std::string(text, end.ptr);
}

// Degrees to the header's seconds: positive north, positive west.
double latitudeSeconds(double degrees) {
    return degrees * kSecondsPerDegree;
}
// Subtracting from 0.0 keeps the zero meridian from becoming -0.0. A longitude of -75 degrees
// gives +270000 seconds west.
double longitudeSeconds(double degreesEast) {
    return 0.0 - degreesEast * kSecondsPerDegree;
}

// W_LONG is the larger longitude, as west counts positive. The edges belong to the sub-grid, so a
// point on a shared edge is held by both neighbours and subGridAtPoint has to choose.
bool holds(const SubGridInfo& g, double latSeconds, double lonSecondsWest) {
    return latSeconds >= g.S_LAT && latSeconds <= g.N_LAT && lonSecondsWest >= g.E_LONG &&
           lonSecondsWest <= g.W_LONG;
}

} // namespace

// The deepest sub-grid holding the point wins, so a child hides its parent. At equal depth the
// earlier one in the file stays, because the test is a strict greater-than. The depth list needs
// an entry for each sub-grid; the result is -1 when none holds the point.
int subGridAtPoint(const GridFileInfo& grid, const std::vector<int>& depth, double latitude,
                   double longitude) {
    const double lat = latitudeSeconds(latitude), lon = longitudeSeconds(longitude);
    int found = -1;
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i)
        if (holds(grid.pSubGrids[i], lat, lon) &&
            (found < 0 || depth[static_cast<std::size_t>(i)] > depth[static_cast<std::size_t>(found)]))
            found = i;
    return found;
}

// Turns a drawn box into limits in seconds, each edge on a node line where a sub-grid can be found
// for it. The box may come with its sides swapped.
PlanLimits drawnLimits(const GridFileInfo& grid, const GeoBox& box) {
    // Whole seconds, outward: the packed texts the edits take hold them exactly.
    PlanLimits l;
    // Latitudes are held to the poles before rounding. A north edge at 162000.036 seconds becomes
    // 162001, a south edge at 161999.964 becomes 161999.
    l.north = std::ceil(latitudeSeconds(std::clamp(std::max(box.north, box.south), -90.0, 90.0)));
    l.south = std::floor(latitudeSeconds(std::clamp(std::min(box.north, box.south), -90.0, 90.0)));
    // East is the smaller number in seconds west, so outward means floor for east and ceil for
    // west.
    l.east = std::floor(longitudeSeconds(std::max(box.east, box.west)));
    l.west = std::ceil(longitudeSeconds(std::min(box.east, box.west)));
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    if (count <= 0)
        return l;
    const std::vector<int> depth = buildSubGridTree(grid.pSubGrids, count).depth;
    // Where no edge lies on a sub-grid: the family under the centre, or overlapped most.
    int fallback = subGridAtPoint(grid, depth, (box.north + box.south) / 2.0,
                                  (box.east + box.west) / 2.0);
    // The area is compared in square seconds. A sub-grid that merely touches the box has a zero
    // side and does not count, so fallback can stay -1.
    if (fallback < 0) {
        double most = 0.0;
        for (int i = 0; i < count; ++i) {
            const SubGridInfo& g = grid.pSubGrids[i];
            const double across = std::min(l.west, g.W_LONG) - std::max(l.east, g.E_LONG);
            const double down = std::min(l.north, g.N_LAT) - std::max(l.south, g.S_LAT);
            if (across > 0 && down > 0 && across * down > most) {
                most = across * down;
                fallback = i;
            }
        }
    }
    // Each edge on the lattice of the family it lies on, as the engine snaps that family:
    // the sub-grid under the edge's middle, else under another point along it.
    constexpr int kAlong = 17;
    // Same order as the array from below, with the two latitude edges first; both the copy at the
    // loop's end and the tests on k rely on it.
    double* edges[] = {&l.north, &l.south, &l.east, &l.west};
    // Each edge is snapped from the limits as drawn, so the result for one edge does not shift the
    // points tried for the next.
    const PlanLimits drawn = l;
    for (int k = 0; k < 4; ++k) {
        int reference = -1;
        for (int p = 0; p < kAlong && reference < 0; ++p) {
            // The middle first, then outward both ways.
            const double t = 0.5 + (p % 2 == 0 ? 1 : -1) * ((p + 1) / 2) / (kAlong + 1.0);
            const bool latitudeEdge = k < 2;
            const double lat = latitudeEdge ? (k == 0 ? drawn.north : drawn.south)
                                            : drawn.south + t * (drawn.north - drawn.south);
            const double lon = latitudeEdge ? drawn.east + t * (drawn.west - drawn.east)
                                            : (k == 2 ? drawn.east : drawn.west);
            reference = subGridAtPoint(grid, depth, lat / kSecondsPerDegree,
                                       signedLongitudeDegrees(lon));
        }
        if (reference < 0)
            reference = fallback;
        // An edge without a sub-grid keeps its whole seconds.
        if (reference < 0)
            continue;
        // snapLimits moves the four edges together for one reference sub-grid, so it works on a
        // copy and just the edge in hand is taken from it.
        PlanLimits snapped = drawn;
        snapLimits(snapped.east, snapped.west, snapped.south, snapped.north, grid, reference);
        const double* from[] = {&snapped.north, &snapped.south, &snapped.east, &snapped.west};
        *edges[k] = *from[k];
    }
    return l;
}

CMapModel::CMapModel(CDialogModel& model) : m_model(model) {
    // The three texts are position, nearest node and shift values, the order StatusAt returns them
    // in.
    m_status = {kHint, "", ""};
}

CMapModel::~CMapModel() = default;

// Refits while m_bFitted is set, which zooming, panning and centring clear, so a view the user
// chose is not replaced by the whole grid.
void CMapModel::Resize(double width, double height) {
    if (width == m_view.width() && height == m_view.height())
        return;
    m_view.setSize(width, height);
    // Never refitted under a dragging pointer: what it holds would slide away.
    if (m_bFitted && !Dragging())
        FitGrid();
    Changed();
}

// Keeps the map's copy of the grid in step with the dialog. A grid counts as open when it has
// sub-grids and a file name and Extract is enabled; otherwise the copy is dropped, and a repaint
// is asked for just when there was one to drop.
void CMapModel::TakeGrid() {
    const GridFileInfo* open = m_model.m_pParentGrid;
    const bool gridOpen = open != nullptr && open->pSubGrids != nullptr && open->NUM_FILE > 0 &&
                          !m_model.m_strParentFile.empty() && m_model.Enabled(kIdExtract);
    if (!gridOpen) {
        if (m_grid.pSubGrids != nullptr) {
            m_grid = GridFileInfo{};
            m_table.clear();
            m_order.clear();
            m_depth.clear();
            m_query.reset();
            Changed();
        }
        m_nGridCopied = ~0u;
        return;
    }
    // An unchanged revision leaves the copy, the view and the opened point query as they are, so
    // frequent calls from ShowState cost little.
    if (m_nGridCopied == m_model.GridRevision() && m_grid.pSubGrids != nullptr)
        return;
    m_grid = *open;
    m_table.assign(open->pSubGrids, open->pSubGrids + open->NUM_FILE);
    // The copied record still points at the dialog's sub-grid array. It has to point at the map's
    // own table before the order and depths are worked out, or the copy would depend on the
    // dialog's memory.
    m_grid.pSubGrids = m_table.data();
    m_nGridCopied = m_model.GridRevision();
    m_order = mapDrawingOrder(m_grid);
    m_depth = buildSubGridTree(m_grid.pSubGrids, m_grid.NUM_FILE).depth;
    m_strGridPath = m_model.m_strParentFile;
    m_query.reset(); // opened at the first hover: nothing is read for a map not looked at
    FitGrid();
}

// The grid is taken first, so that limits and location are set for the grid now open. Without a
// plan m_limits keeps its old box, and m_bLimitsShown tells the other methods not to use it.
void CMapModel::ShowState(const PreviewState& state) {
    TakeGrid();
    m_bLocationMode = m_model.m_bNSEWLimits == 0;
    m_bLimitsShown = state.hasPlan;
    if (state.hasPlan)
        m_limits = limitsBox(state.plan.typed);
    m_bLocationShown = state.hasPlan && state.location;
    if (m_bLocationShown) {
        m_dLocationLatitude = signedLatitudeDegrees(state.locationLatitude);
        m_dLocationLongitude = signedLongitudeDegrees(state.locationLongitude);
    }
    // Only a hint is exchanged when the mode changes; a position text from hovering stays.
    if (!m_status.empty() && (m_status[0] == kHint || m_status[0] == kLocationHint))
        m_status[0] = m_bLocationMode ? kLocationHint : kHint;
    Changed();
}

void CMapModel::FitGrid() {
    // Without a grid a box of one degree by one degree gives the view a size that is not zero.
    m_view.fit(Grid() != nullptr ? gridBox(m_grid) : GeoBox{0, 1, 0, 1});
    m_bFitted = true;
    Changed();
}

// Clears m_bFitted, since otherwise the next Resize would jump back to the whole grid. Returns
// false, with the view untouched, when there are no limits.
bool CMapModel::FitNewLimits() {
    if (!m_bLimitsShown)
        return false;
    m_view.fit(m_limits);
    m_bFitted = false;
    Changed();
    return true;
}

void CMapModel::Wheel(double x, double y, double notches) {
    // Notches are an exponent: 2 zoom by 1.5625, -1 by 0.8, and fractions from a fine wheel work
    // too. The point under the pointer is the centre of the zoom.
    m_view.zoomAt(x, y, std::pow(kWheelStep, notches));
    m_bFitted = false;
    Changed();
}

void CMapModel::Key(MapKey key) {
    // pan moves the map's content, as a drag does, so looking left pushes the content right. A
    // plot 800 pixels wide moves by 100.
    const double dx = m_view.plotWidth() * kKeyPan, dy = m_view.plotHeight() * kKeyPan;
    switch (key) {
    case MapKey::ZoomIn:
        m_view.zoom(kWheelStep);
        break;
    case MapKey::ZoomOut:
        m_view.zoom(1.0 / kWheelStep);
        break;
    case MapKey::PanLeft:
        m_view.pan(dx, 0);
        break;
    case MapKey::PanRight:
        m_view.pan(-dx, 0);
        break;
    case MapKey::PanUp:
        m_view.pan(0, dy);
        break;
    case MapKey::PanDown:
        m_view.pan(0, -dy);
        break;
    case MapKey::FitGrid:
        FitGrid();
        // Returns past the lines below the switch, which would clear the m_bFitted that FitGrid
        // has just set.
        return;
    case MapKey::FitLimits:
        FitNewLimits();
        return;
    }
    m_bFitted = false;
    Changed();
}

void CMapModel::CentreOn(double latitude, double longitude) {
    // The view takes the longitude first, the reverse of this method's own order.
    m_view.centreOn(longitude, latitude);
    m_bFitted = false;
    Changed();
}

// Sorts the corners, so a box may be drawn in any direction.
GeoBox CMapModel::BoxFromPixels(double x1, double y1, double x2, double y2) const {
    const double a = m_view.longitudeAt(x1), b = m_view.longitudeAt(x2);
    const double c = m_view.latitudeAt(y1), d = m_view.latitudeAt(y2);
    return {std::min(a, b), std::max(a, b), std::min(c, d), std::max(c, d)};
}

// Returns the edges within reach as bits, two of them at a corner, and reports through inside
// whether the point lies within the limits. With the top at y = 100, a pointer at 96 or 104 takes
// the north edge and one at 94 takes nothing.
int CMapModel::EdgesAt(double x, double y, bool& inside) const {
    inside = false;
    if (!m_bLimitsShown || m_bLocationMode)
        return 0;
    const double left = m_view.x(m_limits.west), right = m_view.x(m_limits.east);
    const double top = m_view.y(m_limits.north), bottom = m_view.y(m_limits.south);
    const bool across = x >= left - kEdgeRoom && x <= right + kEdgeRoom;
    const bool down = y >= top - kEdgeRoom && y <= bottom + kEdgeRoom;
    if (!across || !down)
        return 0;
    int edges = 0;
    // In a box so low that both edges are in reach, north wins over south; east wins over west in
    // the same way, so opposite edges are not returned together.
    if (std::fabs(y - top) <= kEdgeRoom)
        edges |= kNorth;
    else if (std::fabs(y - bottom) <= kEdgeRoom)
        edges |= kSouth;
    if (std::fabs(x - right) <= kEdgeRoom)
        edges |= kEast;
    else if (std::fabs(x - left) <= kEdgeRoom)
        edges |= kWest;
    // Can be true together with an edge, so callers must look at the edges first.
    inside = x > left && x < right && y > top && y < bottom;
    return edges;
}

// Shows what a left drag from this point would do. Opposite corners share a cursor, as they
// stretch along the same diagonal.
MapCursor CMapModel::CursorAt(double x, double y) const {
    if (!m_view.inPlot(x, y) || Grid() == nullptr)
        return MapCursor::Arrow;
    if (m_bLocationMode)
        return MapCursor::Cross;
    bool inside = false;
    switch (EdgesAt(x, y, inside)) {
    case kNorth:
    case kSouth:
        return MapCursor::SizeNorthSouth;
    case kEast:
    case kWest:
        return MapCursor::SizeEastWest;
    case kNorth | kEast:
    case kSouth | kWest:
        return MapCursor::SizeNorthEast;
    case kNorth | kWest:
    case kSouth | kEast:
        return MapCursor::SizeNorthWest;
    default:
        return inside ? MapCursor::Move : MapCursor::Cross;
    }
}

void CMapModel::Press(double x, double y, MapButton button) {
    m_pressX = m_lastX = x;
    m_pressY = m_lastY = y;
    m_pressButton = button;
    m_drag = Drag::None;
    // Other buttons pan at once, from any point and without a grid. A left press outside the plot
    // starts nothing, and later moves just hover.
    if (button != MapButton::Left) {
        m_drag = Drag::Pan;
        m_cursor = MapCursor::Pan;
        Changed();
        return;
    }
    if (Grid() == nullptr || !m_view.inPlot(x, y))
        return;
    m_drag = Drag::Pending;
}

void CMapModel::Move(double x, double y) {
    if (m_drag == Drag::Pan) {
        m_view.pan(x - m_lastX, y - m_lastY);
        m_bFitted = false;
        m_lastX = x, m_lastY = y;
        Changed();
        return;
    }
    // A shift of 2 by 3 pixels (3.6) is still a click, one of 3 by 3 (4.2) starts a drag. The kind
    // of drag is fixed here until the release.
    if (m_drag == Drag::Pending &&
        std::hypot(x - m_pressX, y - m_pressY) > kClickRoom) {
        bool inside = false;
        // Judged where the button went down: by now the pointer may have left the edge it was
        // meant to grab.
        m_nResizeEdges = EdgesAt(m_pressX, m_pressY, inside);
        m_dragStart = m_limits;
        if (m_bLocationMode)
            m_drag = Drag::Radius;
        else if (m_nResizeEdges != 0)
            m_drag = Drag::Resize;
        else if (inside)
            m_drag = Drag::Move;
        else
            m_drag = Drag::NewBox;
    }
    m_lastX = x, m_lastY = y;
    if (Dragging()) {
        DragTo(x, y);
        return;
    }
    Hover(x, y);
}

void CMapModel::DragTo(double x, double y) {
    const double lon = m_view.longitudeAt(x), lat = m_view.latitudeAt(y);
    switch (m_drag) {
    case Drag::NewBox:
        m_dragBox = BoxFromPixels(m_pressX, m_pressY, x, y);
        break;
    case Drag::Move: {
        // The offset is measured from the press and added to the limits at the drag's start, so
        // snapping errors do not add up from one move to the next.
        const double dLon = lon - m_view.longitudeAt(m_pressX);
        const double dLat = lat - m_view.latitudeAt(m_pressY);
        m_dragBox = {m_dragStart.west + dLon, m_dragStart.east + dLon, m_dragStart.south + dLat,
                     m_dragStart.north + dLat};
        break;
    }
    case Drag::Resize: {
        GeoBox b = m_dragStart;
        if (m_nResizeEdges & kNorth)
            b.north = lat;
        if (m_nResizeEdges & kSouth)
            b.south = lat;
        if (m_nResizeEdges & kEast)
            b.east = lon;
        if (m_nResizeEdges & kWest)
            b.west = lon;
        // An edge pulled past its opposite swaps sides with it, and the box stays in order.
        m_dragBox = {std::min(b.west, b.east), std::max(b.west, b.east),
                     std::min(b.south, b.north), std::max(b.south, b.north)};
        break;
    }
    case Drag::Radius: {
        if (!m_bLocationShown) {
            // No location yet: the press sets it, the drag its radius.
            m_dLocationLatitude = m_view.latitudeAt(m_pressY);
            m_dLocationLongitude = m_view.longitudeAt(m_pressX);
            m_model.LocationDrawn(latitudeSeconds(m_dLocationLatitude),
                                  longitudeSeconds(m_dLocationLongitude));
            m_bLocationShown = true;
        }
        // The square's half side, in degrees of latitude, to metres as the engine turns
        // metres into the square (limitsFromLocation is linear in the radius).
        const double across = std::fabs(lon - m_dLocationLongitude) *
                              std::cos(m_dLocationLatitude * 3.14159265358979323846 / 180.0);
        const double half = std::max(std::fabs(lat - m_dLocationLatitude), across);
        // One kilometre serves as the measure. If its square reached 0.009 degrees north, a half
        // side of 0.045 degrees would give a radius of 5000 m. The longitude is passed positive
        // west.
        const NewLimits perKilometre =
            limitsFromLocation(m_dLocationLatitude, 0.0 - m_dLocationLongitude, 1000.0);
        const double degreesPerMetre = (perKilometre.north - m_dLocationLatitude) / 1000.0;
        // Guards the division: a scale of zero or less leaves the radius as it was.
        if (degreesPerMetre > 0)
            m_model.RadiusDrawn(half / degreesPerMetre);
        Changed();
        return;
    }
    default:
        return;
    }
    PlanLimits limits = drawnLimits(m_grid, m_dragBox);
    if (m_drag == Drag::Move) {
        // Snapped outward a moved box would grow by a node line: it keeps its size, on the
        // line nearer each way (the moved limits lie on node lines as before).
        const PlanLimits start = drawnLimits(m_grid, m_dragStart);
        // Example: a box 600 seconds wide on a 60 second lattice snaps to 660 after a move, so
        // extraAcross is 60. If it reaches 40 too far west and 20 too far east, west gives the 60
        // back. Differences up to half a second are taken as rounding.
        const double extraAcross = (limits.west - limits.east) - (start.west - start.east);
        if (extraAcross > 0.5) {
            const double overWest = limits.west - longitudeSeconds(m_dragBox.west);
            const double overEast = longitudeSeconds(m_dragBox.east) - limits.east;
            (overWest > overEast ? limits.west -= extraAcross : limits.east += extraAcross);
        }
        // The same for the height, with north and south in the place of west and east.
        const double extraDown = (limits.north - limits.south) - (start.north - start.south);
        if (extraDown > 0.5) {
            const double overNorth = limits.north - latitudeSeconds(m_dragBox.north);
            const double overSouth = latitudeSeconds(m_dragBox.south) - limits.south;
            (overNorth > overSouth ? limits.north -= extraDown : limits.south += extraDown);
        }
    }
    // m_limits is not changed here; it follows when the dialog's new plan arrives through
    // ShowState.
    m_model.LimitsDrawn(limits);
    Changed();
}

void CMapModel::Release(double x, double y) {
    const Drag drag = m_drag;
    // The last point goes through Move, so that a drag ends where the button came up even if no
    // move event came before it.
    Move(x, y);
    m_drag = Drag::None;
    m_cursor = CursorAt(x, y);
    if (drag == Drag::Pending) {
        // A click.
        if (m_bLocationMode) {
            m_dLocationLatitude = m_view.latitudeAt(y);
            m_dLocationLongitude = m_view.longitudeAt(x);
            // Set before the dialog is told, so a radius drag that follows starts from this
            // location.
            m_bLocationShown = true;
            m_model.LocationDrawn(latitudeSeconds(m_dLocationLatitude),
                                  longitudeSeconds(m_dLocationLongitude));
        } else if (const int index = SubGridAt(x, y); index >= 0) {
            m_model.SubGridChosen(index);
        }
    }
    Changed();
}

// Does nothing in location mode or off the sub-grids. AdoptChosen takes the sub-grid's index plus
// one, where SubGridChosen takes the index itself.
void CMapModel::DoubleClick(double x, double y) {
    if (m_bLocationMode)
        return;
    if (const int index = SubGridAt(x, y); index >= 0)
        m_model.AdoptChosen(index + 1);
    Changed();
}

void CMapModel::Leave() {
    // A drag goes on outside the map, so its texts and cursor are kept.
    if (Dragging())
        return;
    m_status = {m_bLocationMode ? kLocationHint : kHint, "", ""};
    m_cursor = MapCursor::Arrow;
    Changed();
}

// Gives -1 without a grid or outside the plot, which callers treat as no sub-grid.
int CMapModel::SubGridAt(double x, double y) const {
    if (Grid() == nullptr || !m_view.inPlot(x, y))
        return -1;
    return subGridAtPoint(m_grid, m_depth, m_view.latitudeAt(y), m_view.longitudeAt(x));
}

void CMapModel::Hover(double x, double y) {
    m_cursor = CursorAt(x, y);
    if (Grid() == nullptr || !m_view.inPlot(x, y)) {
        m_status = {m_bLocationMode ? kLocationHint : kHint, "", ""};
    } else {
        m_status = StatusAt(m_view.latitudeAt(y), m_view.longitudeAt(x));
    }
    Changed();
}

std::vector<std::string> CMapModel::StatusAt(double latitude, double longitude) {
    std::string where = mapAngleLabel(latitude, false) + "  " + mapAngleLabel(longitude, true) +
                        "  (" + fixed(latitude, 7) + ", " + fixed(longitude, 7) + ")";
    if (Grid() == nullptr)
        return {where, "", ""};
    // Opened once for each grid taken. A query that failed is kept as well, so the file is not
    // tried again with each pointer move.
    if (!m_query && !m_strGridPath.empty())
        m_query = std::make_unique<CPointQuery>(m_strGridPath);
    if (!m_query || m_query->code() != 0)
        return {where, "", "the grid's values cannot be read"};
    PointShift shift;
    const PointStatus status = m_query->shiftAt(latitude, longitude, shift);
    if (status == PointStatus::Outside)
        return {where + "  \u00b7  no sub-grid here", "", ""};
    // The index belongs to the query's own reading of the file, so it is checked against that
    // grid's count and not against m_grid.
    if (status != PointStatus::Inside || shift.subGrid < 0 ||
        shift.subGrid >= m_query->grid().NUM_FILE)
        return {where, "", "the grid's values cannot be read: " + m_query->readProblem()};
    const SubGridInfo& g = m_query->grid().pSubGrids[shift.subGrid];
    // Rounds to the nearer node, a half going north or west: row 4 with a fraction of 0.5 becomes
    // 5 and is shown as row 6, since the text counts from one.
    const std::int64_t row = shift.row + (shift.rowFraction >= 0.5 ? 1 : 0);
    const std::int64_t column = shift.column + (shift.columnFraction >= 0.5 ? 1 : 0);
    // Rows count up from S_LAT and columns from E_LONG towards the west, so node 0, 0 is the
    // south-east corner.
    const double nodeLat = signedLatitudeDegrees(g.S_LAT + static_cast<double>(row) * g.LAT_INC);
    const double nodeLon =
        signedLongitudeDegrees(g.E_LONG + static_cast<double>(column) * g.LONG_INC);
    where += "  \u00b7  " + trimmedHeaderFieldText(g.SUB_NAME) + "  ";
    const std::string node = "Nearest node " + mapAngleLabel(nodeLat, false) + "  " +
                             mapAngleLabel(nodeLon, true) + "  (row " + std::to_string(row + 1) +
                             " from the south, column " + std::to_string(column + 1) +
                             " from the east)";
    const std::string values = "Latitude shift " + fixed(shift.latShift, 6) +
                               "\"  \u00b7  longitude shift " + fixed(shift.longShift, 6) +
                               "\" (+W)  \u00b7  accuracy " +
                               fixed(shift.latAccuracy, 6) + "\", " +
                               fixed(shift.longAccuracy, 6) + "\"";
    return {where, node, values};
}

// The scene holds pointers to m_grid, m_order and state.plan, not copies: both this model and the
// state must outlive it, and a later TakeGrid changes what it shows. Without a grid the scene
// comes back empty.
MapScene CMapModel::Scene(const PreviewState& state) const {
    MapScene map;
    if (Grid() == nullptr)
        return map;
    map.scene.grid = &m_grid;
    map.order = &m_order;
    map.scene.highlighted = m_model.m_nSubGrid;
    if (state.hasPlan)
        map.scene.plan = &state.plan;
    map.scene.location = state.location;
    map.scene.locationLatitude = state.locationLatitude;
    map.scene.locationLongitude = state.locationLongitude;
    // The box drawn is the raw one under the pointer, while the limits sent to the dialog are
    // snapped. A radius drag sets no box and so is left out.
    if (m_drag == Drag::NewBox || m_drag == Drag::Move || m_drag == Drag::Resize) {
        map.dragging = true;
        map.drag = m_dragBox;
    }
    return map;
}
