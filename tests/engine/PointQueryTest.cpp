// The point query on the nested fixture grid: which sub-grid serves a point, what a node
// gives, the same answers from every encoding, and a grid that changes under the query.
#include "FixtureGrids.h"
#include "PointQuery.h"
#include "ResultCodes.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {
// The nested fixture: TOP01 36S..30S 150E..156E every 30', MID01 34S..32S 152E..154E every
// 10', FINE01 33.5S..32.5S 152.5E..153.5E every 5', TOP02 30S..27S 150E..156E every 30'.
std::string nestedGrid(const std::string& name) {
    // Each name gets a folder of its own, so the tests do not touch each other's grids, and its
    // extension picks the encoding.
    const std::filesystem::path path = scratchFolder("point-query-" + name) / name;
    EXPECT_EQ(writeFixtureGrid(path.string(), FixtureKind::Nested), kSuccess);
    return path.string();
}

// Degrees are signed here, north and east positive, unlike the limits of an extraction. The
// expected number is the sub-grid's index in the file.
struct ServingCase {
    const char* what;
    double latitude, longitude;
    int subGrid; // -1: none
};

// Indices follow the file: 0 is TOP01, 1 MID01, 2 FINE01 and 3 TOP02. An edge belongs to the finer
// grid, with a small tolerance: 1e-7 degrees beyond it FINE01 still serves, 1e-3 beyond it MID01
// does. The last longitude, -207, is the same meridian as 153.
const ServingCase kServing[] = {
    {"inside the finest child", -33.0, 153.0, 2},
    {"inside the middle child, outside the finest", -33.9, 152.1, 1},
    {"on the finest child's edge", -32.5, 153.0, 2},
    {"a hair outside the finest child, within PROJ's tolerance", -32.5 + 1e-7, 153.0, 2},
    {"beyond that tolerance", -32.5 + 1e-3, 153.0, 1},
    {"on the middle child's corner", -34.0, 152.0, 1},
    {"in the parent only", -35.5, 150.5, 0},
    {"on the edge two top-level sub-grids share: the earlier one", -30.0, 153.0, 0},
    {"north of that edge", -29.99, 153.0, 3},
    {"the grid's north-east corner", -27.0, 156.0, 3},
    {"outside every sub-grid", -40.0, 153.0, -1},
    {"across the antimeridian from the grid", -33.0, 153.0 - 360.0, 2},
};

TEST(PointQuery, ServesThePointFromTheFinestSubGridFirstInFileOrder) {
    CPointQuery query(nestedGrid("nested.gsb"));
    ASSERT_EQ(query.code(), kSuccess);
    for (const ServingCase& c : kServing)
        EXPECT_EQ(query.subGridAt(c.latitude, c.longitude), c.subGrid) << c.what;
    // An index of -1 asks for the top-level sub-grids.
    EXPECT_EQ(query.children(-1), (std::vector<int>{0, 3}));
    EXPECT_EQ(query.children(0), (std::vector<int>{1}));
    EXPECT_EQ(query.children(1), (std::vector<int>{2}));
}

TEST(PointQuery, GivesTheRecordAtANodeAndTheMeanAtACellsCentre) {
    CPointQuery query(nestedGrid("nodes.gsb"));
    ASSERT_EQ(query.code(), kSuccess);
    // FINE01 (index 2): 33.5S..32.5S, 152.5E..153.5E every 5'; columns count from the east.
    for (int row = 0; row < 13; row += 3) {
        for (int column = 0; column < 13; column += 4) {
            // Rows count north from the south edge. Row 3, column 4 is 15 minutes north of 33.5S
            // and 20 minutes west of 153.5E: -33.25, 153.1667.
            const double lat = -33.5 + row * 5.0 / 60.0;
            const double lon = 153.5 - column * 5.0 / 60.0;
            PointShift s;
            ASSERT_EQ(query.shiftAt(lat, lon, s), PointStatus::Inside);
            float v[4];
            // The expected record comes from the fixture's own formula, in the order latitude
            // shift, longitude shift, latitude accuracy, longitude accuracy.
            fixtureShift(2, row, column, false, v);
            EXPECT_EQ(s.subGrid, 2);
            EXPECT_NEAR(s.latShift, v[0], 1e-9) << row << " " << column;
            EXPECT_NEAR(s.longShift, v[1], 1e-9);
            EXPECT_NEAR(s.latAccuracy, v[2], 1e-9);
            EXPECT_NEAR(s.longAccuracy, v[3], 1e-9);
        }
    }
    // The centre of TOP01's cell at rows 0-1 and columns 0-1 (35.75S, 155.75E).
    PointShift s;
    // A quarter of a degree in from the south-east corner at 36S, 156E is the middle of a 30
    // minute cell. All four corners weigh the same there, so the expected value is their plain
    // mean.
    ASSERT_EQ(query.shiftAt(-35.75, 155.75, s), PointStatus::Inside);
    EXPECT_EQ(s.subGrid, 0);
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.column, 0);
    double mean[4] = {};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            float v[4];
            fixtureShift(0, r, c, false, v);
            for (int k = 0; k < 4; ++k)
                mean[k] += v[k] / 4.0;
        }
    EXPECT_NEAR(s.latShift, mean[0], 1e-9);
    EXPECT_NEAR(s.longShift, mean[1], 1e-9);
    EXPECT_NEAR(s.latAccuracy, mean[2], 1e-9);
    EXPECT_NEAR(s.longAccuracy, mean[3], 1e-9);
    // A second of latitude is about 30.8 m, of longitude at 35.75S about 25.1 m.
    EXPECT_NEAR(s.latShiftMetres / s.latShift, 30.82, 0.05);
    EXPECT_NEAR(s.longShiftMetres / s.longShift, 25.12, 0.05);
}

