// The Geodetic TIFF reader serves the values a grid was written with however it is read: rows
// in NTv2's order or against it, in windows, at random, from two sub-grids in turn; with a
// cache too small for a row of blocks (each block then decoded a few rows at a time) and with
// or without decoding threads; from our own tiles of separate planes and from strips of
// pixels (as GDAL writes them). A file cut short fails at the same row, with the block named,
// however the blocks are decoded.
#include "GtgReader.h"
#include "GtgWriter.h"
#include "ResultCodes.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A 300 x 270 grid (2 x 2 tiles of 256, the last ones partly outside it) and, inside it, a
// 7 x 5 one (a single strip).
constexpr std::int64_t kColumns[2] = {300, 7}, kRows[2] = {270, 5};

// Every bit of every value differs from its neighbours'; accuracies are never all 0 or -1,
// so the writer keeps them.
float valueAt(int subGrid, std::int64_t row, std::int64_t column, int k) {
    std::uint32_t h = static_cast<std::uint32_t>(subGrid * 7919 + row * 104729 + column * 1299709 + k * 15485863);
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return static_cast<float>(static_cast<std::int32_t>(h % 2000001u) - 1000000) / 65536.0f;
}

class CPattern : public CGtgShiftSource {
public:
    int ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                  float* values) override {
        for (std::int64_t i = 0; i < count; ++i)
            for (int k = 0; k < 4; ++k)
                values[4 * i + k] = valueAt(subGrid, row, column + i, k);
        return kSuccess;
    }
};

void setName(char* held, const char* text) {
    std::memset(held, ' ', kNameSize - 1);
    std::memcpy(held, text, std::strlen(text));
    held[kNameSize - 1] = '\0';
}

// A scratch file named after the test that first asks (ctest runs each test in a process of
// its own, in parallel) and the bytes of a written file.
std::string scratchPathOfThisTest(const std::string& suffix) {
    std::filesystem::create_directories(TESSEL_TEST_TMP);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '-';
    return std::string(TESSEL_TEST_TMP) + "/" + name + suffix;
}

std::string bytesOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The grid written once for all the cases of a process, as a file and as its bytes; the file
// named after the first test, since ctest runs each test in a process of its own, in parallel.
struct WrittenGrid {
    std::string path;
    std::string bytes;
};

const WrittenGrid& writtenGrid() {
    static const WrittenGrid grid = [] {
        WrittenGrid w{scratchPathOfThisTest(".tif"), {}};
        SubGridInfo table[2];
        std::memset(table, 0, sizeof table);
        const double step[2] = {60.0, 30.0}, south[2] = {0.0, 600.0}, east[2] = {0.0, 600.0};
        for (int i = 0; i < 2; ++i) {
            SubGridInfo& g = table[i];
            setName(g.SUB_NAME, i == 0 ? "COARSE" : "FINE");
            setName(g.PARENT, i == 0 ? "NONE" : "COARSE");
            setName(g.CREATED, "20240101");
            setName(g.UPDATED, "20240101");
            g.S_LAT = south[i];
            g.N_LAT = south[i] + (kRows[i] - 1) * step[i];
            g.E_LONG = east[i];
            g.W_LONG = east[i] + (kColumns[i] - 1) * step[i];
            g.LAT_INC = g.LONG_INC = step[i];
            g.GS_COUNT = static_cast<std::int32_t>(kRows[i] * kColumns[i]);
        }
        GridFileInfo h;
        std::memset(&h, 0, sizeof h);
        h.pSubGrids = table;
        setName(h.GS_TYPE, "SECONDS");
        setName(h.VERSION, "NTv2.0");
        setName(h.SYSTEM_F, "AGD66");
        setName(h.SYSTEM_T, "GDA94");
        h.MAJOR_F = h.MAJOR_T = 6378137.0;
        h.MINOR_F = h.MINOR_T = 6356752.314;
        h.NUM_OREC = h.NUM_SREC = 11;
        h.NUM_FILE = 2;
        CPattern source;
        GtgWriteOptions options;
        options.dateTime = "2024:01:01 00:00:00";
        std::FILE* out = std::fopen(w.path.c_str(), "wb");
        std::string detail;
        const int code = out ? writeGtg(out, h, source, options, &detail) : kOutputNotOpened;
        if (out)
            std::fclose(out);
        EXPECT_EQ(code, kSuccess) << detail;
        w.bytes = bytesOfFile(w.path);
        return w;
    }();
    return grid;
}

