// The record of a conversion: the selection with the grid's whole extent would keep every
// sub-grid, but it stamps VERSION with the month (a conversion is no new release) and
// promotes a child that covers its parent exactly. So the record is the parent's own, and the
// extraction's writer copies each sub-grid's whole window into the new encoding.
#include "GridEngine.h"
#include "HeaderFields.h"

void CGridEngine::PrepareWholeGrid(const GridFileInfo* parent, GridFileInfo* newGrid) {
    copyOverview(*newGrid, *parent);
    for (int i = 0; i < parent->NUM_FILE; ++i)
        newGrid->pSubGrids[i] = parent->pSubGrids[i];
}
