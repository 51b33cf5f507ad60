// The map's view and picture: zoom keeps the point under the pointer, pixels and degrees go
// both ways, the graticule stays readable at every zoom, only what is in sight is drawn, and
// the snapped limits never hide the outline of a sub-grid on their line.
#include "FixtureGrids.h"
#include "MapDrawing.h"
#include "MapShading.h"
#include "MapView.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

namespace {

MapView viewOf(const GeoBox& box, double width = 640, double height = 440) {
    MapView view;
    view.setSize(width, height);
    view.fit(box);
    return view;
}

// Sub-grids of one minute each, side by side in rows of 400, south of 30 S and east of 150 E.
struct ManySubGrids {
    std::vector<SubGridInfo> table;
    GridFileInfo info{};
    explicit ManySubGrids(int count) : table(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            SubGridInfo& g = table[static_cast<std::size_t>(i)];
            std::snprintf(g.SUB_NAME, sizeof g.SUB_NAME, "S%-7d", i);
            std::memcpy(g.PARENT, "NONE    ", 8);
            g.N_LAT = -30 * 3600.0 - (i / 400) * 60.0;
            g.S_LAT = g.N_LAT - 60.0;
            g.E_LONG = -150 * 3600.0 - (i % 400) * 60.0 - 60.0;
            g.W_LONG = g.E_LONG + 60.0;
            g.LAT_INC = g.LONG_INC = 30.0;
        }
        info.NUM_FILE = count;
        info.pSubGrids = table.data();
    }
};

