// The picture of a grid and a plan, looked at through a canvas that records what is drawn.
#include "FixtureGrids.h"
#include "GridDrawing.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

bool sameColour(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// The sub-grid rectangles: the shaded ones, in the order drawn.
std::vector<DrawnItem> subGridRects(const RecordingCanvas& canvas) {
    std::vector<DrawnItem> out;
    for (const DrawnItem& item : canvas.items)
        if (item.kind == DrawnItem::Rectangle && item.fill && item.stroke.width > 0 &&
            item.w > 12.5) // legend swatches are 12 wide
            out.push_back(item);
    return out;
}

std::vector<std::string> texts(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const DrawnItem& item : canvas.items)
        if (item.kind == DrawnItem::Text)
            out.push_back(item.text);
    return out;
}

bool contains(const std::vector<std::string>& all, const std::string& text) {
    return std::find(all.begin(), all.end(), text) != all.end();
}

bool inside(const DrawnItem& inner, const DrawnItem& outer) {
    const double slack = 1e-6;
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

class NestedGrid : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", m_fixture));
    }
    GridFileInfo* grid() { return m_fixture.grid(); }
    FixtureGrid m_fixture;
};

TEST_F(NestedGrid, EverySubGridIsARectangleNestedInsideItsParentWithLabelledGraticule) {
    RecordingCanvas canvas;
    DrawingScene scene;
    scene.grid = grid();
    drawGridPicture(canvas, scene, 640, 480);
    EXPECT_EQ(canvas.begun, 1);
    EXPECT_EQ(canvas.ended, 1);

    const auto rects = subGridRects(canvas);
    ASSERT_EQ(rects.size(), 4u);
    // Drawn by nesting level: TOP01, TOP02, MID01, FINE01.
    const DrawnItem &top01 = rects[0], &top02 = rects[1], &mid01 = rects[2], &fine01 = rects[3];
    EXPECT_TRUE(inside(mid01, top01));
    EXPECT_TRUE(inside(fine01, mid01));
    EXPECT_FALSE(inside(top02, top01));
    // TOP02 lies north of TOP01, sharing its edge; both span 150E..156E.
    EXPECT_NEAR(top02.y + top02.h, top01.y, 1e-6);
    EXPECT_NEAR(top02.x, top01.x, 1e-6);
    EXPECT_NEAR(top02.w, top01.w, 1e-6);
    // Every rectangle lies in the picture.
    for (const DrawnItem& r : rects) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, 640);
        EXPECT_LE(r.y + r.h, 480);
    }
    const auto all = texts(canvas);
    for (const char* label : {"150°E", "30°S", "36°S", "TOP01", "TOP02"})
        EXPECT_TRUE(contains(all, label)) << label;
    // Labels never closer than their room: at least two across, none overlapping.
    std::vector<double> across;
    for (const DrawnItem& item : canvas.items)
        if (item.kind == DrawnItem::Text && item.text.size() > 3 &&
            item.text.compare(item.text.size() - 3, 3, "°E") == 0)
            across.push_back(item.x);
    ASSERT_GE(across.size(), 2u);
    for (std::size_t i = 1; i < across.size(); ++i)
        EXPECT_GE(across[i] - across[i - 1], 40.0);
    // No plan: no legend, no marks.
    EXPECT_FALSE(contains(all, "kept"));
}

TEST_F(NestedGrid, PlanMarksFatesHighlightAndBothLimits) {
    ExtractPlan plan;
    // Across TOP01 and TOP02, typed off the 30' lattice.
    ASSERT_EQ(planExtraction(grid(), 155.2, 151.3, 33.2, 28.4, kTypeBinary, plan), 0);
    RecordingCanvas canvas;
    DrawingScene scene;
    scene.grid = grid();
    scene.plan = &plan;
    scene.highlighted = 1;
    drawGridPicture(canvas, scene, 800, 600);

    const auto rects = subGridRects(canvas);
    ASSERT_EQ(rects.size(), 4u);
    // TOP01, TOP02 and MID01 reach beyond the snapped limits; FINE01 lies within them.
    for (int i : {0, 1, 2})
        EXPECT_TRUE(sameColour(rects[i].stroke.colour, fateColour(SubGridFate::Clipped))) << i;
    EXPECT_TRUE(sameColour(rects[3].stroke.colour, fateColour(SubGridFate::Kept)));

    std::vector<DrawnItem> highlights, typed, snapped;
    for (const DrawnItem& item : canvas.items) {
        if (item.kind != DrawnItem::Rectangle || item.fill)
            continue;
        if (sameColour(item.stroke.colour, Colour{142, 36, 170, 200}) && item.w > 12.5)
            highlights.push_back(item);
        else if (item.stroke.dashed && item.w > 12.5)
            typed.push_back(item);
        else if (sameColour(item.stroke.colour, Colour{198, 40, 40, 255}) && item.w > 12.5)
            snapped.push_back(item);
    }
    ASSERT_EQ(highlights.size(), 1u);
    // The selection (MID01, drawn third) is a frame of its own just outside the sub-grid's
    // outline, which keeps its fate's colour; the legend names it.
    EXPECT_NEAR(highlights[0].x, rects[2].x - 3.0, 1e-6);
    EXPECT_NEAR(highlights[0].h, rects[2].h + 6.0, 1e-6);
    ASSERT_EQ(typed.size(), 1u);
    ASSERT_EQ(snapped.size(), 1u);
    // Snapped outward: the snapped limits enclose the typed ones, and lie inside the grid.
    EXPECT_TRUE(inside(typed[0], snapped[0]));
    EXPECT_GT(snapped[0].w, typed[0].w);
    EXPECT_TRUE(inside(snapped[0], DrawnItem{DrawnItem::Rectangle, rects[0].x, rects[1].y,
                                             rects[0].w, rects[0].h + rects[1].h, {}, {}, {}, {}}));

    const auto all = texts(canvas);
    for (const char* word : {"kept", "clipped", "promoted", "dropped", "as typed", "as snapped",
                             "selected", "C"})
        EXPECT_TRUE(contains(all, word)) << word;
}

