// The map's behaviour without a toolkit: a drawn rectangle becomes limits snapped as the
// engine snaps them, and the pointer's clicks and drags reach the dialog model as a user's.
#include "ExtractPlan.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "MapModel.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Every box answered Ok; the default grid is the one named.
class CQuietServices : public CModelServices {
public:
    std::string grid;
    Answer MessageBox(const std::string&, const std::string&, Icon, Buttons) override {
        return Answer::Ok;
    }
    std::string ChooseFile(const FileRequest&) override { return {}; }
    Setting ReadMachineSetting(const std::string&, const std::string&, std::string& value) override {
        value = grid;
        return Setting::Found;
    }
    bool StartDetached(const std::string&, const std::vector<std::string>&) override { return true; }
    bool OpenWithDefaultProgram(const std::string&) override { return true; }
    bool CopyToClipboard(const std::string&) override { return true; }
};

ExtractPlan planOf(const GridFileInfo& grid, const PlanLimits& s) {
    // The plan takes degrees positive north and west, signed.
    ExtractOptions options;
    options.signs = LimitSigns::Signed;
    ExtractPlan plan;
    planExtraction(&grid, s.east / 3600, s.west / 3600, s.south / 3600, s.north / 3600,
                   kTypeBinary, plan, options);
    return plan;
}

void expectSameLimits(const PlanLimits& a, const PlanLimits& b) {
    EXPECT_NEAR(a.north, b.north, 1e-6);
    EXPECT_NEAR(a.south, b.south, 1e-6);
    EXPECT_NEAR(a.east, b.east, 1e-6);
    EXPECT_NEAR(a.west, b.west, 1e-6);
}

} // namespace

// A box drawn anywhere on the grid gives limits on which the engine snaps to the same new
// grid as it does for the box itself, and which it no longer moves inside the grid.
TEST(DrawnLimits, SnappedAsTheEngineSnaps) {
    FixtureGrid fixture;
    ASSERT_TRUE(fixtureHeader(FixtureKind::Nested, {}, "nested.gsb", fixture));
    const GridFileInfo& grid = *fixture.grid();
    const struct {
        const char* where;
        GeoBox box;
    } cases[] = {
        {"inside TOP01", {150.61, 151.87, -35.42, -34.13}},
        {"inside FINE01", {152.77, 153.02, -33.31, -32.71}},
        {"across TOP01 and TOP02", {151.3, 155.2, -33.2, -28.4}},
        {"past the grid's east edge", {155.1, 157.3, -31.9, -30.7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        PlanLimits raw;
        raw.north = c.box.north * 3600, raw.south = c.box.south * 3600;
        raw.east = -c.box.east * 3600, raw.west = -c.box.west * 3600;
        const PlanLimits drawn = drawnLimits(grid, c.box);
        const ExtractPlan fromBox = planOf(grid, raw), fromDrawn = planOf(grid, drawn);
        ASSERT_EQ(fromBox.result, 0);
        ASSERT_EQ(fromDrawn.result, 0);
        expectSameLimits(fromDrawn.snapped, fromBox.snapped);
        ASSERT_EQ(fromDrawn.entries.size(), fromBox.entries.size());
        // Whole seconds: the packed texts the edits take hold them exactly.
        for (double v : {drawn.north, drawn.south, drawn.east, drawn.west})
            EXPECT_NEAR(v, std::round(v), 1e-6);
    }
    // Inside the grid the drawn limits are the snapped ones: on TOP01's 30' lattice.
    const PlanLimits inside = drawnLimits(grid, cases[0].box);
    expectSameLimits(inside, PlanLimits{-34 * 3600.0, -35.5 * 3600, -152 * 3600.0, -150.5 * 3600});
}

class MapModel : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(TESSEL_TEST_TMP) / info->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        services.grid = utf8Text(m_dir / "nested.gsb");
        ASSERT_EQ(writeFixtureGrid(services.grid, FixtureKind::Nested), 0);
        model = std::make_unique<CDialogModel>(services, nullptr, "");
        model->Initialise("");
        ASSERT_TRUE(model->Enabled(kIdExtract));
        map = std::make_unique<CMapModel>(*model);
        map->Resize(800, 600);
        follow();
    }
    void TearDown() override {
        map.reset();
        model->ReleaseGrids();
        model.reset();
    }
    // What the preview does after each change: plan, and show it on the map.
    void follow() {
        model->Preview(state);
        map->ShowState(state);
    }
    void drag(double x1, double y1, double x2, double y2) {
        map->Press(x1, y1, MapButton::Left);
        map->Move((x1 + x2) / 2, (y1 + y2) / 2);
        follow();
        map->Move(x2, y2);
        map->Release(x2, y2);
        follow();
    }
    double px(double lon) const { return map->View().x(lon); }
    double py(double lat) const { return map->View().y(lat); }

    fs::path m_dir;
    CQuietServices services;
    std::unique_ptr<CDialogModel> model;
    std::unique_ptr<CMapModel> map;
    PreviewState state;
};

