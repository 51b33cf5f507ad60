/*
 * Works out from a parent header alone what an extraction would write, and supplies the steps that
 * build and check the new header. planExtraction gives prepareNewGrid a scratch table, lets
 * countNewGrid fill in node counts and add up bytes, then compares the table with the parent's
 * entry by entry to report fates, entries and the snapped area. Both tables share one index: a
 * dropped entry stays in place under a marker name, so loops run over the parent's count and skip
 * it. Angles are in seconds, longitudes positive west.
 */
#include "ExtractPlan.h"

#include "GridGeometry.h"
#include "GridRecords.h"
#include "GtgWriter.h"
#include "HeaderText.h"
#include "ResultCodes.h"
#include "Selection.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace {

// The name is the only mark of a dropped entry; its other fields may still be read, as
// planExtraction does with PARENT.
bool isDropped(const SubGridInfo& g) {
    return sameName(g.SUB_NAME, kDroppedName);
}

// Area shared by the limits and a sub-grid, from the header values alone: only to name the
// reason when the selection kept nothing, never to decide what is kept.
enum class Meeting { Apart, Touching, Overlapping };

// Longitudes are positive west, so east is the lower bound. With limits east -540000 and west
// -536400, a sub-grid whose E_LONG is -536400 gives lonLo = lonHi and is Touching; with E_LONG
// -536000, lonLo exceeds lonHi and it is Apart.
Meeting meeting(const PlanLimits& l, const SubGridInfo& g) {
    const double lonLo = std::max(l.east, g.E_LONG), lonHi = std::min(l.west, g.W_LONG);
    const double latLo = std::max(l.south, g.S_LAT), latHi = std::min(l.north, g.N_LAT);
    if (lonLo > lonHi || latLo > latHi)
        return Meeting::Apart;
    // Limits of no width (or height) inside a sub-grid are a window too thin, not a touch.
    if ((lonLo == lonHi && l.east != l.west) || (latLo == latHi && l.south != l.north))
        return Meeting::Touching;
    return Meeting::Overlapping;
}

std::string emptyReason(const GridFileInfo* parent, const PlanLimits& typed) {
    if (parent->NUM_FILE <= 0)
        return "the grid holds no sub-grids";
    // The enumerators run from weakest to strongest contact, so std::max keeps the closest meeting
    // found over the whole table.
    Meeting best = Meeting::Apart;
    for (int i = 0; i < parent->NUM_FILE; ++i)
        best = std::max(best, meeting(typed, parent->pSubGrids[i]));
    switch (best) {
    case Meeting::Apart:
        return "the limits lie outside every sub-grid";
    case Meeting::Touching:
        return "the limits only touch the sub-grids along an edge";
    case Meeting::Overlapping:
        break;
    }
    // Reached when some sub-grid overlaps the limits although the selection kept nothing.
    return "the limits cover less than one node interval of the sub-grids they meet";
}

} // namespace

// Reads the entry's own copy of the record, so it still works once planExtraction's table is gone.
std::string PlanEntry::name() const {
    return trimmedHeaderFieldText(subGrid.SUB_NAME);
}

std::string PlanEntry::parent() const {
    return trimmedHeaderFieldText(subGrid.PARENT);
}

// newGrid.pSubGrids must already point to a table with room for the parent's entries. The
// selection comes first, because the edits, byte order and unit are laid over the header it makes.
// The returned list stays empty for a whole-grid conversion, which also ignores the limits and the
// release time.
std::vector<DroppedChild> prepareNewGrid(const GridFileInfo& parent, const PlanLimits& seconds,
                                         const ExtractOptions& options, GridFileInfo& newGrid) {
    std::vector<DroppedChild> dropped;
    if (options.wholeGrid)
        selectWholeGrid(parent, newGrid);
    else
        dropped = selectNewGrid(parent, seconds,
                                options.releaseTime.value_or(std::time(nullptr)), newGrid);
    if (!options.headerEdits.empty())
        applyHeaderEdits(options.headerEdits, parent, newGrid, parent.NUM_FILE);
    newGrid.byteOrder = options.byteOrder;
    // The record holds seconds already: only the unit its writers convert to changes.
    if (options.secondsHeader)
        copyName(newGrid.GS_TYPE, kSecondsType);
    return dropped;
}

