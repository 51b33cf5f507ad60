// tessel-cli info --tree: the sub-grids as the PARENT names nest them.
#include "InfoOutput.h"

#include "GridGeometry.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
constexpr std::size_t kIndent = 2; // blanks per level
constexpr std::size_t kGap = 2;    // blanks between columns

struct TreeLine {
    int index;
    std::size_t depth;
    const char* note; // nullptr, or why a sub-grid with a PARENT stands at the top level
};

// Depth-first from each top-level sub-grid, children in file order; then the sub-grids no
// walk reached (a missing parent, or a circle of parents) at the top level with their notes.
std::vector<TreeLine> treeOrder(const GridFileInfo& grid) {
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    std::unordered_map<std::string, int> byName; // the first of equal names, as PARENT finds it
    for (int i = 0; i < count; ++i)
        byName.emplace(std::string(grid.pSubGrids[i].SUB_NAME, kNameSize), i);
    std::vector<std::vector<int>> children(static_cast<std::size_t>(count));
    std::vector<int> tops;
    std::vector<const char*> notes(static_cast<std::size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        if (sameName(g.PARENT, kTopLevelParent)) {
            tops.push_back(i);
            continue;
        }
        auto parent = byName.find(std::string(g.PARENT, kNameSize));
        if (parent == byName.end()) {
            tops.push_back(i);
            notes[static_cast<std::size_t>(i)] = "(its PARENT is not in the file)";
        } else {
            children[static_cast<std::size_t>(parent->second)].push_back(i);
        }
    }
    std::vector<TreeLine> lines;
    std::vector<bool> shown(static_cast<std::size_t>(count), false);
    auto walk = [&](int top, const char* note) {
        std::vector<TreeLine> stack = {{top, 0, note}};
        while (!stack.empty()) {
            const TreeLine line = stack.back();
            stack.pop_back();
            if (shown[static_cast<std::size_t>(line.index)])
                continue;
            shown[static_cast<std::size_t>(line.index)] = true;
            lines.push_back(line);
            const std::vector<int>& below = children[static_cast<std::size_t>(line.index)];
            for (auto child = below.rbegin(); child != below.rend(); ++child)
                stack.push_back({*child, line.depth + 1, nullptr});
        }
    };
    for (int top : tops)
        walk(top, notes[static_cast<std::size_t>(top)]);
    for (int i = 0; i < count; ++i)
        if (!shown[static_cast<std::size_t>(i)])
            walk(i, "(its PARENT names lead back to itself)");
    return lines;
}
} // namespace

void writeInfoTree(const GridFileInfo& grid, const TextSink& write) {
    const std::vector<TreeLine> lines = treeOrder(grid);
    const double unit = secondsPerAngleUnit(grid.GS_TYPE);
    std::vector<std::string> names, sizes;
    std::size_t nameWidth = std::strlen("SUB_NAME"), sizeWidth = std::strlen("ROWS x COLUMNS");
    for (const TreeLine& line : lines) {
        const SubGridInfo& g = grid.pSubGrids[line.index];
        names.push_back(std::string(line.depth * kIndent, ' ') + trimmedName(g.SUB_NAME));
        sizes.push_back(std::to_string(rowSteps(g, unit) + 1) + " x " +
                        std::to_string(columnSteps(g, unit) + 1));
        nameWidth = std::max(nameWidth, names.back().size());
        sizeWidth = std::max(sizeWidth, sizes.back().size());
    }
    auto cell = [](const std::string& text, std::size_t width) {
        return text + std::string(width + kGap - text.size(), ' ');
    };
    write(cell("SUB_NAME", nameWidth) + cell("ROWS x COLUMNS", sizeWidth) + "GS_COUNT\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SubGridInfo& g = grid.pSubGrids[lines[i].index];
        std::string text = cell(names[i], nameWidth) + cell(sizes[i], sizeWidth) +
                           std::to_string(g.GS_COUNT);
        if (lines[i].note != nullptr)
            text += std::string(kGap, ' ') + lines[i].note;
        write(text + "\n");
    }
}

std::string infoTree(const GridFileInfo& grid) {
    std::string out;
    writeInfoTree(grid, [&out](const std::string& piece) { out += piece; });
    return out;
}
