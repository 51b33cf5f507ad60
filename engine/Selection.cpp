// Which sub-grids of the parent go into the new grid, and with which limits.
#include "Selection.h"

#include "GridGeometry.h"
#include "HeaderFields.h"
#include "HeaderText.h"
#include "SubGridTree.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <queue>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {
constexpr double kContainTolerance = 1e-5; // seconds: inside, spans and touches tests
constexpr double kSixthDecimal = 1e-6;     // of a header angle in its own unit
constexpr double kSnapTolerance = 1e-8;    // seconds: "already on a node line"
constexpr int kStampOffset = 4;            // VERSION characters 5..8 take the month and year
constexpr int kStampLength = 4;

// The containment tolerance of a grid: a header angle in MINUTES, DEGREES or RADIANS is held
// to six decimals in ASCII files, so its edges and the node lines snapped from them lie up
// to a unit of the sixth decimal apart, far more than the tolerance of seconds. Taking that
// gap for a sliver of area kept a one-row sub-grid whose south and north read the same.
double containTolerance(const GridFileInfo* grid) {
    return std::fmax(kContainTolerance, kSixthDecimal * secondsPerAngleUnit(grid->GS_TYPE));
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) < tolerance;
}

// One axis of the overlap test. lo/hi are the new limits on that axis, gLo/gHi the
// sub-grid's edges. Returns the count; marks which new limits fall inside the sub-grid.
int overlapCount(double lo, double hi, double gLo, double gHi, double eps, bool& loInside,
                 bool& hiInside) {
    int count = 0;
    loInside = (lo > gLo || near(lo, gLo, eps)) && (lo < gHi || near(lo, gHi, eps));
    hiInside = (hi > gLo || near(hi, gLo, eps)) && (hi < gHi || near(hi, gHi, eps));
    count += loInside ? 1 : 0;
    count += hiInside ? 1 : 0;
    if ((lo < gLo || near(lo, gLo, eps)) && (hi > gHi || near(hi, gHi, eps)))
        ++count; // spans the sub-grid
    if (near(lo, gHi, eps) || near(hi, gLo, eps))
        count = 0; // meets it only along an edge
    return count;
}

// Moves value outward onto the nearest node line on its side (direction +1 north or west, -1
// south or east) of the lattice origin + k x interval; a value within tolerance of a line
// stays where it is. Both limits of an axis are counted from the one origin (S_LAT, E_LONG,
// where the records start): lines counted from opposite edges miss each other wherever the
// span is not a whole number of intervals, as in a header rounded to six decimals of a
// degree or radian, and the window then loses a row or column in its count.
// A value moved ends exactly on its line, origin + k x interval: a limit typed in packed
// degrees is a few ulps off its seconds, and moving it by the remainder kept those ulps in
// the header (W_LONG -21600.000000000004 for 6 W). settle: a value within tolerance of a
// line is put on it too.
void snapOutward(double& value, double origin, double interval, double direction,
                 double tolerance = kSnapTolerance, bool settle = false) {
    double r = std::fmod(value - origin, interval);
    if (r < 0)
        r += interval;
    const bool moves = r > tolerance && std::fabs(r - interval) > tolerance;
    if (moves)
        value += direction > 0 ? interval - r : -r;
    if (moves || settle)
        value = origin + std::round((value - origin) / interval) * interval;
}

// The interval between a sub-grid's node lines along an axis. A header in DEGREES or RADIANS
// holds its interval to six decimals of the unit (up to 0.1" off), an error that adds up over
// the span: node lines stepped from S_LAT by it miss N_LAT by up to a second, and a window
// snapped on them loses its last row. Its own span over its node count is the interval its
// records are laid out on. Finer units keep the interval as held: it is exact to far less
// than the snapping tolerance, and their cuts stay the same to the bit.
double nodeInterval(double span, double interval, double unit) {
    if (unit < kSecondsPerDegree)
        return interval;
    const std::int64_t steps = wholeSteps(span, interval, unit);
    return steps >= 1 ? span / static_cast<double>(steps) : interval;
}

