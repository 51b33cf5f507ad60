// The shaded picture over a made-up source of node values: each node's colour where it lies,
// the scale's ends at the values' ends, the colour of a node without a value, and a signed
// field centred on zero.
#include "GridBuilder.h"
#include "RecordingCanvas.h"
#include "ShadeDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
struct Raster {
    int columns = 0, rows = 0;
    std::vector<Colour> pixels;
};

class RasterCanvas : public RecordingCanvas {
public:
    void image(double, double, double, double, int columns, int rows,
               const std::vector<Colour>& pixels) override {
        rasters.push_back({columns, rows, pixels});
    }
    std::vector<Raster> rasters;
};

// One sub-grid's nodes, value(row from the south, column from the east) in every one of the
// four places.
class MadeNodes : public CNodeSource {
public:
    MadeNodes(SubGridShape shape, std::function<float(std::int64_t, std::int64_t)> value)
        : m_shape(shape), m_value(std::move(value)) {}
    SubGridShape shape(int) const override { return m_shape; }
    const float* row(int, std::int64_t row) override {
        m_row.assign(static_cast<std::size_t>(m_shape.columns) * kNodeValues, 0.0f);
        for (std::int64_t c = 0; c < m_shape.columns; ++c)
            for (int k = 0; k < kNodeValues; ++k)
                m_row[static_cast<std::size_t>(c * kNodeValues + k)] = m_value(row, c);
        return m_row.data();
    }
    int lastError() const override { return 0; }
    const std::string& lastProblem() const override { return m_problem; }

private:
    SubGridShape m_shape;
    std::function<float(std::int64_t, std::int64_t)> m_value;
    std::vector<float> m_row;
    std::string m_problem;
};

struct NodeColour {
    std::int64_t row, column; // from the south, from the east
    Colour colour;
};

struct ShadeCase {
    const char* name;
    bool aroundZero;
    std::function<float(std::int64_t, std::int64_t)> value;
    std::vector<NodeColour> expected;
    std::vector<std::string> labels; // the scale's top, middle and bottom
};

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
const Colour kGrey{215, 215, 215, 255};

class ShadeDrawing : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeDrawing, ColoursEachNodeWhereItLies) {
    const ShadeCase& c = GetParam();
    // 5 x 5 nodes a quarter degree apart: drawn large, one pixel per node.
    GridBuilder grid({{"ONE", "NONE", 11, 10, 21, 20, 900, 900}});
    MadeNodes nodes({5, 5}, c.value);
    ShadeScale scale;
    scale.aroundZero = c.aroundZero;
    scale.none = kGrey;
    RasterCanvas canvas;
    std::string problem;
    ASSERT_EQ(drawShadedGrid(canvas, grid.info(), nodes, ShadeMode::Latitude, scale, 1024, 768,
                             problem),
              0)
        << problem;
    ASSERT_EQ(canvas.rasters.size(), 1u);
    const Raster& r = canvas.rasters[0];
    ASSERT_EQ(r.columns, 5);
    ASSERT_EQ(r.rows, 5);
    for (const NodeColour& n : c.expected) {
        // Pixel rows from the north, columns from the west.
        const Colour& got = r.pixels[static_cast<std::size_t>((4 - n.row) * 5 + (4 - n.column))];
        EXPECT_EQ(got.red, n.colour.red) << c.name << " node " << n.row << "," << n.column;
        EXPECT_EQ(got.green, n.colour.green) << c.name << " node " << n.row << "," << n.column;
        EXPECT_EQ(got.blue, n.colour.blue) << c.name << " node " << n.row << "," << n.column;
    }
    std::vector<std::string> texts;
    for (const DrawnItem& item : canvas.items)
        if (item.kind == DrawnItem::Text)
            texts.push_back(item.text);
    for (const std::string& label : c.labels)
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << c.name << " " << label;
}

const Colour kLowest{68, 1, 84, 255}, kHighest{253, 231, 37, 255};
const Colour kWhite{247, 247, 247, 255}, kRed{178, 24, 43, 255}, kLightBlue{146, 197, 222, 255};

INSTANTIATE_TEST_SUITE_P(
    Fields, ShadeDrawing,
    ::testing::Values(
        // A grid's own values: the least at the bottom of the scale, the largest at its top, a
        // node that is no number in the colour for none.
        ShadeCase{"ramp", false,
                  [](std::int64_t r, std::int64_t c) {
                      return r == 2 && c == 3 ? kNone : static_cast<float>(10 * r + c);
                  },
                  {{0, 0, kLowest}, {4, 4, kHighest}, {2, 3, kGrey}},
                  {"44.0000", "22.0000", "0.0000"}},
        // Differences: zero white, the scale as far below zero as above.
        ShadeCase{"signed", true,
                  [](std::int64_t r, std::int64_t c) {
                      return r == 1 && c == 4 ? 0.5f : r == 3 && c == 0 ? -0.25f : 0.0f;
                  },
                  {{1, 4, kRed}, {3, 0, kLightBlue}, {0, 0, kWhite}, {4, 4, kWhite}},
                  {"0.5000", "0.0000", "-0.5000"}},
        // Two equal grids: every node white, none coloured as a change.
        ShadeCase{"equal", true, [](std::int64_t, std::int64_t) { return 0.0f; },
                  {{0, 0, kWhite}, {2, 2, kWhite}, {4, 4, kWhite}},
                  {"0.0000"}}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
