// What an extraction would write, without writing it: the selection that Extract runs, then
// the node counts and sizes that the writer gives the new file. Nothing is opened or read
// beyond the open grid's header record, so a front end may recompute it at every keystroke.
#pragma once

#include "ExtractOptions.h"
#include "GridFileInfo.h"
#include "Selection.h"

#include <cstdint>
#include <string>
#include <vector>

// What the selection did with one sub-grid of the open grid.
enum class SubGridFate {
    Dropped,  // outside the limits: not written
    Kept,     // written with its own limits
    Clipped,  // written, some of its edges replaced by the snapped limits
    Promoted, // a child written as a top-level sub-grid in place of its parent
    Replaced, // a top-level sub-grid whose promoted child is written instead
};

// One sub-grid the new file will hold, in file order.
struct PlanEntry {
    int index = 0;          // its entry in the open grid's table
    SubGridInfo subGrid{};  // its header as the writer writes it, GS_COUNT included
    std::int64_t rows = 0;
    std::int64_t columns = 0;
    SubGridFate fate = SubGridFate::Kept; // Kept, Clipped or Promoted
    bool clipped = false;   // an edge replaced (also for a promoted child)
    // As shown (the header-text rule), without the padding; PARENT "NONE" for top level.
    std::string name() const;
    std::string parent() const;
};

struct ExtractPlan {
    int result = 0;              // 0; 12 when no sub-grid would be written, 20 when the
                                 // header's angles would not read back
    std::string reason;          // why nothing would be written (empty otherwise)
    bool asciiOut = false;       // the encoding the size is counted for
    bool gtgOut = false;         // a .tif: fileBytes is then the most it can take, since
                                 // its compressed size depends on the values
    PlanLimits typed;            // the limits as the selection takes them
    PlanLimits snapped;          // the extent of the written sub-grids (when result is 0)
    std::vector<PlanEntry> entries;
    std::vector<SubGridFate> fates; // one per entry of the open grid's table
    std::vector<DroppedChild> droppedChildren; // met by the limits, dropped to stay inside
                                               // their parents (their fates say Dropped)
    std::int64_t fileBytes = 0;  // size of the new file, end record included
    GridFileInfo header{};       // the new grid's overview as written; pSubGrids is null
};

// The plan of an extraction from parent with limits in decimal degrees, given as Extract
// takes them (with Extract's options), into a file of type outputType (kTypeAscii, kTypeBinary or kTypeGtg). Returns
// plan.result. The size is exact unless an ASCII shift value needs more than its 10 columns,
// which only the records can tell.
int planExtraction(const GridFileInfo* parent, double east, double west, double south,
                   double north, int outputType, ExtractPlan& plan,
                   const ExtractOptions& options = {});

// The new grid's record as a run fills it before writing: the selection for the limits
// (seconds, header frame) stamped at the options' release time (the wall clock without one),
// or the whole grid, with the options' byte order and header unit. newGrid's table has the
// parent's NUM_FILE entries, zero-filled. Returns the children the selection dropped to keep
// them inside their parents.
std::vector<DroppedChild> prepareNewGrid(const GridFileInfo& parent, const PlanLimits& seconds,
                    const ExtractOptions& options, GridFileInfo& newGrid);

// Sets GS_COUNT of every written entry of a selected new grid (tableSize entries, the
// parent's NUM_FILE) as the writer counts it, and returns the bytes of the overview, the
// sub-grid headers and their records: everything but the end record. unitSeconds is the
// parent's header unit. The writer and the plan both count through here.
std::int64_t countNewGrid(GridFileInfo* newGrid, int tableSize, double unitSeconds,
                          bool asciiOut);
// The reader takes a RADIANS or DEGREES grid's edges within a tolerance that grows with the
// unit: written in SECONDS, or printed to six decimals of the unit in ASCII, edges near that
// tolerance can miss their node lines, and the new file would not read back. The first
// written entry of a selected new grid for which that happens, or -1; and the text that
// names it. Given the parent grid, an ASCII new grid in DEGREES or RADIANS whose six decimals
// would move any node from where the parent has it by more than the reader's tolerance of one
// header angle counts too (its text names the displacement in metres).
int firstUnfitAngles(const GridFileInfo* newGrid, int tableSize, bool asciiOut,
                     const GridFileInfo* parent = nullptr);
std::string anglesUnfitText(const GridFileInfo* newGrid, int index, bool asciiOut,
                            const GridFileInfo* parent = nullptr);
// Bytes of the end record in an encoding.
std::int64_t endRecordBytes(bool asciiOut);

// Words for a fate: "kept", "clipped", "promoted", "promoted, clipped", "replaced", "dropped".
std::string fateText(SubGridFate fate, bool clipped);
