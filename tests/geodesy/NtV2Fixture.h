// Writes small NTv2 grid files byte by byte for the header reader's tests, on their own so
// that a fault in the engine's writers cannot hide one in the reader.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Its own namespace: the engine's fixture (tests/fixtures/FixtureGrids.h) links into the same
// test program with a FixtureGrid of its own.
namespace byte_fixture {

struct FixtureSubGrid {
    std::string name, parent;
    // In the file's GS_TYPE unit, positive west, as they go into the file.
    double south, north, east, west, latInc, longInc;
    int count = -1; // -1: rows x columns
};

struct FixtureGrid {
    std::string gsType = "SECONDS";
    int numOrec = 11, numSrec = 11, numFile = -1; // -1: the number of sub-grids
    std::vector<FixtureSubGrid> subGrids;
    int shiftsWritten = -1; // of the last sub-grid; -1: all of them
    bool endRecord = true;
};

inline int nodeCount(const FixtureSubGrid& g) {
    if (g.count >= 0)
        return g.count;
    long rows = std::lround((g.north - g.south) / g.latInc) + 1;
    long cols = std::lround((g.west - g.east) / g.longInc) + 1;
    return static_cast<int>(rows * cols);
}

// Two sub-grids, a parent and one child, in seconds: 10 x 5 nodes and 3 x 3 nodes.
inline FixtureGrid nestedGrid() {
    FixtureGrid grid;
    grid.subGrids = {{"PARENT01", "NONE", -151200, -118800, -540000, -525600, 3600, 3600},
                     {"CHILD001", "PARENT01", -144000, -140400, -532800, -529200, 1800, 1800}};
    return grid;
}

// Binary layout: current (int records padded to 16 bytes) or obsolete (12 bytes).
class CGsbBytes {
public:
    explicit CGsbBytes(bool obsolete = false, bool bigEndian = false)
        : m_obsolete(obsolete), m_bigEndian(bigEndian) {}