// A child whose nodes miss its top-level ancestor's lattice would get a replaced edge between
// two of its own nodes: its window starts at the node outside that edge, so the edge moves
// there too, or the new grid's header would place every node a fraction of an interval off.
// Where the lattices agree (the usual nesting) nothing moves. (Past its parent's new edge it
// is brought back in by keepInsideParents.)
bool snapOntoOwnNodes(SubGridInfo& out, const SubGridInfo& g, double unit, bool east, bool west,
                      bool south, bool north) {
    const SubGridInfo before = out;
    auto own = [&](double& value, double origin, double interval, double direction) {
        snapOutward(value, origin, interval, direction,
                    latticeTolerance(value - origin, interval, unit));
    };
    const double latInc = nodeInterval(g.N_LAT - g.S_LAT, g.LAT_INC, unit);
    const double longInc = nodeInterval(g.W_LONG - g.E_LONG, g.LONG_INC, unit);
    if (north)
        own(out.N_LAT, g.S_LAT, latInc, +1.0);
    if (south)
        own(out.S_LAT, g.S_LAT, latInc, -1.0);
    if (west)
        own(out.W_LONG, g.E_LONG, longInc, +1.0);
    if (east)
        own(out.E_LONG, g.E_LONG, longInc, -1.0);
    return out.N_LAT != before.N_LAT || out.S_LAT != before.S_LAT ||
           out.W_LONG != before.W_LONG || out.E_LONG != before.E_LONG;
}

// A limit within the header's rounding of a node line lies on it, as the header reader counts
// nodes; in seconds or minutes only within kSnapTolerance, so those cuts stay as they were.
void snapOnto(const SubGridInfo& r, double unit, double& e, double& w, double& s, double& n) {
    const double latInc = nodeInterval(r.N_LAT - r.S_LAT, r.LAT_INC, unit);
    const double longInc = nodeInterval(r.W_LONG - r.E_LONG, r.LONG_INC, unit);
    auto snap = [&](double& value, double origin, double interval, double direction) {
        const bool coarse = unit >= kSecondsPerDegree;
        const double tolerance =
            coarse ? latticeTolerance(value - origin, interval, unit) : kSnapTolerance;
        snapOutward(value, origin, interval, direction, tolerance, true);
    };
    snap(n, r.S_LAT, latInc, +1.0);
    snap(s, r.S_LAT, latInc, -1.0);
    snap(w, r.E_LONG, longInc, +1.0);
    snap(e, r.E_LONG, longInc, -1.0);
}

// The eight characters of a held name, as a key of its own (the fields it comes from change
// while a table is worked on).
std::uint64_t nameKey(const char* name) {
    std::uint64_t key;
    static_assert(sizeof key == kNameSize - 1);
    std::memcpy(&key, name, sizeof key);
    return key;
}

