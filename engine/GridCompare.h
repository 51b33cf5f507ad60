// Two grids side by side: their sub-grids paired by name (and, for a name found in one grid
// only, by overlapping extent), the nodes the two have in common compared value by value,
// what lies in one only, and the header fields that differ. Either grid may be of either
// encoding and byte order; a pair with other intervals is compared on the nodes both have
// (a finer child against its coarser original on the coarse nodes it shares).
#pragma once

#include "GridFileInfo.h"
#include "NodeReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The differences B - A of one of the four values over a pair's common nodes, in seconds.
struct ValueDifference {
    double largest = 0.0;        // the largest |B - A|
    double sum = 0.0;            // of B - A
    double sumOfSquares = 0.0;   // of (B - A)^2
    std::int64_t beyondTolerance = 0;
    // Where the largest lies: A's node (row from the south, column from the east) and its
    // place in decimal degrees, north and east positive; row -1 while nothing differs.
    std::int64_t row = -1, column = -1;
    double latitude = 0.0, longitude = 0.0;
    double valueA = 0.0, valueB = 0.0;
};

// A header field that differs, with both values as text.
struct FieldDifference {
    std::string field;
    std::string a, b;
};

struct SubGridComparison {
    int a = -1, b = -1;          // indices in the tables; -1 for a sub-grid of the other only
    std::int64_t common = 0;     // nodes at the same place in both
    std::int64_t onlyInA = 0;    // A's nodes outside B's extent
    std::int64_t onlyInB = 0;
    std::int64_t offLattice = 0; // A's nodes inside B's extent but between B's nodes
    ValueDifference values[kNodeValues];
    std::vector<FieldDifference> fields;
};

struct GridComparison {
    std::vector<FieldDifference> header;    // the overview's fields, encoding and byte order
    std::vector<SubGridComparison> subGrids; // pairs in A's order, then B's own
    std::int64_t beyondTolerance = 0;       // values of common nodes differing by more
    int code = 0;                           // 0, or a read failure's code (7, 8)
    std::string problem;                    // and where it happened
};

// Compares the grids whose headers were read into a and b (their files are read again, by
// offset). toleranceSeconds: a difference above it counts against agreement (0: bit for bit).
GridComparison compareGrids(const GridFileInfo& a, const GridFileInfo& b, double toleranceSeconds);

// The pairing compareGrids makes: for each of A's sub-grids, its partner in B or -1.
std::vector<int> pairedSubGrids(const GridFileInfo& a, const GridFileInfo& b);

// B - A of the four values at each of A's nodes that B has too, row by row over A's
// sub-grids (the nodes compareGrids compares), NaN at every other node of A: outside B,
// between B's nodes, in a sub-grid B lacks, or no number in both.
class CDifferenceField : public CNodeSource {
public:
    CDifferenceField(const GridFileInfo& a, const GridFileInfo& b);
    // 0, or the code of a grid that cannot be opened, with the problem.
    int openCode() const { return m_openCode; }

    SubGridShape shape(int subGrid) const override { return m_a.shape(subGrid); }
    const float* row(int subGrid, std::int64_t row) override;
    int lastError() const override { return m_error; }
    const std::string& lastProblem() const override { return m_problem; }

private:
    struct Lattice {
        bool made = false;
        std::vector<std::int64_t> rowInB, columnInB; // per row/column of A; -1 when B has none
    };
    const Lattice& lattice(int subGrid);

    const GridFileInfo& m_gridA;
    const GridFileInfo& m_gridB;
    CNodeReader m_a, m_b;
    std::vector<int> m_partner;
    std::vector<Lattice> m_lattices;
    std::vector<float> m_row;
    double m_place = 0;
    int m_openCode = 0;
    int m_error = 0;
    std::string m_problem;
};