TEST_F(MapModel, DragDrawsLimitsAndMovesAndResizesThem) {
    model->TextChanged(kIdNewFile, utf8Text(m_dir / "new.gsb"));
    drag(px(150.61), py(-34.13), px(151.87), py(-35.42));
    // In the grid's own form (wholly south and east: adoption's), snapped on TOP01's 30'.
    EXPECT_EQ(model->m_strNorthLimit, "-34.0000");
    EXPECT_EQ(model->m_strSouthLimit, "-35.3000");
    EXPECT_EQ(model->m_strEastLimit, "152.0000");
    EXPECT_EQ(model->m_strWestLimit, "150.3000");
    EXPECT_EQ(model->Text(kIdNewNorth), "-34\u00b0 00' 00\"");
    ASSERT_TRUE(state.hasPlan);
    EXPECT_EQ(state.plan.result, 0);

    // Moved by its inside half a degree east, one degree north.
    const GeoBox shown = limitsBox(state.plan.typed);
    const double cx = px((shown.west + shown.east) / 2), cy = py((shown.south + shown.north) / 2);
    drag(cx, cy, cx + (px(151) - px(150.5)), cy + (py(-33) - py(-34)));
    EXPECT_EQ(model->m_strNorthLimit, "-33.0000");
    EXPECT_EQ(model->m_strWestLimit, "151.0000");
    EXPECT_EQ(model->m_strEastLimit, "152.3000");
    // Its north edge taken to 31 54' S: only that edge moves, out onto the lattice.
    drag(px(151.75), py(-33.0), px(151.5), py(-31.9));
    EXPECT_EQ(model->m_strNorthLimit, "-31.3000");
    EXPECT_EQ(model->m_strSouthLimit, "-34.3000");
    EXPECT_EQ(model->m_strWestLimit, "151.0000");
}

// Moved by any amount, the limits keep their size on the node lines nearer each way.
TEST_F(MapModel, MovedLimitsKeepTheirSize) {
    drag(px(150.61), py(-34.13), px(151.87), py(-35.42)); // 150 30' to 152 E, 34 to 35 30' S
    for (const double by : {0.2, 0.3, -0.45, 0.74}) {
        SCOPED_TRACE(by);
        const GeoBox before = limitsBox(state.plan.typed);
        const double cx = px((before.west + before.east) / 2);
        const double cy = py((before.south + before.north) / 2);
        drag(cx, cy, cx + (px(151.0 + by) - px(151.0)), cy + (py(-33.0 + by) - py(-33.0)));
        const GeoBox after = limitsBox(state.plan.typed);
        EXPECT_NEAR(after.east - after.west, 1.5, 1e-9);
        EXPECT_NEAR(after.north - after.south, 1.5, 1e-9);
        // On TOP01's 30' lines, half a step of the move at most away from it.
        EXPECT_NEAR(after.west * 2, std::round(after.west * 2), 1e-9);
        EXPECT_LE(std::fabs(after.west - before.west - by), 0.25 + 1e-9);
        EXPECT_LE(std::fabs(after.north - before.north - by), 0.25 + 1e-9);
    }
}

TEST_F(MapModel, ClickSelectsAndDoubleClickAdoptsTheFinestSubGrid) {
    const double x = px(153.0), y = py(-33.0); // FINE01, inside MID01 and TOP01
    map->Press(x, y, MapButton::Left);
    map->Release(x, y);
    EXPECT_EQ(model->m_nSubGrid, 2);
    EXPECT_EQ(model->Selected(kIdSubGrid), 2);
    map->DoubleClick(x, y);
    EXPECT_EQ(model->Selected(kIdAdoptLimits), 3);
    EXPECT_EQ(model->m_strNorthLimit, "-32.3000");
    EXPECT_EQ(model->m_strEastLimit, "153.3000");
}

TEST_F(MapModel, LocationModeClickSetsTheLocationAndDragTheRadius) {
    model->LimitsModeChosen(false);
    follow();
    const double x = px(153.0), y = py(-33.0);
    map->Press(x, y, MapButton::Left);
    map->Release(x, y);
    EXPECT_EQ(model->m_strLocationLat, "-33.0000");
    EXPECT_EQ(model->m_strLocationLong, "153.0000");
    // Dragged a tenth of a degree north: a square whose north edge is there.
    map->Press(x, y, MapButton::Left);
    map->Move(x, py(-32.9));
    map->Release(x, py(-32.9));
    const double radius = std::atof(model->Text(kIdRadius).c_str());
    const NewLimits square = limitsFromLocation(-33.0, -153.0, radius);
    EXPECT_NEAR(square.north, -32.9, 1e-4);
    EXPECT_FALSE(model->LocationSquareLines().empty());
}

TEST_F(MapModel, RightDragPansAndLeavesTheLimitsAlone) {
    const double lon = map->View().longitudeAt(300), lat = map->View().latitudeAt(200);
    map->Press(300, 200, MapButton::Right);
    map->Move(340, 180);
    map->Release(340, 180);
    EXPECT_NEAR(map->View().x(lon), 340, 1e-6);
    EXPECT_NEAR(map->View().y(lat), 180, 1e-6);
    EXPECT_TRUE(model->m_strNorthLimit.empty());
}