// For every entry, the reference whose lattice its limits are snapped on: the entry reached by
// following PARENT names (each to the first entry of that name in table order) until one is
// top level or names no entry, at most as many steps as the table has entries, so that a
// circle of names ends after exactly that many steps. Each chain is walked once: a whole
// table in time linear in its size, however deep its chains.
std::vector<int> snapReferences(const GridFileInfo* parent) {
    const int count = parent->NUM_FILE > 0 ? parent->NUM_FILE : 0;
    const SubGridInfo* table = parent->pSubGrids;
    // The PARENT links of ntv2's tree: -1 where the walk stops (top level, or no such name).
    const std::vector<int> up = namedParents(table, count);

    // Where a walk ends: at a stop, or in a circle (its members in walking order), entered
    // after a tail of some steps at some member.
    struct End {
        int stop = -1;    // the stop's index, or -1 for a circle
        int circle = -1;  // index into circles
        int entry = 0;    // position in the circle where the walk enters it
        long long tail = 0; // steps before entering it
    };
    std::vector<End> ends(static_cast<std::size_t>(count));
    std::vector<std::vector<int>> circles;
    std::vector<char> state(static_cast<std::size_t>(count), 0); // 0 new, 1 on path, 2 done
    std::vector<int> onPathAt(static_cast<std::size_t>(count), -1);
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        if (state[start] == 2)
            continue;
        path.clear();
        int x = start;
        while (state[x] == 0) {
            state[x] = 1;
            onPathAt[x] = static_cast<int>(path.size());
            path.push_back(x);
            if (up[x] < 0)
                break;
            x = up[x];
        }
        std::size_t resolved = path.size(); // path[resolved..] have their end
        if (state[x] == 1 && up[x] < 0) {
            ends[x].stop = x;
            state[x] = 2;
            resolved = path.size() - 1;
        } else if (state[x] == 1) {
            // A circle from x to the path's end.
            const auto from = static_cast<std::size_t>(onPathAt[x]);
            circles.emplace_back(path.begin() + static_cast<long>(from), path.end());
            for (std::size_t k = from; k < path.size(); ++k) {
                End& end = ends[path[k]];
                end.circle = static_cast<int>(circles.size()) - 1;
                end.entry = static_cast<int>(k - from);
                state[path[k]] = 2;
            }
            resolved = from;
        }
        for (std::size_t k = resolved; k-- > 0;) {
            const int p = path[k];
            ends[p] = ends[up[p]];
            if (ends[p].stop < 0)
                ++ends[p].tail;
            state[p] = 2;
        }
    }

    std::vector<int> reference(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const End& end = ends[i];
        if (end.stop >= 0) {
            reference[i] = end.stop;
        } else {
            const std::vector<int>& circle = circles[static_cast<std::size_t>(end.circle)];
            const auto length = static_cast<long long>(circle.size());
            const long long at = (end.entry + (count - end.tail) % length) % length;
            reference[i] = circle[static_cast<std::size_t>(at)];
        }
    }
    return reference;
}

bool isKept(const SubGridInfo& g) {
    return !sameName(g.SUB_NAME, kDroppedName);
}

DroppedChild droppedChild(const GridFileInfo& grid, int index, int parent) {
    DroppedChild d;
    d.index = index;
    d.parent = parent;
    d.name = trimmedHeaderFieldText(grid.pSubGrids[index].SUB_NAME);
    d.parentName = trimmedHeaderFieldText(grid.pSubGrids[parent].SUB_NAME);
    d.text = "sub-grid " + d.name + " dropped: less than one node interval of it lies inside " +
             "its parent " + d.parentName + " as cut";
    return d;
}

// A child whose own nodes miss its parent's lattice was snapped outward onto them and may
// reach past the parent's new edge (the parent clipped to the limits on its own lattice): a
// cut must not put a child outside its parent. Such an edge moves inward, onto the child's
// own node at or inside the parent's edge; a child left without a whole interval is dropped.
// In passes, so that a grandchild follows its child; where nothing is misaligned the first
// pass changes nothing. Each child so dropped is added to dropped.
bool keepInsideParents(const GridFileInfo& parentGrid, GridFileInfo& newGrid, double unit,
                       double eps, std::vector<DroppedChild>& dropped) {
    const std::size_t before = dropped.size();
    const int count = parentGrid.NUM_FILE;
    SubGridInfo* table = newGrid.pSubGrids;
    std::unordered_map<std::uint64_t, int> firstKept;
    firstKept.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (isKept(table[i]))
            firstKept.emplace(nameKey(table[i].SUB_NAME), i);
    constexpr int kMaxPasses = 64;
    for (int pass = 0, changed = 1; changed != 0 && pass < kMaxPasses; ++pass) {
        changed = 0;
        for (int i = 0; i < count; ++i) {
            SubGridInfo& c = table[i];
            if (!isKept(c) || sameName(c.PARENT, kTopLevelParent))
                continue;
            auto found = firstKept.find(nameKey(c.PARENT));
            if (found == firstKept.end() || found->second == i || !isKept(table[found->second]))
                continue;
            const SubGridInfo& p = table[found->second];
            const SubGridInfo& g = parentGrid.pSubGrids[i];
            const double latInc = nodeInterval(g.N_LAT - g.S_LAT, g.LAT_INC, unit);
            const double longInc = nodeInterval(g.W_LONG - g.E_LONG, g.LONG_INC, unit);
            auto inward = [&](double& value, double edge, double origin, double interval,
                              double direction) {
                // Past the edge by more than the tolerance: onto the edge, then inward.
                if (!((value - edge) * -direction > eps))
                    return;
                value = edge;
                snapOutward(value, origin, interval, direction,
                            latticeTolerance(value - origin, interval, unit));
                ++changed;
            };
            inward(c.N_LAT, p.N_LAT, g.S_LAT, latInc, -1.0);
            inward(c.S_LAT, p.S_LAT, g.S_LAT, latInc, +1.0);
            inward(c.W_LONG, p.W_LONG, g.E_LONG, longInc, -1.0);
            inward(c.E_LONG, p.E_LONG, g.E_LONG, longInc, +1.0);
            if (wholeSteps(c.N_LAT - c.S_LAT, c.LAT_INC, unit) < 1 ||
                wholeSteps(c.W_LONG - c.E_LONG, c.LONG_INC, unit) < 1) {
                copyName(c.SUB_NAME, kDroppedName);
                copyName(c.PARENT, kBlankName);
                --newGrid.NUM_FILE;
                dropped.push_back(droppedChild(parentGrid, i, found->second));
            }
        }
    }
    // Passes meet the children out of table order when a grandchild follows its child.
    std::sort(dropped.begin() + static_cast<long>(before), dropped.end(),
              [](const DroppedChild& a, const DroppedChild& b) { return a.index < b.index; });
    return dropped.size() > before;
}