// The coarse grid alone, pixel-interleaved in Deflate strips of four rows with the
// floating-point predictor (the last strip two rows), written by libtiff; GDAL's items name
// the four samples, the longitudes positive east.
const WrittenGrid& stripGrid() {
    static const WrittenGrid grid = [] {
        WrittenGrid w{scratchPathOfThisTest("-strips.tif"), {}};
        static const TIFFFieldInfo fields[] = {
            {33550, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
            {33922, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
            {42112, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
        };
        TIFF* t = TIFFOpen(w.path.c_str(), "w");
        EXPECT_NE(t, nullptr);
        if (!t)
            return w;
        if (!TIFFFindField(t, 33550, TIFF_ANY)) // the reader's tag extender may have them already
            TIFFMergeFieldInfo(t, fields, 3);
        const auto width = static_cast<std::uint32_t>(kColumns[0]), height = static_cast<std::uint32_t>(kRows[0]);
        const std::uint16_t extra[3] = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNSPECIFIED};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 32);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 3, extra);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
        double scale[3] = {1.0 / 60, 1.0 / 60, 0.0}, tiepoint[6] = {0, 0, 0, 0, 270.0 / 60, 0};
        TIFFSetField(t, 33550, 3, scale);
        TIFFSetField(t, 33922, 6, tiepoint);
        std::string items = "<GDALMetadata>";
        const char* names[4] = {"latitude_offset", "longitude_offset", "latitude_offset_accuracy",
                                "longitude_offset_accuracy"};
        for (int k = 0; k < 4; ++k)
            items += "<Item name=\"DESCRIPTION\" sample=\"" + std::to_string(k) + "\" role=\"description\">" +
                     names[k] + "</Item>";
        items += "</GDALMetadata>";
        TIFFSetField(t, 42112, items.c_str());
        std::vector<float> line(static_cast<std::size_t>(width) * 4);
        for (std::uint32_t y = 0; y < height; ++y) {
            // TIFF rows run north to south and columns west to east, longitudes positive east.
            const std::int64_t row = height - 1 - y;
            for (std::uint32_t x = 0; x < width; ++x)
                for (int k = 0; k < 4; ++k) {
                    const float v = valueAt(0, row, width - 1 - x, k);
                    line[4 * x + k] = k == 1 ? -v : v;
                }
            EXPECT_EQ(TIFFWriteScanline(t, line.data(), y, 0), 1);
        }
        TIFFClose(t);
        w.bytes = bytesOfFile(w.path);
        return w;
    }();
    return grid;
}

enum class Order { North, South, Windows, Random, Alternate };
enum class Layout { Tiles, Strips };

struct ReadCase {
    const char* what;
    std::size_t cacheBytes; // 0: the reader's own
    int threads;            // -1: the reader's own
    Order order;
    Layout layout = Layout::Tiles;
};

// The reads of a case: sub-grid, row, first column, count.
struct Read {
    int subGrid;
    std::int64_t row, column, count;
};

std::vector<Read> readsOf(Order order) {
    std::vector<Read> reads;
    const std::int64_t rows = kRows[0], columns = kColumns[0];
    switch (order) {
    case Order::North:
        for (std::int64_t r = 0; r < rows; ++r)
            reads.push_back({0, r, 0, columns});
        break;
    case Order::South:
        for (std::int64_t r = rows - 1; r >= 0; --r)
            reads.push_back({0, r, 0, columns});
        break;
    case Order::Windows: // pieces that start and end inside blocks, across their edges
        for (std::int64_t r = 0; r < rows; r += 3)
            for (std::int64_t c = 5; c < columns; c += 97)
                reads.push_back({0, r, c, std::min<std::int64_t>(97, columns - c)});
        break;
    case Order::Random: {
        std::uint32_t state = 12345;
        auto next = [&state](std::uint32_t n) {
            state = state * 1664525u + 1013904223u;
            return static_cast<std::int64_t>((state >> 8) % n);
        };
        for (int i = 0; i < 300; ++i) {
            const std::int64_t c = next(static_cast<std::uint32_t>(columns));
            reads.push_back({0, next(static_cast<std::uint32_t>(rows)), c, 1 + next(static_cast<std::uint32_t>(columns - c))});
        }
        break;
    }
    case Order::Alternate:
        for (std::int64_t r = 0; r < rows; ++r) {
            reads.push_back({0, r, 0, columns});
            reads.push_back({1, r % kRows[1], 0, kColumns[1]});
        }
        break;
    }
    return reads;
}

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.what;
}

class ReaderValues : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReaderValues, AreTheWrittenOnes) {
    const ReadCase& c = GetParam();
    const bool strips = c.layout == Layout::Strips;
    const WrittenGrid& grid = strips ? stripGrid() : writtenGrid();
    CGtgReader reader;
    ASSERT_EQ(reader.Open(grid.path), kSuccess) << reader.Detail();
    ASSERT_EQ(reader.Header().NUM_FILE, strips ? 1 : 2);
    if (c.cacheBytes > 0 || c.threads >= 0)
        reader.Tune(c.cacheBytes > 0 ? c.cacheBytes : std::size_t{32} << 20, c.threads < 0 ? 3 : c.threads);
    std::vector<float> values;
    int wrong = 0;
    for (const Read& r : readsOf(c.order)) {
        values.assign(static_cast<std::size_t>(r.count) * 4, -1.0f);
        ASSERT_EQ(reader.ReadNodes(r.subGrid, r.row, r.column, r.count, values.data()), kSuccess)
            << reader.Detail() << " (sub-grid " << r.subGrid << ", row " << r.row << ")";
        for (std::int64_t i = 0; i < r.count && wrong < 5; ++i)
            for (int k = 0; k < 4; ++k) {
                const float expected = valueAt(r.subGrid, r.row, r.column + i, k);
                if (std::memcmp(&values[static_cast<std::size_t>(4 * i + k)], &expected, 4) != 0 && wrong++ < 5)
                    ADD_FAILURE() << "sub-grid " << r.subGrid << ", row " << r.row << ", column "
                                  << r.column + i << ", value " << k << ": "
                                  << values[static_cast<std::size_t>(4 * i + k)] << ", not " << expected;
            }
    }
}

