// What the engine's writers produce, the header reader reads back: two sides written apart,
// so a fault in either shows here.
#include "FixtureGrids.h"
#include "Geodesy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

namespace {
using RoundTrip = std::tuple<std::string /*extension*/, std::string /*GS_TYPE*/, bool /*wide*/>;

// The parameters combine as 2 extensions × 4 units × 2 widths, giving 16 instances, so a unit that
// goes wrong in one encoding shows under its own name.
class EngineRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(EngineRoundTrip, ReadsTheWrittenHeader) {
    const auto& [extension, gsType, wide] = GetParam();
    std::filesystem::path dir = std::filesystem::path(TESSEL_TEST_TMP) / "roundtrip";
    std::filesystem::create_directories(dir);
    // The instances share one folder, so the file name carries all three parameters, as in
    // nested_DEGREES_wide.gsb. Without one of them two instances would write the same path and
    // disturb each other when run in parallel.
    std::string path = (dir / ("nested_" + gsType + (wide ? "_wide." : ".") + extension)).string();
    FixtureOptions options;
    options.gsType = gsType;
    options.wideValues = wide;
    FixtureGrid expected;
    ASSERT_EQ(writeFixtureGrid(path, FixtureKind::Nested, options, &expected), 0);

    GridFileInfo info{};
    // Starts away from zero, so the success asserted below has to come from the reader.
    int result = 99;
    ReadGridFileHeader(path.c_str(), extension.c_str(), &info, &result);
    ASSERT_EQ(result, 0);
    // Fatal, because the loop below indexes both tables up to this count.
    ASSERT_EQ(info.NUM_FILE, expected.info.NUM_FILE);
    EXPECT_STREQ(info.GS_TYPE, expected.info.GS_TYPE);
    EXPECT_STREQ(info.SYSTEM_T, expected.info.SYSTEM_T);
    EXPECT_DOUBLE_EQ(info.MINOR_T, expected.info.MINOR_T);
    // ASCII angles carry six decimals of the file's unit.
    const bool ascii = extension == "asc";
    // Half of the last written decimal, in seconds: 0.5e-6 × 3600 = 0.0018 for degrees. Binary
    // doubles lose no decimals, so 1e-6 only has to cover the unit conversion.
    const double tolerance = ascii ? 0.5e-6 * secondsPerAngleUnit(info.GS_TYPE) : 1e-6;
    for (int i = 0; i < info.NUM_FILE; ++i) {
        const SubGridInfo& got = info.pSubGrids[i];
        const SubGridInfo& want = expected.table[i];
        EXPECT_STREQ(got.SUB_NAME, want.SUB_NAME) << i;
        EXPECT_STREQ(got.PARENT, want.PARENT) << i;
        EXPECT_NEAR(got.S_LAT, want.S_LAT, tolerance) << i;
        EXPECT_NEAR(got.N_LAT, want.N_LAT, tolerance) << i;
        EXPECT_NEAR(got.E_LONG, want.E_LONG, tolerance) << i;
        EXPECT_NEAR(got.W_LONG, want.W_LONG, tolerance) << i;
        EXPECT_NEAR(got.LAT_INC, want.LAT_INC, tolerance) << i;
        EXPECT_NEAR(got.LONG_INC, want.LONG_INC, tolerance) << i;
        EXPECT_EQ(got.GS_COUNT, want.GS_COUNT) << i;
        // The shift position lives in a different field for each encoding, so only the one that
        // belongs to the file is compared.
        if (ascii)
            EXPECT_EQ(got.posAsciiStart, want.posAsciiStart) << i;
        else
            EXPECT_EQ(got.lBinaryOffset, want.lBinaryOffset) << i;
    }
    FreeGridFileHeader(&info);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineRoundTrip,
                         ::testing::Combine(::testing::Values("gsb", "asc"),
                                            ::testing::Values("SECONDS", "MINUTES", "DEGREES",
                                                              "RADIANS"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // Yields names such as gsb_SECONDS_wide; gtest wants them unique and
                             // made of letters, digits and underscores.
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param) +
                                    (std::get<2>(info.param) ? "_wide" : "");
                         });
} // namespace