bool sameLimits(const SubGridInfo& a, const SubGridInfo& b) {
    return a.E_LONG == b.E_LONG && a.W_LONG == b.W_LONG && a.S_LAT == b.S_LAT &&
           a.N_LAT == b.N_LAT;
}

// A cut holds no child without its parent, and at least one top-level sub-grid: a kept entry
// whose PARENT names no kept entry (its parent dropped for want of area, or missing from the
// input as well) becomes top level, and so does the first entry (in table order) of every
// circle of PARENT names among the kept entries.
void adoptOrphans(GridFileInfo* newGrid, int count) {
    SubGridInfo* table = newGrid->pSubGrids;
    std::unordered_map<std::uint64_t, int> firstKept;
    firstKept.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        if (isKept(table[i]))
            firstKept.emplace(nameKey(table[i].SUB_NAME), i);
    auto parentOf = [&](int i) {
        if (sameName(table[i].PARENT, kTopLevelParent))
            return -1;
        auto found = firstKept.find(nameKey(table[i].PARENT));
        return found == firstKept.end() ? -2 : found->second;
    };
    for (int i = 0; i < count; ++i)
        if (isKept(table[i]) && parentOf(i) == -2)
            copyName(table[i].PARENT, kTopLevelParent);
    // Circles: each chain walked once, marking where it has been.
    std::vector<char> state(static_cast<std::size_t>(count), 0); // 0 new, 1 on path, 2 done
    std::vector<int> path;
    for (int start = 0; start < count; ++start) {
        if (!isKept(table[start]) || state[start] != 0)
            continue;
        path.clear();
        int x = start;
        while (x >= 0 && state[x] == 0) {
            state[x] = 1;
            path.push_back(x);
            x = parentOf(x);
        }
        if (x >= 0 && state[x] == 1) {
            // The circle runs from x to the path's end; its first entry in table order leads.
            int lead = x;
            for (auto k = static_cast<std::size_t>(std::find(path.begin(), path.end(), x) -
                                                   path.begin());
                 k < path.size(); ++k)
                lead = std::min(lead, path[k]);
            copyName(table[lead].PARENT, kTopLevelParent);
        }
        for (int p : path)
            state[p] = 2;
    }
}
} // namespace

PlanLimits secondsOf(double east, double west, double south, double north, bool southEast) {
    // The sign flip is exact: the seconds of -|value| x 3600 bit for bit.
    auto seconds = [southEast](double degrees) {
        return (southEast ? -std::fabs(degrees) : degrees) * kSecondsPerDegree;
    };
    return {seconds(north), seconds(south), seconds(east), seconds(west)};
}

