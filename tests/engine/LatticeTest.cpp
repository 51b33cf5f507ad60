// Extractions whose grids or outputs are off the beaten path: a child whose nodes miss its
// top-level lattice, ASCII headers with long lines, an output that cannot be positioned.
// In each the new grid's header must match its records.
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "GridBuilder.h"
#include "GridEngine.h"
#include "ReadBack.h"
#include "TestFiles.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <sstream>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif
#include <thread>

namespace fs = std::filesystem;

namespace {

// A binary grid of the builder's table; record k of sub-grid i holds (i, k, 0, 0).
void writeTable(const fs::path& path, GridBuilder& grid) {
    std::FILE* f = std::fopen(utf8Text(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(CGridEngine::WriteBinaryOverview(f, &grid.info()));
    for (int i = 0; i < grid.info().NUM_FILE; ++i) {
        ASSERT_TRUE(CGridEngine::WriteBinarySubGridHeader(f, &grid.info(), i));
        for (int k = 0; k < grid.sub(i).GS_COUNT; ++k)
            ASSERT_TRUE(CGridEngine::WriteBinaryShift(f, float(i), float(k), 0.f, 0.f));
    }
    ASSERT_TRUE(CGridEngine::WriteBinaryEnd(f));
    ASSERT_EQ(std::fclose(f), 0);
}

struct Limits {
    double east, west, south, north;
};

// Reads path's header and extracts into output; returns the result code.
int extract(const fs::path& path, const char* type, const fs::path& output, Limits l) {
    GridFileInfo parent{};
    int read = -1;
    ReadGridFileHeader(utf8Text(path).c_str(), type, &parent, &read);
    EXPECT_LE(read, 0) << path;
    if (read > 0)
        return read;
    GridFileInfo newGrid{};
    std::snprintf(newGrid.szFileName, kFileNameSize, "%s", utf8Text(output).c_str());
    std::snprintf(newGrid.szFileType, kFileTypeSize, "%s", utf8Text(output.extension()).c_str() + 1);
    CGridEngine engine;
    int result = -1;
    engine.Extract(l.east, l.west, l.south, l.north, &parent, &newGrid, nullptr, &result);
    FreeGridFileHeader(&parent);
    return result;
}

TEST(Lattice, ChildOffItsTopLevelLatticeKeepsItsOwnNodes) {
    // 300" top-level nodes, 120" child nodes: 29.08S snaps to 29 05' on the top-level
    // lattice, which lies between two child nodes. TOP's new south edge is 29 05': the child
    // takes its own node inside it, never the one past it (a child outside its parent).
    GridBuilder grid({{"TOP", "NONE", 30, 28, 154, 152, 300, 300},
                      {"CHILD", "TOP", 29.5, 28.5, 153.5, 152.5, 120, 120}});
    const fs::path folder = scratchFolder("LatticeChild");
    writeTable(folder / "in.gsb", grid);
    ASSERT_EQ(extract(folder / "in.gsb", "gsb", folder / "out.gsb", {153.6, 152.4, 29.08, 28.4}),
              0);

    GridFileInfo reread{};
    int code = -1;
    ReadGridFileHeader(utf8Text(folder / "out.gsb").c_str(), "gsb", &reread, &code);
    EXPECT_EQ(code, 0) << "the new grid's headers must match its records";
    FreeGridFileHeader(&reread);

    ReadBackGrid out = readBack(fileBytes(folder / "out.gsb"));
    ASSERT_EQ(out.subGrids.size(), 2u);
    const ReadBackSubGrid& child = out.subGrids[1];
    EXPECT_EQ(out.subGrids[0].south, -104700); // TOP: 29 05'
    EXPECT_EQ(child.south, -104640); // the child's node north of 29 05'
    EXPECT_GE(child.south, out.subGrids[0].south);
    EXPECT_EQ(child.north, grid.sub(1).N_LAT);
    EXPECT_EQ(child.count, 18 * 31);
    ASSERT_EQ(child.shifts.size(), static_cast<size_t>(child.count));
    // Row 13 of the input child is the window's first row; rows stay 31 records apart.
    EXPECT_EQ(child.shifts[0][1], 13 * 31);
    EXPECT_EQ(child.shifts[31][1], 14 * 31);
    EXPECT_TRUE(out.endRecord);
}

// The nested fixture with every GS_COUNT line padded with blanks to width columns.
std::string paddedCountLines(const std::string& ascii, size_t width) {
    std::istringstream in(ascii);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("GS_COUNT", 0) == 0) {
            line.pop_back(); // the CR
            line.resize(width, ' ');
            line += '\r';
        }
        out += line + '\n';
    }
    return out;
}

TEST(Lattice, AsciiHeaderLinesPaddedWithBlanks) {
    const fs::path folder = scratchFolder("LatticePadded");
    ASSERT_EQ(writeFixtureGrid((folder / "plain.asc").string(), FixtureKind::Nested), 0);
    std::ofstream(folder / "padded.asc", std::ios::binary)
        << paddedCountLines(fileBytes(folder / "plain.asc"), 90);
    const Limits whole{157, 149, 37, 26};
    ASSERT_EQ(extract(folder / "plain.asc", "asc", folder / "a.gsb", whole), 0);
    ASSERT_EQ(extract(folder / "padded.asc", "asc", folder / "b.gsb", whole), 0);
    EXPECT_EQ(fileBytes(folder / "a.gsb"), fileBytes(folder / "b.gsb"));
}

// A pipe as output is refused before it is opened: the open would wait for a reader, and a
// grid that goes into a pipe cannot be written beside its name and put in place whole.
TEST(Lattice, PipeAsOutputIsRefusedWithoutOpeningIt) {
#if defined(_WIN32)
    GTEST_SKIP() << "named pipes in the file system are POSIX's";
#else
    const fs::path folder = scratchFolder("LatticePipe");
    ASSERT_EQ(writeFixtureGrid((folder / "in.gsb").string(), FixtureKind::Nested), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.asc").c_str(), 0600), 0);
    const Limits whole{157, 149, 37, 26};
    EXPECT_EQ(extract(folder / "in.gsb", "gsb", folder / "pipe.asc", whole), kOutputNotRegular);
    EXPECT_TRUE(fs::is_fifo(folder / "pipe.asc"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
#endif
}

} // namespace
