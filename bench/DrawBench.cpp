// tessel-drawbench: the picture of a grid of many sub-grids, timed.
//   tessel-drawbench [COUNT [SVGFILE]]
// Builds a grid of COUNT sub-grids (default 10000): a block of top-level tiles, a tenth of
// them with one child each, and limits across a quarter of it. Prints the median
// milliseconds of the plan, of the drawing onto a canvas that keeps nothing (the drawing
// code alone) and onto the SVG canvas; SVGFILE, when given, gets the picture. Built as
// tessel-drawbench-qt (with the dialog) it also times the dialog's QPainter canvas drawing
// into an image, on the offscreen platform unless another is set.
#include "DrawingCanvas.h"
#include "ExtractPlan.h"
#include "GridDrawing.h"
#include "SvgCanvas.h"

#if defined(TESSEL_DRAW_QT)
#include "QtCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class NullCanvas : public DrawingCanvas {
public:
    void begin(double, double, Colour) override {}
    void rectangle(double x, double, double, double, const Stroke&, const Colour*) override {
        m_sum += x;
    }
    void line(double, double, double, double, const Stroke&) override {}
    void circle(double, double, double, const Stroke&, const Colour*) override {}
    void text(double, double, const std::string& t, const TextStyle&) override {
        m_sum += static_cast<double>(t.size());
    }
    void end() override {}
    double m_sum = 0; // keeps the calls from being optimised away
};

void name(char* field, char prefix, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%07d", prefix, n % 10000000);
    std::snprintf(field, kNameSize, "%-8.8s", text);
}

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(
                         std::chrono::steady_clock::now() - start)
                         .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
#if defined(TESSEL_DRAW_QT)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
    const int count = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 10000;
    const int children = count / 10;
    const int tops = count - children;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tops))));
    const double tile = 360.0; // seconds: a tenth of a degree

    std::vector<SubGridInfo> table(static_cast<std::size_t>(count));
    std::memset(table.data(), 0, table.size() * sizeof(SubGridInfo));
    for (int i = 0; i < tops; ++i) {
        SubGridInfo& g = table[static_cast<std::size_t>(i)];
        name(g.SUB_NAME, 'T', i);
        std::memcpy(g.PARENT, kTopLevelParent, kNameSize);
        const int row = i / columns, column = i % columns;
        g.S_LAT = -10.0 * 3600 - (row + 1) * tile;
        g.N_LAT = g.S_LAT + tile;
        g.E_LONG = -110.0 * 3600 - (column + 1) * tile;
        g.W_LONG = g.E_LONG + tile;
        g.LAT_INC = g.LONG_INC = 60.0;
    }
    for (int k = 0; k < children; ++k) {
        const SubGridInfo& top = table[static_cast<std::size_t>(k)];
        SubGridInfo& g = table[static_cast<std::size_t>(tops + k)];
        g = top;
        name(g.SUB_NAME, 'C', k);
        std::memcpy(g.PARENT, top.SUB_NAME, kNameSize);
        g.S_LAT += 120, g.N_LAT -= 120, g.E_LONG += 120, g.W_LONG -= 120;
        g.LAT_INC = g.LONG_INC = 20.0;
    }
    GridFileInfo grid{};
    std::memcpy(grid.GS_TYPE, "SECONDS ", kNameSize);
    std::memcpy(grid.VERSION, "NTv2.0  ", kNameSize);
    grid.NUM_OREC = grid.NUM_SREC = 11;
    grid.NUM_FILE = count;
    grid.pSubGrids = table.data();

    // Limits over the north-east quarter of the block, in degrees south and east.
    const double spanDegrees = columns * tile / 3600.0;
    const double north = 10.0, south = 10.0 + spanDegrees / 2;
    const double west = 110.0 + spanDegrees / 2, east = 110.0 + spanDegrees;

    ExtractPlan plan;
    const double planMs = medianMs(9, [&] {
        planExtraction(&grid, east, west, south, north, kTypeBinary, plan);
    });
    DrawingScene scene;
    scene.grid = &grid;
    scene.plan = &plan;
    scene.highlighted = 0;
    NullCanvas null;
    const double drawMs = medianMs(9, [&] { drawGridPicture(null, scene, 1024, 768); });
    SvgCanvas svg;
    const double svgMs = medianMs(9, [&] { drawGridPicture(svg, scene, 1024, 768); });

#if defined(TESSEL_DRAW_QT)
    QImage image(1024, 768, QImage::Format_ARGB32_Premultiplied);
    const double qtMs = medianMs(9, [&] {
        QPainter painter(&image);
        CQtCanvas canvas(painter);
        drawGridPicture(canvas, scene, image.width(), image.height());
    });
#endif
    std::printf("sub-grids %d (%d top-level, %d children), %zu in the plan\n", count, tops,
                children, plan.entries.size());
    std::printf("plan        %8.2f ms\n", planMs);
    std::printf("draw        %8.2f ms (drawing code, canvas keeps nothing)\n", drawMs);
    std::printf("draw to SVG %8.2f ms (%zu bytes)\n", svgMs, svg.document().size());
#if defined(TESSEL_DRAW_QT)
    std::printf("draw to Qt  %8.2f ms (QPainter on a 1024 x 768 image)\n", qtMs);
#endif
    if (argc > 2 && writeSvgFile(argv[2], svg.document()) != 0) {
        std::fprintf(stderr, "tessel-drawbench: %s not written\n", argv[2]);
        return 1;
    }
    return null.m_sum > 0 ? 0 : 1;
}