bool sameColour(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

struct ZoomCase {
    double x, y, factor;
};

class MapViewZoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(MapViewZoom, KeepsThePointUnderThePointer) {
    const ZoomCase c = GetParam();
    MapView view = viewOf({150, 156, -36, -27});
    const double lon = view.longitudeAt(c.x), lat = view.latitudeAt(c.y);
    view.zoomAt(c.x, c.y, c.factor);
    EXPECT_NEAR(view.x(lon), c.x, 1e-6);
    EXPECT_NEAR(view.y(lat), c.y, 1e-6);
    // And back: the view is where it was.
    view.zoomAt(c.x, c.y, 1.0 / c.factor);
    EXPECT_NEAR(view.longitudeAt(c.x), lon, 1e-9);
    EXPECT_NEAR(view.latitudeAt(c.y), lat, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Points, MapViewZoom,
                         testing::Values(ZoomCase{100, 50, 1.25}, ZoomCase{600, 400, 8.0},
                                         ZoomCase{320, 220, 0.5}, ZoomCase{93, 23, 1000.0}));

TEST(MapView, FitShowsTheWholeBoxAndPanFollowsThePointer) {
    const GeoBox box{150, 156, -36, -27};
    MapView view = viewOf(box);
    const GeoBox seen = view.visible();
    EXPECT_LE(seen.west, box.west);
    EXPECT_GE(seen.east, box.east);
    EXPECT_LE(seen.south, box.south);
    EXPECT_GE(seen.north, box.north);
    // A degree of latitude is longer on the picture than a degree of longitude at 31.5 S.
    EXPECT_NEAR(view.pixelsPerDegreeX() / view.pixelsPerDegreeY(), std::cos(31.5 * std::numbers::pi / 180), 1e-9);

    const double lon = view.longitudeAt(200), lat = view.latitudeAt(150);
    view.pan(30, -20); // the map follows the pointer
    EXPECT_NEAR(view.x(lon), 230, 1e-9);
    EXPECT_NEAR(view.y(lat), 130, 1e-9);
    // Centred on a point: that point is at the centre pixel, a whole pixel.
    view.centreOn(152.25, -33.5);
    EXPECT_EQ(view.x(152.25), view.centreX());
    EXPECT_EQ(view.y(-33.5), view.centreY());
    EXPECT_EQ(view.centreX(), std::floor(view.centreX()));
}

TEST(MapView, AxisLabelsInTheCliLetters) {
    const struct {
        double degrees;
        bool longitude;
        const char* label;
    } cases[] = {
        {-34.0, false, "34\u00b0 00' 00\" S"}, {151.5, true, "151\u00b0 30' 00\" E"},
        {-5.5, true, "5\u00b0 30' 00\" W"},    {47.25, false, "47\u00b0 15' 00\" N"},
        {0.0, true, "0\u00b0 00' 00\" E"},     {0.0, false, "0\u00b0 00' 00\" N"},
        {-0.5 / 3600 * 2, false, "0\u00b0 00' 01\" S"},
        {180.0, true, "180\u00b0 00' 00\" E"},    {190.0, true, "170\u00b0 00' 00\" W"},
        {-185.5, true, "174\u00b0 30' 00\" E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapAngleLabel(c.degrees, c.longitude), c.label) << c.degrees;
}

// At every zoom from the earth to a few seconds, the labels along each axis never come closer
// than their room, none is cut at the picture's edge, and there are at least two in sight.
TEST(MapView, GraticuleReadableAtEveryZoom) {
    FixtureGrid fixture;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", fixture));
    MapView view = viewOf(gridBox(*fixture.grid()), 800, 500);
    view.zoom(1.0 / 64);
    for (int step = 0; step < 160; ++step) {
        // Four places a line may stand at each zoom: one of them near the right edge.
        if (step > 0 && step % 4 == 0)
            view.zoom(2.0);
        if (step % 4 != 0)
            view.pan(-25.0, 0.0);
        RecordingCanvas canvas;
        MapScene map;
        map.scene.grid = fixture.grid();
        drawGridMap(canvas, map, view);
        std::vector<double> across, down;
        for (const DrawnItem& item : canvas.items) {
            if (item.kind != DrawnItem::Text)
                continue;
            const bool lon = item.text.back() == 'E' || item.text.back() == 'W';
            const bool lat = item.text.back() == 'N' || item.text.back() == 'S';
            if (lon && std::fabs(item.y - (view.plotTop() + view.plotHeight() + 13)) < 1e-6)
                across.push_back(item.x);
            if (lat && item.style.anchor == TextAnchor::End)
                down.push_back(item.y);
        }
        std::sort(across.begin(), across.end());
        std::sort(down.begin(), down.end());
        const double scale = view.pixelsPerDegreeY();
        if (scale * 90 < view.plotHeight()) // the whole earth is smaller than the plot
            continue;
        ASSERT_GE(across.size(), 2u) << "scale " << scale;
        ASSERT_GE(down.size(), 2u) << "scale " << scale;
        for (std::size_t i = 1; i < across.size(); ++i)
            EXPECT_GE(across[i] - across[i - 1], 95.0) << "scale " << scale;
        // Centred on its line, no label reaches past the picture's edge ("151° 30' 00" E"
        // is some 84 pixels wide).
        EXPECT_GE(across.front(), 42.0) << "scale " << scale;
        EXPECT_LE(across.back(), view.width() - 42.0) << "scale " << scale;
        for (std::size_t i = 1; i < down.size(); ++i)
            EXPECT_GE(down[i] - down[i - 1], 27.0) << "scale " << scale;
    }
}

// 100,000 sub-grids: what lies out of sight is not drawn, and sub-grids smaller than a pixel
// share one dot per pixel, so the picture costs no more than the pixels it covers.
TEST(MapDrawing, DrawsOnlyWhatIsInSight) {
    const ManySubGrids many(100000);
    const GridFileInfo& grid = many.info;
    MapView view = viewOf(gridBox(grid), 400, 300);
    auto rectangles = [&](const MapView& v) {
        RecordingCanvas canvas;
        MapScene map;
        map.scene.grid = &grid;
        drawGridMap(canvas, map, v);
        std::size_t n = 0;
        for (const DrawnItem& item : canvas.items)
            if (item.kind == DrawnItem::Rectangle && item.w <= v.plotWidth() + 10 && item.y >= v.plotTop() - 5 &&
                item.y + item.h <= v.plotTop() + v.plotHeight() + 5 && item.x >= v.plotLeft() - 5)
                ++n;
        return n;
    };
    const std::size_t fitted = rectangles(view);
    EXPECT_LE(fitted, static_cast<std::size_t>(view.plotWidth() * view.plotHeight()) + 16);
    EXPECT_LT(fitted, 100000u);
    // Zoomed far into one corner: a handful.
    view.zoomAt(view.plotLeft() + 1, view.plotTop() + 1, 200.0);
    EXPECT_LT(rectangles(view), 2000u);
    EXPECT_GT(rectangles(view), 0u);
}

TEST(MapDrawing, SnappedLimitsLieOutsideAPromotedOutline) {
    FixtureGrid fixture;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", fixture));
    ExtractPlan plan;
    // FINE01 whole: it is promoted, and its edges are the snapped limits.
    ASSERT_EQ(planExtraction(fixture.grid(), 153.5, 152.5, 33.5, 32.5, kTypeBinary, plan), 0);
    ASSERT_EQ(plan.fates[2], SubGridFate::Promoted);
    MapView view = viewOf(gridBox(*fixture.grid()), 800, 600);
    RecordingCanvas canvas;
    MapScene map;
    map.scene.grid = fixture.grid();
    map.scene.plan = &plan;
    map.scene.highlighted = 2;
    drawGridMap(canvas, map, view);
    const DrawnItem *promoted = nullptr, *snapped = nullptr, *selected = nullptr;
    for (const DrawnItem& item : canvas.items) {
        if (item.kind != DrawnItem::Rectangle || item.w < 20)
            continue;
        if (item.fill && sameColour(item.stroke.colour, fateColour(SubGridFate::Promoted)))
            promoted = &item;
        else if (!item.fill && sameColour(item.stroke.colour, Colour{198, 40, 40, 255}))
            snapped = &item;
        else if (!item.fill && sameColour(item.stroke.colour, Colour{142, 36, 170, 200}))
            selected = &item;
    }
    ASSERT_NE(promoted, nullptr);
    ASSERT_NE(snapped, nullptr);
    ASSERT_NE(selected, nullptr);
    // Each stroke's band (its line +- half its width) clear of the next one out.
    auto apart = [](const DrawnItem& inner, const DrawnItem& outer) {
        const double room = (inner.stroke.width + outer.stroke.width) / 2.0;
        return outer.x + room <= inner.x && outer.y + room <= inner.y &&
               inner.x + inner.w + room <= outer.x + outer.w &&
               inner.y + inner.h + room <= outer.y + outer.h;
    };
    EXPECT_TRUE(apart(*promoted, *snapped));
    EXPECT_TRUE(apart(*snapped, *selected));
}

// The map keeps one grid record and overwrites it when another grid opens: a shading made for
// the first grid must read the second one afresh (its reader knew one sub-grid, the new table
// has four).
TEST(MapShading, FollowsTheGridTheMapNowHolds) {
    const std::filesystem::path folder = std::filesystem::path(TESSEL_TEST_TMP) / "map-shading";
    std::filesystem::create_directories(folder);
    FixtureGrid large, nested;
    FixtureOptions small;
    small.nodes = 400;
    ASSERT_EQ(writeFixtureGrid((folder / "large.gsb").string(), FixtureKind::Large, small, &large), 0);
    ASSERT_EQ(writeFixtureGrid((folder / "nested.gsb").string(), FixtureKind::Nested, {}, &nested), 0);
    GridFileInfo shown = *large.grid();
    CMapShading shading(shown, ShadeMode::Magnitude);
    RecordingCanvas canvas;
    ASSERT_EQ(shading.Draw(canvas, viewOf(gridBox(shown)), mapDrawingOrder(shown)), 0);

    shown = *nested.grid();
    ASSERT_EQ(shading.Draw(canvas, viewOf(gridBox(shown)), mapDrawingOrder(shown)), 0);
    CMapShading fresh(shown, ShadeMode::Magnitude);
    ASSERT_EQ(fresh.Prepare(), 0);
    EXPECT_EQ(shading.Low(), fresh.Low());
    EXPECT_EQ(shading.High(), fresh.High());
}