std::string releaseStamp(std::time_t time) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &time);
#else
    localtime_r(&time, &local);
#endif
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d", local.tm_mon + 1, local.tm_year % 100);
    return stamp;
}

void stampVersion(char* version, const char* parentVersion, std::time_t time) {
    copyName(version, parentVersion);
    const std::string stamp = releaseStamp(time);
    if (stamp.size() == kStampLength)
        std::memcpy(version + kStampOffset, stamp.c_str(), kStampLength);
}

std::vector<DroppedChild> selectNewGrid(const GridFileInfo& parent, const PlanLimits& seconds,
                                        std::time_t time, GridFileInfo& newGrid) {
    // The new file's byte order is its caller's to choose, not the parent's.
    const ByteOrder order = newGrid.byteOrder;
    copyOverview(newGrid, parent);
    newGrid.byteOrder = order;

    stampVersion(newGrid.VERSION, parent.VERSION, time);

    return selectSubGrids(seconds.east, seconds.west, seconds.south, seconds.north, parent,
                          newGrid);
}

void selectWholeGrid(const GridFileInfo& parent, GridFileInfo& newGrid) {
    copyOverview(newGrid, parent);
    for (int i = 0; i < parent.NUM_FILE; ++i)
        newGrid.pSubGrids[i] = parent.pSubGrids[i];
}

std::vector<DroppedChild> selectSubGrids(double e, double w, double s, double n,
                                         const GridFileInfo& parentGrid,
                                         GridFileInfo& newGridRecord) {
    const GridFileInfo* parent = &parentGrid;
    GridFileInfo* newGrid = &newGridRecord;
    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    const double eps = containTolerance(parent);
    const std::vector<int> references = snapReferences(parent);
    bool ownNodesMoved = false; // only a child moved onto its own nodes can pass its parent
    for (int i = 0; i < parent->NUM_FILE; ++i) {
        const SubGridInfo& g = parent->pSubGrids[i];
        SubGridInfo& out = newGrid->pSubGrids[i];
        double se = e, sw = w, ss = s, sn = n; // snapping of one sub-grid never carries over
        snapOnto(parent->pSubGrids[references[static_cast<std::size_t>(i)]], unit, se, sw, ss,
                 sn);

        bool eastIn, westIn, southIn, northIn;
        int lonCount = overlapCount(se, sw, g.E_LONG, g.W_LONG, eps, eastIn, westIn);
        int latCount = overlapCount(ss, sn, g.S_LAT, g.N_LAT, eps, southIn, northIn);

        if (lonCount >= 1 && latCount >= 1) {
            out = g;
            if (eastIn)
                out.E_LONG = se;
            if (westIn)
                out.W_LONG = sw;
            if (southIn)
                out.S_LAT = ss;
            if (northIn)
                out.N_LAT = sn;
            ownNodesMoved =
                snapOntoOwnNodes(out, g, unit, eastIn, westIn, southIn, northIn) || ownNodesMoved;
        }
        // Kept only with area: a window less than one interval high or wide (equal north and
        // south limits on a node line, or a sliver between an edge and a node line that miss
        // each other by the rounding of the header's unit) would be written as one row or
        // column whose limits no header reader takes for a grid.
        const bool keep = lonCount >= 1 && latCount >= 1 &&
                          wholeSteps(out.N_LAT - out.S_LAT, out.LAT_INC, unit) >= 1 &&
                          wholeSteps(out.W_LONG - out.E_LONG, out.LONG_INC, unit) >= 1;
        if (!keep) {
            copyName(out.SUB_NAME, kDroppedName);
            copyName(out.PARENT, kBlankName);
            --newGrid->NUM_FILE;
        }
    }
    // Orphans and circles first: a circle's lead is top level, not inside its last member.
    adoptOrphans(newGrid, parent->NUM_FILE);
    std::vector<DroppedChild> dropped;
    if (ownNodesMoved && keepInsideParents(*parent, *newGrid, unit, eps, dropped))
        adoptOrphans(newGrid, parent->NUM_FILE);
    if (newGrid->NUM_FILE > 1)
        promoteEqualChildren(*newGrid, parent->NUM_FILE);
    return dropped;
}