// Changes the table as well as measuring it: GS_COUNT of each kept entry is set here. tableSize is
// the parent's count, not NUM_FILE of the new grid, since dropped entries keep their slots. The
// end record is left out and added by the caller.
std::int64_t countNewGrid(GridFileInfo* newGrid, int tableSize, double unitSeconds,
                          bool asciiOut) {
    std::int64_t bytes = asciiOut ? static_cast<std::int64_t>(asciiOverviewText(newGrid).size())
                                  : static_cast<std::int64_t>(kBinaryHeaderSize);
    const std::int64_t recordSize = asciiOut ? kAsciiShiftLine : kBinaryRecordSize;
    for (int i = 0; i < tableSize; ++i) {
        SubGridInfo& e = newGrid->pSubGrids[i];
        if (isDropped(e))
            continue;
        // Nodes are one more than intervals on each axis: 4 column steps and 3 row steps give 5 x
        // 4 = 20 nodes.
        e.GS_COUNT = static_cast<std::int32_t>((columnSteps(e, unitSeconds) + 1) *
                                               (rowSteps(e, unitSeconds) + 1));
        const std::int64_t header =
            asciiOut ? static_cast<std::int64_t>(asciiSubGridHeaderText(newGrid, i).size())
                     : static_cast<std::int64_t>(kBinaryHeaderSize);
        bytes += header + recordSize * e.GS_COUNT;
    }
    return bytes;
}

namespace {
// Six decimals of DEGREES or RADIANS lose what a binary grid's doubles held. An ASCII grid
// of the same unit had only six decimals to begin with: its cut loses nothing more.
bool nodesMove(const GridFileInfo* newGrid, int index, bool asciiOut, const GridFileInfo* parent) {
    // Binary output, or no parent to compare with, counts as no movement. An ASCII parent is
    // exempt only while the unit stays the same; a change of unit is still measured.
    if (!asciiOut || parent == nullptr ||
        (gridFileType(parent->szFileType) == kTypeAscii &&
         sameName(parent->GS_TYPE, newGrid->GS_TYPE)))
        return false;
    return asciiNodeDisplacement(parent->pSubGrids[index], newGrid, index).beyondTolerance;
}
} // namespace

// Returns the index of the first kept entry that fails either test, or -1 when none does.
int firstUnfitAngles(const GridFileInfo* newGrid, int tableSize, bool asciiOut,
                     const GridFileInfo* parent) {
    for (int i = 0; i < tableSize; ++i) {
        if (isDropped(newGrid->pSubGrids[i]))
            continue;
        if (!headerAnglesReadBack(newGrid, i, asciiOut) || nodesMove(newGrid, i, asciiOut, parent))
            return i;
    }
    return -1;
}

std::string anglesUnfitText(const GridFileInfo* newGrid, int index, bool asciiOut,
                            const GridFileInfo* parent) {
    const std::string unit = trimmedName(newGrid->GS_TYPE);
    const std::string name = trimmedName(newGrid->pSubGrids[index].SUB_NAME);
    // When both tests fail, the node movement is the one reported, since only its absence leads to
    // the interval text.
    if (!nodesMove(newGrid, index, asciiOut, parent))
        return "The angles of sub-grid " + name +
               (asciiOut ? ", printed to six decimals of " + unit : ", written in " + unit) +
               ", do not span whole intervals.\n";
    const NodeDisplacement moved = asciiNodeDisplacement(parent->pSubGrids[index], newGrid, index);
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.1f m (%.3f\")", moved.metres, moved.seconds);
    return "Six decimals of " + unit + " would move the nodes of sub-grid " + name +
           " by up to " + figures +
           ": write its header in SECONDS (tessel-cli --seconds) or as binary.\n";
}

std::int64_t endRecordBytes(bool asciiOut) {
    return asciiOut ? static_cast<std::int64_t>(std::strlen(kAsciiEndLine))
                    : static_cast<std::int64_t>(kBinaryRecordSize);
}

