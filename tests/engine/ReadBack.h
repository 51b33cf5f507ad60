// Reads back a grid file the engine wrote, record by record, independently of the header
// reader: what the tests compare against. Stops quietly where the file ends early.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Both decoders fill this. Texts keep the blanks the file pads them with, so a name reads "TOP01
// ". The count is the one the header states; when it exceeds shifts.size(), the file ended inside
// this sub-grid.
struct ReadBackSubGrid {
    std::string name, parent;
    double south = 0, north = 0, east = 0, west = 0, latInc = 0, longInc = 0; // file units
    std::int64_t count = 0;
    std::vector<std::array<float, 4>> shifts; // as many as the file holds, up to count
};

// The stated numFile stands beside the sub-grids really found, so a test can compare the two. All
// defaults mean the overview itself was incomplete.
struct ReadBackGrid {
    std::int64_t numFile = 0;
    std::string gsType, version;
    std::vector<ReadBackSubGrid> subGrids;
    bool endRecord = false;
    bool trailingBytes = false; // anything after the end record
};

namespace readback {

// Copies with memcpy because an offset into a string need not be aligned for a double. The caller
// must have checked that eight bytes remain at that offset.
inline double realAt(const std::string& b, std::size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8); // tests run on little-endian hosts
    return v;
}
inline std::int32_t intAt(const std::string& b, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Every header record is 16 bytes, an 8-byte keyword and then its value, and the overview has
// eleven, hence 176. NUM_FILE is the third record, so its value lies at 2 * 16 + 8 = 40.
inline ReadBackGrid binary(const std::string& b) {
    ReadBackGrid grid;
    if (b.size() < 176)
        return grid;
    grid.numFile = intAt(b, 40);
    grid.gsType = b.substr(56, 8);
    grid.version = b.substr(72, 8);
    std::size_t at = 176;
    while (at + 16 <= b.size()) {
        // Tested before the 176-byte check, since the end record has only 16 bytes and would
        // otherwise pass for a cut header.
        if (b.compare(at, 8, "END     ") == 0) {
            grid.endRecord = true;
            grid.trailingBytes = at + 16 != b.size();
            break;
        }
        if (at + 176 > b.size())
            break;
        ReadBackSubGrid g;
        g.name = b.substr(at + 8, 8);
        g.parent = b.substr(at + 24, 8);
        g.south = realAt(b, at + 72);
        g.north = realAt(b, at + 88);
        g.east = realAt(b, at + 104);
        g.west = realAt(b, at + 120);
        g.latInc = realAt(b, at + 136);
        g.longInc = realAt(b, at + 152);
        g.count = intAt(b, at + 168);
        at += 176;
        // The size check stops a count larger than the data. A count one too high takes the end
        // record for a node, and endRecord then stays false.
        for (std::int64_t k = 0; k < g.count && at + 16 <= b.size(); ++k, at += 16) {
            std::array<float, 4> v;
            std::memcpy(v.data(), b.data() + at, 16);
            g.shifts.push_back(v);
        }
        grid.subGrids.push_back(g);
    }
    return grid;
}

inline std::vector<std::string> lines(const std::string& b) {
    std::vector<std::string> result;
    std::size_t at = 0;
    while (at < b.size()) {
        std::size_t end = b.find("\r\n", at);
        if (end == std::string::npos)
            break; // an unfinished line is not a line
        result.push_back(b.substr(at, end - at));
        at = end + 2;
    }
    return result;
}

inline ReadBackGrid ascii(const std::string& b) {
    ReadBackGrid grid;
    std::vector<std::string> l = lines(b);
    if (l.size() < 11)
        return grid;
    grid.numFile = std::atoll(l[2].c_str() + 8);
    grid.gsType = l[3].substr(8);
    grid.version = l[4].substr(8);
    std::size_t at = 11;
    while (at < l.size()) {
        if (l[at].rfind("END", 0) == 0) {
            grid.endRecord = l[at] == "END      3.33e+032";
            // lines() drops an unfinished last line, so the line count alone would miss stray
            // bytes; the file's last two bytes are checked as well.
            grid.trailingBytes =
                at + 1 != l.size() || b.size() < 2 || b.compare(b.size() - 2, 2, "\r\n") != 0;
            break;
        }
        if (at + 11 > l.size())
            break;
        ReadBackSubGrid g;
        g.name = l[at].substr(8);
        g.parent = l[at + 1].substr(8);
        // In the order of the file's lines at + 4 to at + 9; the two dates before them are
        // skipped.
        double* reals[] = {&g.south, &g.north, &g.east, &g.west, &g.latInc, &g.longInc};
        for (int k = 0; k < 6; ++k)
            *reals[k] = std::atof(l[at + 4 + static_cast<std::size_t>(k)].c_str() + 8);
        g.count = std::atoll(l[at + 10].c_str() + 8);
        at += 11;
        for (std::int64_t k = 0; k < g.count && at < l.size(); ++k, ++at) {
            std::array<float, 4> v{};
            // Cut by column, not by blanks: a value such as -99.250000 fills its ten columns and
            // touches its neighbour.
            for (std::size_t c = 0; c < 4; ++c)
                v[c] = std::strtof(l[at].substr(10 * c, 10).c_str(), nullptr);
            g.shifts.push_back(v);
        }
        grid.subGrids.push_back(g);
    }
    return grid;
}

} // namespace readback

// By the file's bytes: a binary grid starts with the NUM_OREC record's int32.
inline ReadBackGrid readBack(const std::string& bytes) {
    if (bytes.size() >= 12 && bytes.compare(8, 3, " 11") == 0)
        return readback::ascii(bytes);
    return readback::binary(bytes);
}
