// The GDI canvas draws what the drawing path asks, where it asks, at any DPI: checked on the
// pixels of a memory bitmap.
#include "GdiCanvas.h"

#include "GridDrawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
// The fourth number is alpha, 255 being opaque. White is the background handed to begin, and inked
// counts exactly this white as blank, so a test that began on another colour would find ink
// everywhere.
const Colour kWhite{255, 255, 255, 255};
const Colour kBlue{0, 0, 255, 255};
const Colour kRed{200, 0, 0, 255};

// A white 32-bit bitmap of width x height pixels with a context to draw on.
class Bitmap {
public:
    // The constructor paints nothing itself; the background comes from what is drawn through the
    // canvas.
    Bitmap(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down: row 0 is the top row and first in memory,
        // so at can index by y * width + x without flipping.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits each pixel fills one uint32 and rows need no padding, which the same indexing
        // relies on.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // GDI allocates the pixel memory along with the bitmap, so bits stays valid only until
        // DeleteObject.
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        m_bits = static_cast<const std::uint32_t*>(bits);
    }
    ~Bitmap() {
        // A bitmap must not be deleted while a context has it selected, so the old one goes back
        // in first.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    Colour at(int x, int y) const {
        // GDI may batch drawing calls; without the flush the memory could be read before they have
        // reached it.
        GdiFlush();
        const std::uint32_t p = m_bits[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
        // A BI_RGB pixel is 0x00RRGGBB: 0x00C80000 gives 200, 0, 0. Its top byte holds no alpha,
        // so 255 is filled in.
        return Colour{std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), 255};
    }
    bool inked(int x, int y) const {
        const Colour c = at(x, y);
        return c.red != 255 || c.green != 255 || c.blue != 255;
    }
    // Columns holding any ink, left and right, in the rows top..bottom; -1 when none.
    std::pair<int, int> inkColumns(int top, int bottom) const {
        // Columns are scanned from left to right, so the first hit fixes left and the latest hit
        // is right.
        int left = -1, right = -1;
        for (int x = 0; x < m_width; ++x)
            for (int y = top; y <= bottom; ++y)
                if (inked(x, y)) {
                    if (left < 0)
                        left = x;
                    right = x;
                }
        return {left, right};
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_old = nullptr;
    const std::uint32_t* m_bits = nullptr;
};

// Alpha is left out, since at reports 255 whatever was drawn.
bool similar(const Colour& a, const Colour& b, int tolerance) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

std::string text(const Colour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The draw function works in unscaled units, while the pixel to check is in device pixels.
struct PixelCase {
    const char* name;
    double scale;
    std::function<void(DrawingCanvas&)> draw;
    int x, y;       // a pixel of the device
    Colour expected;
    int tolerance;
};

class GdiCanvasPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(GdiCanvasPixels, LandWhereAndAsAsked) {
    const PixelCase& c = GetParam();
    Bitmap bitmap(120, 80);
    {
        // The inner scope ends the canvas's life before the pixels are read and before the
        // bitmap's context goes.
        CGdiCanvas canvas(bitmap.dc(), c.scale);
        // The size is given in unscaled units: at scale 2, 60 x 40 covers the 120 x 80 pixels.
        canvas.begin(120 / c.scale, 80 / c.scale, kWhite);
        c.draw(canvas);
        canvas.end();
    }
    EXPECT_TRUE(similar(bitmap.at(c.x, c.y), c.expected, c.tolerance))
        << c.name << ": " << text(bitmap.at(c.x, c.y)) << " for " << text(c.expected);
}

// Over white, alpha 128 leaves 127/255 of the red and green: 255 becomes 127, and a second layer
// makes that 63.
const Colour kHalfBlue{0, 0, 255, 128};
const Colour kGreen{0, 160, 0, 255};

// A null fill asks for the outline alone. The roundness case samples 5 left of and 5 above the
// centre: about 7.1 away, so outside radius 6 but inside the circle's box.
INSTANTIATE_TEST_SUITE_P(
    Cases, GdiCanvasPixels,
    ::testing::Values(
        PixelCase{"opaque fill inside", 1.0,
                  [](DrawingCanvas& c) { c.rectangle(10, 10, 20, 20, Stroke{}, &kBlue); }, 15, 15,
                  kBlue, 0},
        PixelCase{"opaque fill stops at its edge", 1.0,
                  [](DrawingCanvas& c) { c.rectangle(10, 10, 20, 20, Stroke{}, &kBlue); }, 31, 15,
                  kWhite, 0},
        // The nesting shade is translucent: the layers under it show through.
        PixelCase{"translucent fill blends with what lies under it", 1.0,
                  [](DrawingCanvas& c) { c.rectangle(10, 10, 20, 20, Stroke{}, &kHalfBlue); }, 15,
                  15, Colour{127, 127, 255, 255}, 3},
        PixelCase{"translucent fills add up", 1.0,
                  [](DrawingCanvas& c) {
                      c.rectangle(10, 10, 20, 20, Stroke{}, &kHalfBlue);
                      c.rectangle(10, 10, 20, 20, Stroke{}, &kHalfBlue);
                  },
                  15, 15, Colour{63, 63, 255, 255}, 4},
        PixelCase{"outline on its edge, inside left alone", 1.0,
                  [](DrawingCanvas& c) {
                      c.rectangle(10, 10, 20, 20, Stroke{kRed, 1.0, false}, nullptr);
                  },
                  10, 20, kRed, 0},
        PixelCase{"outline leaves the inside", 1.0,
                  [](DrawingCanvas& c) {
                      c.rectangle(10, 10, 20, 20, Stroke{kRed, 1.0, false}, nullptr);
                  },
                  20, 20, kWhite, 0},
        // 96-dpi pixels scaled to the device's: at 200 % a box at 10..30 covers 20..60.
        PixelCase{"scaled fill reaches twice as far", 2.0,
                  [](DrawingCanvas& c) { c.rectangle(10, 10, 20, 20, Stroke{}, &kBlue); }, 55, 55,
                  kBlue, 0},
        PixelCase{"scaled fill starts twice as far", 2.0,
                  [](DrawingCanvas& c) { c.rectangle(10, 10, 20, 20, Stroke{}, &kBlue); }, 15, 15,
                  kWhite, 0},
        PixelCase{"scaled outline is thicker", 2.0,
                  [](DrawingCanvas& c) {
                      c.rectangle(10, 10, 20, 20, Stroke{kRed, 1.0, false}, nullptr);
                  },
                  20, 40, kRed, 0},
        PixelCase{"filled circle", 1.0,
                  [](DrawingCanvas& c) { c.circle(50, 40, 6, Stroke{}, &kGreen); }, 50, 40, kGreen,
                  0},
        PixelCase{"circle is round, not its box", 1.0,
                  [](DrawingCanvas& c) { c.circle(50, 40, 6, Stroke{}, &kGreen); }, 45, 35, kWhite,
                  0},
        PixelCase{"raster stretched over its box, top row first", 1.0,
                  [](DrawingCanvas& c) {
                      // Each of the 2 x 2 source pixels covers 20 x 20 here, so (30, 10) lies in
                      // the top row's second one, blue.
                      c.image(0, 0, 40, 40, 2, 2, {kRed, kBlue, kGreen, kWhite});
                  },
                  30, 10, kBlue, 0},
        PixelCase{"raster's bottom row at the bottom", 1.0,
                  [](DrawingCanvas& c) {
                      // (10, 30) lies in the second row's first pixel, the third in the list.
                      c.image(0, 0, 40, 40, 2, 2, {kRed, kBlue, kGreen, kWhite});
                  },
                  10, 30, kGreen, 0}),
    [](const ::testing::TestParamInfo<PixelCase>& info) {
        // Test names can't hold spaces or punctuation, so these become underscores. Names must
        // still differ from each other afterwards.
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(GdiCanvas, DashedLinesHaveGapsSolidOnesNone) {
    for (bool dashed : {false, true}) {
        Bitmap bitmap(120, 20);
        {
            CGdiCanvas canvas(bitmap.dc(), 1.0);
            canvas.begin(120, 20, kWhite);
            canvas.line(0, 10, 120, 10, Stroke{kRed, 1.0, dashed});
            canvas.end();
        }
        int blank = 0;
        // Stops 10 pixels short of the line's end, so the way the end is drawn doesn't matter. Of
        // 110 pixels, 3/8 is about 41, well above the 20 asked for.
        for (int x = 0; x < 110; ++x)
            blank += bitmap.inked(x, 10) ? 0 : 1;
        if (dashed)
            EXPECT_GT(blank, 20) << "a 5-on 3-off dash leaves about 3/8 blank";
        else
            EXPECT_EQ(blank, 0);
    }
}

// A label's anchor decides which side of its point the text lies on, as in the SVG.
TEST(GdiCanvas, TextAnchorsPlaceTheTextAroundItsPoint) {
    struct Case {
        TextAnchor anchor;
        bool left, right; // ink left of x = 60, right of it
    };
    for (const Case& c : {Case{TextAnchor::Start, false, true}, Case{TextAnchor::Middle, true, true},
                          Case{TextAnchor::End, true, false}}) {
        Bitmap bitmap(120, 30);
        {
            CGdiCanvas canvas(bitmap.dc(), 1.0);
            canvas.begin(120, 30, kWhite);
            canvas.text(60, 20, "40°S", TextStyle{Colour{0, 0, 0, 255}, 12.0, c.anchor, false});
            canvas.end();
        }
        const auto [first, last] = bitmap.inkColumns(0, 29);
        ASSERT_GE(first, 0) << "no text drawn";
        // The limits 59 and 61 leave a pixel of slack around x = 60, so a glyph edge touching the
        // anchor doesn't count as text on the wrong side.
        EXPECT_EQ(first < 59, c.left) << int(c.anchor) << ": ink from " << first << " to " << last;
        EXPECT_EQ(last > 61, c.right) << int(c.anchor) << ": ink from " << first << " to " << last;
        // The baseline: nothing of "40°S" hangs far below it.
        for (int x = 0; x < 120; ++x)
            EXPECT_FALSE(bitmap.inked(x, 24)) << "ink below the baseline at " << x;
    }
}

// The same picture at 200 % is the 100 % one twice as large, not a corner of it.
TEST(GdiCanvas, WholePictureScalesWithTheDevice) {
    SubGridInfo sub{};
    // Names are padded with blanks to eight characters, the width of an NTv2 name field. A parent
    // of NONE marks a top-level sub-grid.
    std::snprintf(sub.SUB_NAME, sizeof sub.SUB_NAME, "%-8s", "TOP01");
    std::snprintf(sub.PARENT, sizeof sub.PARENT, "%-8s", "NONE");
    // Limits are in seconds, with longitude positive west: 154 E is -554400, so the east limit is
    // the smaller number.
    sub.N_LAT = 34 * 3600.0;
    sub.S_LAT = 32 * 3600.0;
    sub.E_LONG = -154 * 3600.0;
    sub.W_LONG = -152 * 3600.0;
    sub.LAT_INC = sub.LONG_INC = 900.0;
    GridFileInfo grid{};
    grid.NUM_FILE = 1;
    // The grid only points at sub, which must outlive every drawing of the scene.
    grid.pSubGrids = &sub;
    DrawingScene scene;
    scene.grid = &grid;
    std::pair<int, int> extent[2];
    for (int i = 0; i < 2; ++i) {
        const double scale = i + 1.0;
        Bitmap bitmap(int(320 * scale), int(240 * scale));
        {
            CGdiCanvas canvas(bitmap.dc(), scale);
            // The picture size stays 320 x 240 in both rounds; only the scale and the bitmap grow.
            drawGridPicture(canvas, scene, 320, 240);
        }
        // The sub-grid's shaded inside, along the middle row.
        const int row = bitmap.height() / 2;
        int left = -1, right = -1;
        for (int x = 0; x < bitmap.width(); ++x) {
            const Colour c = bitmap.at(x, row);
            // Blue must exceed red clearly, so white, grey and black pixels on the row are not
            // taken for shade.
            if (c.blue > c.red + 8) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        ASSERT_GE(left, 0) << "no shaded sub-grid at scale " << scale;
        extent[i] = {left, right};
    }
    // An edge found one pixel off at 100 % is two off once doubled, and rounding at 200 % can add
    // another, hence 3.
    EXPECT_NEAR(extent[1].first, 2 * extent[0].first, 3);
    EXPECT_NEAR(extent[1].second, 2 * extent[0].second, 3);
}
} // namespace
