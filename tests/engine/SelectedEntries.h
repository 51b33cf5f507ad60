// Runs the engine's selection of a window of parent into out and returns the indices of the
// entries it kept; the count must be the new grid's NUM_FILE.
#pragma once

#include "GridBuilder.h"
#include "GridEngine.h"

#include <gtest/gtest.h>

#include <vector>

inline std::vector<int> selectedEntries(GridBuilder& parent, NewGrid& out, double east,
                                        double west, double south, double north) {
    CGridEngine engine;
    engine.PrepareNewHeader(east, west, south, north, &parent.info(), &out.info());
    std::vector<int> kept;
    for (int i = 0; i < parent.info().NUM_FILE; ++i)
        if (!sameName(out.sub(i).SUB_NAME, kDroppedName))
            kept.push_back(i);
    EXPECT_EQ(static_cast<int>(kept.size()), out.info().NUM_FILE);
    return kept;
}