TEST_F(NestedGrid, LocationModeDrawsTheSquareAndItsPoint) {
    ExtractPlan plan;
    ASSERT_EQ(planExtraction(grid(), 153.1, 152.9, 33.1, 32.9, kTypeAscii, plan), 0);
    RecordingCanvas canvas;
    DrawingScene scene;
    scene.grid = grid();
    scene.plan = &plan;
    scene.location = true;
    scene.locationLatitude = -33.0 * 3600;
    scene.locationLongitude = -153.0 * 3600;
    drawGridPicture(canvas, scene, 640, 480);
    const DrawnItem* point = nullptr;
    const DrawnItem* square = nullptr;
    for (const DrawnItem& item : canvas.items) {
        if (item.kind == DrawnItem::Circle)
            point = &item;
        if (item.kind == DrawnItem::Rectangle && item.stroke.dashed && item.w > 12.5)
            square = &item;
    }
    ASSERT_NE(point, nullptr);
    ASSERT_NE(square, nullptr);
    EXPECT_NEAR(point->x, square->x + square->w / 2, 1e-6);
    EXPECT_NEAR(point->y, square->y + square->h / 2, 0.05 * square->h);
    EXPECT_TRUE(contains(texts(canvas), "square"));
    EXPECT_TRUE(contains(texts(canvas), "P")); // FINE01 promoted
}

TEST_F(NestedGrid, NothingToExtractIsSaidInThePicture) {
    ExtractPlan plan;
    ASSERT_NE(planExtraction(grid(), 120, 110, 20, 10, kTypeBinary, plan), 0);
    RecordingCanvas canvas;
    DrawingScene scene;
    scene.grid = grid();
    scene.plan = &plan;
    drawGridPicture(canvas, scene, 640, 480);
    EXPECT_TRUE(contains(texts(canvas), "nothing to extract: " + plan.reason));
    for (const DrawnItem& r : subGridRects(canvas))
        EXPECT_TRUE(sameColour(r.stroke.colour, fateColour(SubGridFate::Dropped)));
}

TEST(GridDrawing, ParentCircleAndEmptyGridStillDraw) {
    FixtureGrid fixture;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", fixture));
    // TOP01 names FINE01 as its parent: a circle through the whole family.
    std::memcpy(fixture.table[0].PARENT, "FINE01  ", kNameSize);
    RecordingCanvas canvas;
    DrawingScene scene;
    scene.grid = fixture.grid();
    drawGridPicture(canvas, scene, 320, 240);
    EXPECT_EQ(subGridRects(canvas).size(), 4u);

    GridFileInfo empty{};
    scene.grid = &empty;
    drawGridPicture(canvas, scene, 320, 240);
    EXPECT_TRUE(contains(texts(canvas), "no grid open"));
    // A picture too small for its margins is still drawn, inside out or not.
    drawGridPicture(canvas, scene, 0, 0);
    EXPECT_EQ(canvas.ended, 3);
}

struct LabelCase {
    double degrees;
    bool longitude;
    const char* text;
};

class DegreeLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(DegreeLabel, ShowsMagnitudeAndHemisphere) {
    EXPECT_EQ(degreeLabel(GetParam().degrees, GetParam().longitude), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, DegreeLabel,
                         testing::Values(LabelCase{150, true, "150°E"},
                                         LabelCase{-30.5, false, "30.5°S"},
                                         LabelCase{0, true, "0°"},
                                         LabelCase{-0.25, true, "0.25°W"},
                                         LabelCase{45, false, "45°N"},
                                         LabelCase{-36.0000000001, false, "36°S"}));

} // namespace
