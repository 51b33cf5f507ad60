// The tree the PARENT names make of a sub-grid table, worked out once, in time linear in the
// table's size however deep it nests: for the selection, the drawing, info --tree and the
// release check alike.
//
// A PARENT names the first sub-grid of that name in file order. A sub-grid is a root of the
// tree when it is top-level (PARENT NONE), when its PARENT names no sub-grid (an orphan), or,
// where PARENT names lead round in a cycle that no walk from a root reaches, when it is the
// first such sub-grid in file order not yet placed under another.
#pragma once

#include "GridFileInfo.h"

#include <cstdint>
#include <vector>

enum class TreePlace : std::uint8_t {
    TopLevel, // PARENT NONE
    Child,    // under the sub-grid its PARENT names
    Orphan,   // a root: its PARENT names no sub-grid of the table
    Cycle,    // a root: its PARENT names lead back round and never reach a root
};

struct SubGridTree {
    std::vector<int> namedParent; // the first sub-grid its PARENT names; -1 for NONE or none
    std::vector<int> parent;      // its parent in the tree; -1 for a root
    std::vector<int> depth;       // 0 for a root
    std::vector<TreePlace> place;
    std::vector<char> onCycle;    // on a cycle of PARENT names (not merely leading into one)
    std::vector<int> roots;       // top-level sub-grids and orphans in file order, then cycles
    std::vector<int> order;       // depth-first from each root, children in file order

    int size() const { return static_cast<int>(parent.size()); }
    // The children of i in the tree, in file order.
    const int* childrenBegin(int i) const { return m_children.data() + m_childStart[i]; }
    const int* childrenEnd(int i) const { return m_children.data() + m_childStart[i + 1]; }

    std::vector<int> m_childStart; // count + 1 entries
    std::vector<int> m_children;
};

SubGridTree buildSubGridTree(const SubGridInfo* table, int count);