TEST(PointQuery, EveryEncodingAndByteOrderGivesTheSameAnswers) {
    const std::string binary = nestedGrid("same.gsb");
    const std::string ascii = nestedGrid("same.asc");
    const std::filesystem::path big = std::filesystem::path(binary).parent_path() / "big.gsb";
    writeBytes(big, bigEndianCopyOf(fileBytes(binary)));
    CPointQuery a(binary), b(ascii), c(big.string());
    ASSERT_EQ(a.code(), kSuccess);
    ASSERT_EQ(b.code(), kSuccess);
    ASSERT_EQ(c.code(), kSuccess);
    // Makes sure the copy really is read as big-endian; otherwise the comparison would say nothing
    // about byte order.
    EXPECT_EQ(c.grid().byteOrder, ByteOrder::Big);
    std::mt19937_64 random(7);
    // The ranges reach a degree past the grid on every side, so the encodings must also agree on
    // points outside it.
    std::uniform_real_distribution<double> lat(-37.0, -26.0), lon(149.0, 157.0);
    int inside = 0;
    for (int i = 0; i < 2000; ++i) {
        const double y = lat(random), x = lon(random);
        PointShift sa, sb, sc;
        const PointStatus status = a.shiftAt(y, x, sa);
        ASSERT_EQ(b.shiftAt(y, x, sb), status);
        ASSERT_EQ(c.shiftAt(y, x, sc), status);
        // Exact equality is meant: the encodings hold the same values, so the same arithmetic must
        // give the same bits.
        EXPECT_EQ(sa.latShift, sb.latShift);
        EXPECT_EQ(sa.longAccuracy, sb.longAccuracy);
        EXPECT_EQ(sa.latShift, sc.latShift);
        EXPECT_EQ(sa.longShift, sc.longShift);
        inside += status == PointStatus::Inside ? 1 : 0;
        for (const bool inverse : {false, true}) {
            // forward and inverse change their arguments in place, so each query needs its own
            // copy of the point.
            double ya = y, xa = x, yb = y, xb = x, yc = y, xc = x;
            const PointStatus s = inverse ? a.inverse(ya, xa) : a.forward(ya, xa);
            ASSERT_EQ(inverse ? b.inverse(yb, xb) : b.forward(yb, xb), s);
            ASSERT_EQ(inverse ? c.inverse(yc, xc) : c.forward(yc, xc), s);
            EXPECT_EQ(ya, yb);
            EXPECT_EQ(xa, xb);
            EXPECT_EQ(ya, yc);
            EXPECT_EQ(xa, xc);
        }
    }
    // The grid covers 54 of the 88 square degrees drawn from, so about 1200 of 2000 points should
    // fall inside. The bound keeps the test from passing on outside points alone.
    EXPECT_GT(inside, 1000);
}

TEST(PointQuery, InverseUndoesForward) {
    CPointQuery query(nestedGrid("inverse.gsb"));
    std::mt19937_64 random(11);
    // Kept a tenth of a degree off the grid's edges, so that the shifted point is still inside
    // when inverse is asked.
    std::uniform_real_distribution<double> lat(-35.9, -27.1), lon(150.1, 155.9);
    for (int i = 0; i < 500; ++i) {
        const double y = lat(random), x = lon(random);
        double fy = y, fx = x;
        ASSERT_EQ(query.forward(fy, fx), PointStatus::Inside);
        // Without this a forward that did nothing would pass the round trip.
        EXPECT_NE(fy, y);
        ASSERT_EQ(query.inverse(fy, fx), PointStatus::Inside);
        // A billionth of a degree of latitude is about a tenth of a millimetre on the ground.
        EXPECT_NEAR(fy, y, 1e-9);
        EXPECT_NEAR(fx, x, 1e-9);
    }
}

TEST(PointQuery, AGridCutShortAfterItsHeaderWasReadIsAReadFailureNotAValue) {
    const std::string path = nestedGrid("cut.gsb");
    CPointQuery query(path);
    ASSERT_EQ(query.code(), kSuccess);
    // The headers were read when the query was built, so it still finds FINE01 for the point, but
    // that sub-grid's records, which follow TOP01's, are gone.
    std::filesystem::resize_file(path, 600); // inside TOP01's records
    PointShift s;
    EXPECT_EQ(query.shiftAt(-33.0, 153.0, s), PointStatus::ReadFailed);
    EXPECT_EQ(query.readError(), kBinaryShiftReadFailed);
    EXPECT_NE(query.readProblem().find("FINE01"), std::string::npos) << query.readProblem();
    double lat = -33.0, lon = 153.0;
    EXPECT_EQ(query.forward(lat, lon), PointStatus::ReadFailed);
    // On a failed read the caller's coordinate stays as it was and is not half shifted.
    EXPECT_EQ(lat, -33.0);
}

TEST(PointQuery, AGridTheReaderRefusesGetsItsCode) {
    const std::filesystem::path folder = scratchFolder("point-query-refused");
    writeBytes(folder / "junk.gsb", "not a grid at all, not even close to one");
    CPointQuery junk((folder / "junk.gsb").string());
    EXPECT_EQ(junk.code(), kGridCorrupt);
    // A query that could not read its grid can still be asked: it finds no sub-grid.
    EXPECT_EQ(junk.subGridAt(0, 0), -1);
    CPointQuery missing((folder / "missing.gsb").string());
    EXPECT_EQ(missing.code(), kInputNotOpened);
    double lat = 1, lon = 2;
    // Reported as a failed read and not as a point outside, so a missing grid cannot pass for one
    // that merely does not cover the place.
    EXPECT_EQ(missing.forward(lat, lon), PointStatus::ReadFailed);
}
} // namespace