    void keyword(const std::string& k) {
        char field[9];
        std::snprintf(field, sizeof field, "%-8.8s", k.c_str());
        m_bytes.append(field, 8);
    }
    void integer(const std::string& k, std::int32_t v) {
        keyword(k);
        number(&v, 4);
        if (!m_obsolete)
            m_bytes.append(4, '\0');
    }
    void text(const std::string& k, const std::string& v) {
        keyword(k);
        char field[9];
        std::snprintf(field, sizeof field, "%-8.8s", v.c_str());
        m_bytes.append(field, 8);
    }
    void real(const std::string& k, double v) {
        keyword(k);
        number(&v, 8);
    }
    void shift(float a, float b, float c, float d) {
        for (float v : {a, b, c, d})
            number(&v, 4);
    }
    std::string& bytes() { return m_bytes; }

private:
    void number(const void* v, int size) {
        char b[8];
        std::memcpy(b, v, size);
        if (m_bigEndian)
            for (int i = 0; i < size / 2; ++i)
                std::swap(b[i], b[size - 1 - i]);
        m_bytes.append(b, size);
    }
    bool m_obsolete, m_bigEndian;
    std::string m_bytes;
};

inline std::string gsbBytes(const FixtureGrid& grid, bool obsolete = false,
                            bool bigEndian = false) {
    CGsbBytes out(obsolete, bigEndian);
    out.integer("NUM_OREC", grid.numOrec);
    out.integer("NUM_SREC", grid.numSrec);
    out.integer("NUM_FILE", grid.numFile >= 0 ? grid.numFile : int(grid.subGrids.size()));
    out.text("GS_TYPE", grid.gsType);
    out.text("VERSION", "NTv2.0");
    out.text("SYSTEM_F", "AGD66");
    out.text("SYSTEM_T", "GDA94");
    out.real("MAJOR_F", 6378160.0);
    out.real("MINOR_F", 6356774.719);
    out.real("MAJOR_T", 6378137.0);
    out.real("MINOR_T", 6356752.314);
    for (std::size_t i = 0; i < grid.subGrids.size(); ++i) {
        const FixtureSubGrid& g = grid.subGrids[i];
        out.text("SUB_NAME", g.name);
        out.text("PARENT", g.parent);
        out.text("CREATED", "19990101");
        out.text("UPDATED", "19990102");
        out.real("S_LAT", g.south);
        out.real("N_LAT", g.north);
        out.real("E_LONG", g.east);
        out.real("W_LONG", g.west);
        out.real("LAT_INC", g.latInc);
        out.real("LONG_INC", g.longInc);
        out.integer("GS_COUNT", nodeCount(g));
        int n = nodeCount(g);
        if (i + 1 == grid.subGrids.size() && grid.shiftsWritten >= 0)
            n = grid.shiftsWritten;
        for (int k = 0; k < n; ++k)
            out.shift(0.25f * k, -0.5f, 0.01f, 0.02f);
    }
    if (grid.endRecord) {
        out.keyword("END");
        out.bytes().append("\xA6\xEB\xFA\x07\x0D\x6B\xB0\x46", 8);
    }
    return out.bytes();
}

// ASCII layout as the engine writes it, with a choice of line end.
inline std::string ascText(const FixtureGrid& grid, const std::string& eol = "\r\n") {
    std::string s;
    char line[128];
    auto put = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        s += line;
        s += eol;
    };
    put("%8s%3d", "NUM_OREC", grid.numOrec);
    put("%8s%3d", "NUM_SREC", grid.numSrec);
    put("%8s%3d", "NUM_FILE", grid.numFile >= 0 ? grid.numFile : int(grid.subGrids.size()));
    put("%8s%-8s", "GS_TYPE ", grid.gsType.c_str());
    put("%8s%-8s", "VERSION ", "NTv2.0");
    put("%8s%-8s", "SYSTEM_F", "AGD66");
    put("%8s%-8s", "SYSTEM_T", "GDA94");
    put("%8s%12.3f", "MAJOR_F ", 6378160.0);
    put("%8s%12.3f", "MINOR_F ", 6356774.719);
    put("%8s%12.3f", "MAJOR_T ", 6378137.0);
    put("%8s%12.3f", "MINOR_T ", 6356752.314);
    for (std::size_t i = 0; i < grid.subGrids.size(); ++i) {
        const FixtureSubGrid& g = grid.subGrids[i];
        put("%8s%-8s", "SUB_NAME", g.name.c_str());
        put("%8s%-8s", "PARENT  ", g.parent.c_str());
        put("%8s%-8s", "CREATED ", "19990101");
        put("%8s%-8s", "UPDATED ", "19990102");
        put("%8s%15.6f", "S_LAT   ", g.south);
        put("%8s%15.6f", "N_LAT   ", g.north);
        put("%8s%15.6f", "E_LONG  ", g.east);
        put("%8s%15.6f", "W_LONG  ", g.west);
        put("%8s%15.6f", "LAT_INC ", g.latInc);
        put("%8s%15.6f", "LONG_INC", g.longInc);
        put("%8s%6d", "GS_COUNT", nodeCount(g));
        int n = nodeCount(g);
        if (i + 1 == grid.subGrids.size() && grid.shiftsWritten >= 0)
            n = grid.shiftsWritten;
        for (int k = 0; k < n; ++k)
            put("%10.6f%10.6f%10.6f%10.6f", 0.25 * k, -0.5, 0.01, 0.02);
    }
    if (grid.endRecord)
        put("%-8s%s", "END", " 3.33e+032");
    return s;
}

// A fresh folder per test, since ctest runs every test in its own process, side by side.
inline std::filesystem::path fixtureFolder(const std::string& test) {
    std::filesystem::path dir = std::filesystem::path(TESSEL_TEST_TMP) / test;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string writeFixture(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

} // namespace byte_fixture
