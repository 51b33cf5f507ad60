// tessel-cli info --tree: the sub-grids as the PARENT names nest them (ntv2's tree), written a
// line at a time: one pass for the column widths, one to write.
#include "InfoOutput.h"

#include "GridGeometry.h"
#include "HeaderText.h"
#include "SubGridTree.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
constexpr std::size_t kIndent = 2;          // blanks per level
constexpr std::size_t kGap = 2;             // blanks between columns
constexpr std::size_t kMaxIndentLevels = 32; // deeper levels show their depth as a number

const char* noteOf(TreePlace place) {
    switch (place) {
    case TreePlace::Orphan:
        return "(its PARENT is not in the file)";
    case TreePlace::Cycle:
        return "(its PARENT names lead back to itself)";
    case TreePlace::TopLevel:
    case TreePlace::Child:
        break;
    }
    return nullptr;
}

// The name column: indented two blanks a level; past kMaxIndentLevels the indentation stops
// growing and the depth stands before the name, so a chain of any depth gives short lines.
std::string nameCell(const SubGridInfo& g, int depth) {
    const auto level = static_cast<std::size_t>(depth);
    if (level <= kMaxIndentLevels)
        return std::string(level * kIndent, ' ') + trimmedHeaderFieldText(g.SUB_NAME);
    return std::string(kMaxIndentLevels * kIndent, ' ') + "[" + std::to_string(depth) + "] " +
           trimmedHeaderFieldText(g.SUB_NAME);
}

// Columns as a terminal counts them: UTF-8 continuation bytes take none.
std::size_t columns(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string sizeCell(const SubGridInfo& g, double unit) {
    return std::to_string(rowSteps(g, unit) + 1) + " x " + std::to_string(columnSteps(g, unit) + 1);
}
} // namespace

void writeInfoTree(const GridFileInfo& grid, const TextSink& write) {
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    const SubGridTree tree = buildSubGridTree(grid.pSubGrids, count);
    const double unit = secondsPerAngleUnit(grid.GS_TYPE);
    std::size_t nameWidth = std::strlen("SUB_NAME"), sizeWidth = std::strlen("ROWS x COLUMNS");
    for (int i : tree.order) {
        nameWidth = std::max(nameWidth, columns(nameCell(grid.pSubGrids[i], tree.depth[i])));
        sizeWidth = std::max(sizeWidth, sizeCell(grid.pSubGrids[i], unit).size());
    }
    auto cell = [](const std::string& text, std::size_t width) {
        return text + std::string(width + kGap - columns(text), ' ');
    };
    write(cell("SUB_NAME", nameWidth) + cell("ROWS x COLUMNS", sizeWidth) + "GS_COUNT\n");
    for (int i : tree.order) {
        const SubGridInfo& g = grid.pSubGrids[i];
        std::string text = cell(nameCell(g, tree.depth[i]), nameWidth) +
                           cell(sizeCell(g, unit), sizeWidth) + std::to_string(g.GS_COUNT);
        if (const char* note = noteOf(tree.place[i]))
            text += std::string(kGap, ' ') + note;
        write(text + "\n");
    }
}

std::string infoTree(const GridFileInfo& grid) {
    std::string out;
    writeInfoTree(grid, [&out](const std::string& piece) { out += piece; });
    return out;
}
