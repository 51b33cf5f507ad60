// Builds small in-memory header records for tests. Angles in degrees east/south are turned
// into the records' seconds, positive north and positive west.
#pragma once

#include "GridFileInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Turns a list of sub-grid descriptions into a filled header plus its table of sub-grid records,
// and offers a blank header with a table for code that fills one in. Both classes own the table in
// a vector and point the header's pSubGrids at it, so the object must outlive any use of info().
// Node counts are derived from edges and increments; no node values are made.
struct SubGridSpec {
    std::string name;
    std::string parent;                         // "NONE" for top level
    double south, north, east, west;            // degrees south / east, as magnitudes
    double latIncSeconds, longIncSeconds;
};

// Left-aligns the text, pads it with spaces to eight characters and cuts longer text, so "NONE"
// gets four trailing spaces.
inline void setPadded(char* field, const std::string& text) {
    std::snprintf(field, kNameSize, "%-8.8s", text.c_str());
}

class GridBuilder {
public:
    explicit GridBuilder(std::vector<SubGridSpec> specs) : m_table(specs.size()) {
        // Zeroing first leaves every field not set below at zero.
        std::memset(&m_info, 0, sizeof m_info);
        std::memset(m_table.data(), 0, m_table.size() * sizeof(SubGridInfo));
        setPadded(m_info.GS_TYPE, "SECONDS");
        setPadded(m_info.VERSION, "NTv2.0");
        setPadded(m_info.SYSTEM_F, "AGD66");
        setPadded(m_info.SYSTEM_T, "GDA94");
        m_info.MAJOR_F = 6378160.0;
        m_info.MINOR_F = 6356774.719;
        m_info.MAJOR_T = 6378137.0;
        m_info.MINOR_T = 6356752.314;
        m_info.NUM_OREC = 11;
        m_info.NUM_SREC = 11;
        m_info.NUM_FILE = static_cast<int>(specs.size());
        for (size_t i = 0; i < specs.size(); ++i) {
            SubGridInfo& g = m_table[i];
            const SubGridSpec& s = specs[i];
            setPadded(g.SUB_NAME, s.name);
            setPadded(g.PARENT, s.parent);
            setPadded(g.CREATED, "19990101");
            setPadded(g.UPDATED, "19990101");
            // Negating longitudes too makes west the larger value: east 140 and west 139 give
            // -504000 and -500400.
            g.S_LAT = -s.south * 3600.0;
            g.N_LAT = -s.north * 3600.0;
            g.E_LONG = -s.east * 3600.0;
            g.W_LONG = -s.west * 3600.0;
            g.LAT_INC = s.latIncSeconds;
            g.LONG_INC = s.longIncSeconds;
            // Both edges carry nodes, hence the 1: 3600 seconds at 300 gives 13 rows. Increments
            // must not be zero.
            long rows = std::lround((g.N_LAT - g.S_LAT) / g.LAT_INC) + 1;
            long cols = std::lround((g.W_LONG - g.E_LONG) / g.LONG_INC) + 1;
            g.GS_COUNT = static_cast<std::int32_t>(rows * cols);
        }
        m_info.pSubGrids = m_table.data();
    }

    GridFileInfo& info() { return m_info; }
    SubGridInfo& sub(int i) { return m_table[i]; }

    // Moves sub-grid i's edges the given seconds inward (off its parent's lattice, say), its
    // node count following.
    void inset(int i, double south, double north, double east, double west) {
        // Only this record changes, and its increments stay. A span that no longer divides evenly
        // is rounded: 3500 seconds at 300 still counts 13 rows.
        SubGridInfo& g = m_table[i];
        g.S_LAT += south;
        g.N_LAT -= north;
        g.E_LONG += east;
        g.W_LONG -= west;
        const long rows = std::lround((g.N_LAT - g.S_LAT) / g.LAT_INC) + 1;
        const long cols = std::lround((g.W_LONG - g.E_LONG) / g.LONG_INC) + 1;
        g.GS_COUNT = static_cast<std::int32_t>(rows * cols);
    }

private:
    GridFileInfo m_info;
    std::vector<SubGridInfo> m_table;
};

// A new-grid record with a zero-filled table as large as the parent's.
class NewGrid {
public:
    // A parent with no sub-grids still gets one record, so sub(0) stays valid.
    explicit NewGrid(const GridFileInfo& parent) : m_table(parent.NUM_FILE > 0 ? parent.NUM_FILE : 1) {
        std::memset(&m_info, 0, sizeof m_info);
        std::memset(m_table.data(), 0, m_table.size() * sizeof(SubGridInfo));
        m_info.pSubGrids = m_table.data();
    }
    GridFileInfo& info() { return m_info; }
    SubGridInfo& sub(int i) { return m_table[i]; }

private:
    GridFileInfo m_info;
    std::vector<SubGridInfo> m_table;
};