// 112 KiB: a row of blocks across the coarse grid is 8 KiB a row, so seven rows of a block
// are decoded at a time (the last of its parts four rows); 1 byte: one row at a time. A row
// of strips is 4,800 bytes: 20 KiB decodes half a strip at a time.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderValues,
    ::testing::Values(ReadCase{"north, as built", 0, -1, Order::North},
                      ReadCase{"north, no threads", 0, 0, Order::North},
                      ReadCase{"north, seven rows a slab", 112 << 10, 3, Order::North},
                      ReadCase{"north, one row a slab, no threads", 1, 0, Order::North},
                      ReadCase{"south", 0, 3, Order::South},
                      ReadCase{"south, seven rows a slab", 112 << 10, 3, Order::South},
                      ReadCase{"windows", 0, 3, Order::Windows},
                      ReadCase{"windows, seven rows a slab", 112 << 10, 3, Order::Windows},
                      ReadCase{"random", 0, 3, Order::Random},
                      ReadCase{"random, seven rows a slab", 112 << 10, 3, Order::Random},
                      ReadCase{"random, one row a slab", 1, 2, Order::Random},
                      ReadCase{"two sub-grids in turn", 0, 3, Order::Alternate},
                      ReadCase{"two sub-grids in turn, seven rows a slab", 112 << 10, 3, Order::Alternate},
                      ReadCase{"strips, north, as built", 0, -1, Order::North, Layout::Strips},
                      ReadCase{"strips, north", 0, 3, Order::North, Layout::Strips},
                      ReadCase{"strips, north, half a strip a slab", 20 << 10, 3, Order::North, Layout::Strips},
                      ReadCase{"strips, south", 0, 3, Order::South, Layout::Strips},
                      ReadCase{"strips, south, half a strip a slab", 20 << 10, 2, Order::South, Layout::Strips},
                      ReadCase{"strips, windows, no threads", 0, 0, Order::Windows, Layout::Strips},
                      ReadCase{"strips, random, one row a slab", 1, 3, Order::Random, Layout::Strips}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return "case" + std::to_string(info.index); });

// Our file cut inside its blocks, libtiff's strips zeroed in the middle (its IFD is at the
// end): whatever decodes them, the same first row fails, and the reason names the IFD, the
// tag and the block.
TEST(ReaderDamaged, FailsAtTheSameRowNamingTheBlock) {
    for (const bool strips : {false, true}) {
        const WrittenGrid& grid = strips ? stripGrid() : writtenGrid();
        std::string bad = grid.bytes;
        if (strips)
            std::fill(bad.begin() + static_cast<std::ptrdiff_t>(bad.size() * 2 / 5),
                      bad.begin() + static_cast<std::ptrdiff_t>(bad.size() * 3 / 5), '\0');
        else
            bad.resize(bad.size() * 3 / 5);
        const char* named = strips ? "IFD 0 StripOffsets/StripByteCounts: block " : "IFD 0 TileOffsets/TileByteCounts: block ";
        struct Setting {
            std::size_t cacheBytes;
            int threads;
        } settings[] = {{std::size_t{32} << 20, 0}, {std::size_t{32} << 20, 3}, {112 << 10, 3}, {1, 2}};
        std::int64_t firstFailed = -1;
        for (const Setting& s : settings) {
            CGtgReader reader;
            ASSERT_EQ(reader.OpenMemory(reinterpret_cast<const unsigned char*>(bad.data()), bad.size()), kSuccess)
                << reader.Detail();
            reader.Tune(s.cacheBytes, s.threads);
            std::vector<float> values(static_cast<std::size_t>(kColumns[0]) * 4);
            std::int64_t failed = -1;
            for (std::int64_t r = 0; r < kRows[0] && failed < 0; ++r)
                if (reader.ReadNodes(0, r, 0, kColumns[0], values.data()) != kSuccess)
                    failed = r;
            ASSERT_GE(failed, 0) << "a damaged file read whole";
            EXPECT_NE(reader.Detail().find(named), std::string::npos) << reader.Detail();
            if (firstFailed < 0)
                firstFailed = failed;
            EXPECT_EQ(failed, firstFailed) << (strips ? "strips, " : "tiles, ") << s.cacheBytes << " bytes, "
                                           << s.threads << " threads";
        }
    }
}

} // namespace