void snapLimits(double& e, double& w, double& s, double& n, const GridFileInfo& parent,
                int index) {
    const std::vector<int> references = snapReferences(&parent);
    snapOnto(parent.pSubGrids[references[static_cast<std::size_t>(index)]],
             secondsPerAngleUnit(parent.GS_TYPE), e, w, s, n);
}

// Passes over the table until one changes nothing, as a fixpoint: a top-level entry is looked
// at when it becomes top level (its children by name only ever lose members, so a second look
// finds nothing new), in the order the passes would meet it: those behind the one being
// looked at later in this pass, those before it in the next. Every entry is thus looked at
// once, with its children found through an index by PARENT name. A top-level entry dropped for
// an equal child leaves its other children without their parent unless another kept entry
// has its name: they move under the child that replaced it.
void promoteEqualChildren(GridFileInfo& newGridRecord, int count) {
    GridFileInfo* newGrid = &newGridRecord;
    SubGridInfo* table = newGrid->pSubGrids;
    std::unordered_map<std::uint64_t, std::vector<int>> children;
    std::unordered_map<std::uint64_t, int> keptNamed;
    children.reserve(static_cast<std::size_t>(count));
    keptNamed.reserve(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j) {
        if (!isKept(table[j]))
            continue;
        ++keptNamed[nameKey(table[j].SUB_NAME)];
        if (!sameName(table[j].PARENT, kTopLevelParent))
            children[nameKey(table[j].PARENT)].push_back(j);
    }
    using Queue = std::priority_queue<int, std::vector<int>, std::greater<int>>;
    Queue pass, nextPass;
    for (int i = 0; i < count; ++i)
        if (isKept(table[i]) && sameName(table[i].PARENT, kTopLevelParent))
            pass.push(i);
    while (!pass.empty() || !nextPass.empty()) {
        if (pass.empty())
            std::swap(pass, nextPass);
        const int i = pass.top();
        pass.pop();
        SubGridInfo& top = table[i];
        if (!isKept(top) || !sameName(top.PARENT, kTopLevelParent))
            continue;
        auto family = children.find(nameKey(top.SUB_NAME));
        if (family == children.end())
            continue;
        auto becomeTopLevel = [&](int j) {
            copyName(table[j].PARENT, kTopLevelParent);
            (j > i ? pass : nextPass).push(j);
        };
        std::vector<int>& members = family->second;
        int firstPromoted = -1;
        std::vector<int> others;
        for (int j : members) {
            SubGridInfo& child = table[j];
            // Stale members: dropped, or made top level since.
            if (!isKept(child) || !sameName(child.PARENT, top.SUB_NAME))
                continue;
            if (sameLimits(child, top)) {
                becomeTopLevel(j);
                if (firstPromoted < 0 || j < firstPromoted)
                    firstPromoted = j;
            } else {
                others.push_back(j);
            }
        }
        members.swap(others);
        if (firstPromoted >= 0) {
            const std::uint64_t name = nameKey(top.SUB_NAME);
            // Once no kept entry bears the dropped one's name, its other children would name
            // a parent the cut does not hold: they go under the child that took its place
            // (the first, where several did), which covers all the dropped one's window.
            if (--keptNamed[name] == 0 && !members.empty()) {
                std::vector<int> moved;
                moved.swap(members);
                std::vector<int>& adopted = children[nameKey(table[firstPromoted].SUB_NAME)];
                for (int j : moved) {
                    if (isKept(table[j]) && nameKey(table[j].PARENT) == name) {
                        copyName(table[j].PARENT, table[firstPromoted].SUB_NAME);
                        adopted.push_back(j);
                    }
                }
            }
            copyName(top.SUB_NAME, kDroppedName);
            --newGrid->NUM_FILE;
        }
    }
}