int planExtraction(const GridFileInfo* parent, double east, double west, double south,
                   double north, int outputType, ExtractPlan& plan, const ExtractOptions& options) {
    plan = ExtractPlan{};
    // Any type other than ASCII, the unknown one included, is measured by the binary sizes.
    plan.asciiOut = outputType == kTypeAscii;
    plan.typed = secondsOf(east, west, south, north, options.signs == LimitSigns::SouthEast);

    const int count = parent->NUM_FILE > 0 ? parent->NUM_FILE : 0;
    // At least one element, so the table pointer is valid even for a parent without sub-grids.
    std::vector<SubGridInfo> table(static_cast<std::size_t>(count > 0 ? count : 1));
    std::memset(table.data(), 0, table.size() * sizeof(SubGridInfo));
    GridFileInfo newGrid{};
    newGrid.pSubGrids = table.data();
    plan.droppedChildren = prepareNewGrid(*parent, plan.typed, options, newGrid);

    // The parent's unit is used even when the new header is switched to SECONDS, so steps are
    // counted in the unit the grid was read in.
    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    plan.fates.assign(static_cast<std::size_t>(count), SubGridFate::Dropped);
    if (newGrid.NUM_FILE <= 0) {
        plan.result = kNoSubGridsInLimits;
        plan.reason = emptyReason(parent, plan.typed);
        // The table ends with this function, so the pointer is cleared before the header is copied
        // into the plan.
        newGrid.pSubGrids = nullptr;
        plan.header = newGrid;
        return plan.result;
    }
    plan.fileBytes = countNewGrid(&newGrid, count, unit, plan.asciiOut) +
                     endRecordBytes(plan.asciiOut);
    // Replaces the byte count just made, but countNewGrid must still have run, as it sets the
    // GS_COUNT values in newGrid.
    if (outputType == kTypeGtg) {
        plan.gtgOut = true;
        GtgWriteOptions gtg = options.gtg;
        gtg.unitSeconds = unit;
        if (gtg.sourceName.empty())
            gtg.sourceName = utf8Text(std::filesystem::path(utf8Path(parent->szFileName)).filename());
        plan.fileBytes = static_cast<std::int64_t>(gtgFileBytesBound(newGrid, gtg));
    }

    plan.entries.reserve(static_cast<std::size_t>(newGrid.NUM_FILE)); // no growth to copy
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = parent->pSubGrids[i];
        const SubGridInfo& e = table[static_cast<std::size_t>(i)];
        if (isDropped(e)) {
            // A top-level entry whose child took its place was kept by the selection first.
            const bool replaced = sameName(e.PARENT, kTopLevelParent);
            plan.fates[static_cast<std::size_t>(i)] =
                replaced ? SubGridFate::Replaced : SubGridFate::Dropped;
            continue;
        }
        PlanEntry entry;
        entry.index = i;
        entry.subGrid = e;
        entry.columns = columnSteps(e, unit) + 1;
        entry.rows = rowSteps(e, unit) + 1;
        // An exact comparison: a change in any one edge, however small, counts as clipped.
        entry.clipped = e.N_LAT != g.N_LAT || e.S_LAT != g.S_LAT || e.E_LONG != g.E_LONG ||
                        e.W_LONG != g.W_LONG;
        // Promotion is tested before clipping and takes precedence as the fate; entry.clipped
        // still records that the area was cut.
        if (!sameName(g.PARENT, kTopLevelParent) && sameName(e.PARENT, kTopLevelParent))
            entry.fate = SubGridFate::Promoted;
        else
            entry.fate = entry.clipped ? SubGridFate::Clipped : SubGridFate::Kept;
        plan.fates[static_cast<std::size_t>(i)] = entry.fate;

        // The first kept entry seeds the area. Starting from zeros would spoil it: a grid with
        // N_LAT -100000 would get a northern edge of max(0, -100000) = 0.
        if (first) {
            plan.snapped = {e.N_LAT, e.S_LAT, e.E_LONG, e.W_LONG};
            first = false;
        } else {
            plan.snapped.north = std::max(plan.snapped.north, e.N_LAT);
            plan.snapped.south = std::min(plan.snapped.south, e.S_LAT);
            plan.snapped.east = std::min(plan.snapped.east, e.E_LONG);
            plan.snapped.west = std::max(plan.snapped.west, e.W_LONG);
        }
        plan.entries.push_back(entry);
    }
    // Must come before the table pointer is cleared, because both calls read the entries. The
    // entries and byte count stay in the plan although the result is a refusal.
    if (int unfit = firstUnfitAngles(&newGrid, count, plan.asciiOut, parent); unfit >= 0) {
        plan.result = kAnglesUnfit;
        plan.reason = anglesUnfitText(&newGrid, unfit, plan.asciiOut, parent);
    }
    newGrid.pSubGrids = nullptr;
    plan.header = newGrid;
    return plan.result;
}

// The clipped flag matters only for a promoted sub-grid, whose fate alone does not tell whether it
// was cut.
std::string fateText(SubGridFate fate, bool clipped) {
    switch (fate) {
    case SubGridFate::Dropped:
        return "dropped";
    case SubGridFate::Kept:
        return "kept";
    case SubGridFate::Clipped:
        return "clipped";
    case SubGridFate::Promoted:
        return clipped ? "promoted, clipped" : "promoted";
    case SubGridFate::Replaced:
        return "replaced";
    }
    return "";
}
