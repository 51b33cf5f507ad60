// Which sub-grids of a grid go into a new grid, and with which limits: a pure function of the
// grid's header record, the limits and the release time. It opens no file and reads no clock;
// the extraction, the plan and the facade CGridEngine all call it.
#pragma once

#include "GridFileInfo.h"

#include <ctime>
#include <string>
#include <vector>

// Limits in seconds of arc, in the header records' convention (positive north and west).
struct PlanLimits {
    double north = 0.0;
    double south = 0.0;
    double east = 0.0;
    double west = 0.0;
};

// Decimal degrees to the seconds the selection takes, in the header's frame: x 3600, each
// value first made -|value| when the limits are taken south and east (their signs ignored).
PlanLimits secondsOf(double east, double west, double south, double north,
                     bool southEast = false);

// The four characters that stamp a new grid's VERSION: the month and the last two digits of
// the year of the local date at time (characters 5 to 8).
std::string releaseStamp(std::time_t time);
// The new grid's VERSION: the parent's, characters 5 to 8 stamped for time (what
// selectNewGrid writes, for a front end to show before a run).
void stampVersion(char* version, const char* parentVersion, std::time_t time);

// A child the limits meet that a cut still leaves out: its edges brought back inside its
// parent's new limits, onto its own nodes, left it less than one node interval.
struct DroppedChild {
    int index = 0;          // the child's entry in the parent grid's table
    int parent = 0;         // its parent's entry
    std::string name;       // both as shown (the header-text rule), without the padding
    std::string parentName;
    std::string text;       // which and why, one line without its line end
};

// The new grid's record from the parent's: the overview copied, VERSION stamped for time, then
// every sub-grid kept or dropped for the limits (seconds, header frame). newGrid's table has
// the parent's NUM_FILE entries, zero-filled; szFileName and szFileType stay as they are.
// Returns the children dropped to keep them inside their parents, in table order, so that
// the plan and the log can say so; a drop for being outside the limits is not among them.
std::vector<DroppedChild> selectNewGrid(const GridFileInfo& parent, const PlanLimits& seconds,
                                        std::time_t time, GridFileInfo& newGrid);
// A conversion's record: the parent's overview and every sub-grid unchanged (no stamp).
void selectWholeGrid(const GridFileInfo& parent, GridFileInfo& newGrid);

// The steps of selectNewGrid, for the facade and its tests.
std::vector<DroppedChild> selectSubGrids(double e, double w, double s, double n,
                                         const GridFileInfo& parent, GridFileInfo& newGrid);
void snapLimits(double& e, double& w, double& s, double& n, const GridFileInfo& parent,
                int index);
void promoteEqualChildren(GridFileInfo& newGrid, int count);
