// tessel-dialogkeybench: from a key typed into a limit edit to the preview's map redrawn, in
// the real dialog on the offscreen platform.
//   tessel-dialogkeybench GRID [KEYS]
// Opens GRID as the default grid, opens the preview, types limits, then types KEYS (default
// 20) digits into the north limit one at a time, each followed by the event loop until the
// preview has planned and painted. Prints the median and the largest milliseconds per key, and
// how long one key's own handling took before the event loop ran (what typing waits for);
// then a wheel notch, an arrow key's pan and a pointer's move over the map (its status line).
#include "Geodesy.h"
#include "MainDlg.h"
#include "PreviewWindow.h"
#include "ScriptedServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tessel-dialogkeybench GRID [KEYS]\n", stderr);
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    CScriptedServices services;
    services.setSetting(kDefaultGridKey, kDefaultGridValue, QString::fromLocal8Bit(argv[1]));
    const Clock::time_point opening = Clock::now();
    CMainDlg dialog(services, nullptr, QStringLiteral("/dev/null"));
    dialog.OnInitDialog();
    dialog.show();
    std::printf("open          %8.1f ms\n", ms(Clock::now() - opening));
    dialog.findChild<QPushButton*>(QStringLiteral("previewButton"))->click();
    CPreviewWindow& preview = *dialog.m_pPreview;
    auto settle = [&] {
        while (preview.RefreshPending())
            QCoreApplication::processEvents();
        preview.m_wndPicture->repaint(); // the map drawn now, not at the next idle moment
    };
    auto typeInto = [&](int id, const char* text) {
        QLineEdit* edit = dialog.Edit(id);
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        settle();
    };
    typeInto(kIdNewSouth, "10.3");
    typeInto(kIdNewEast, "111");
    typeInto(kIdNewWest, "110");
    QLineEdit* north = dialog.Edit(kIdNewNorth);
    north->setFocus(Qt::TabFocusReason);
    std::vector<double> total, handling;
    for (int k = 0; k < keys; ++k) {
        north->setText(QStringLiteral("10"));
        settle();
        const Clock::time_point start = Clock::now();
        QTest::keyClick(north, Qt::Key(Qt::Key_0 + k % 10));
        handling.push_back(ms(Clock::now() - start));
        settle();
        total.push_back(ms(Clock::now() - start));
    }
    std::sort(total.begin(), total.end());
    std::sort(handling.begin(), handling.end());
    std::printf("key to map    %8.1f ms median, %.1f ms largest (%d keys, %d plans)\n",
                total[total.size() / 2], total.back(), keys, preview.RefreshCount());
    std::printf("key handling  %8.1f ms median (before the map)\n", handling[handling.size() / 2]);

    // The map under the pointer: a wheel notch about a point, a pan, the values under it.
    CMapWidget* map = preview.m_wndPicture;
    const QPointF middle(map->width() / 2.0, map->height() / 2.0);
    std::vector<double> zooms, pans, hovers;
    for (int k = 0; k < keys; ++k) {
        const Clock::time_point start = Clock::now();
        QWheelEvent wheel(middle, map->mapToGlobal(middle), QPoint(), QPoint(0, k < keys / 2 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map, &wheel);
        map->repaint();
        zooms.push_back(ms(Clock::now() - start));
    }
    for (int k = 0; k < keys; ++k) {
        const Clock::time_point start = Clock::now();
        QTest::keyClick(map, k % 2 == 0 ? Qt::Key_Left : Qt::Key_Right);
        map->repaint();
        pans.push_back(ms(Clock::now() - start));
    }
    for (int k = 0; k < keys; ++k) {
        const QPointF at = middle + QPointF(k, k);
        const Clock::time_point start = Clock::now();
        QMouseEvent move(QEvent::MouseMove, at, map->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        hovers.push_back(ms(Clock::now() - start));
    }
    for (auto* v : {&zooms, &pans, &hovers})
        std::sort(v->begin(), v->end());
    std::printf("wheel to map  %8.1f ms median, %.1f ms largest\n", zooms[zooms.size() / 2], zooms.back());
    std::printf("pan to map    %8.1f ms median, %.1f ms largest\n", pans[pans.size() / 2], pans.back());
    std::printf("hover status  %8.1f ms median, %.1f ms largest (first: opens the grid)\n",
                hovers[hovers.size() / 2], hovers.back());
    const GridFileInfo* grid = dialog.Model().m_pParentGrid;
    std::printf("sub-grids     %8d\n", grid != nullptr ? grid->NUM_FILE : 0);
    if (grid != nullptr) {
        FreeGridFileHeader(dialog.Model().m_pParentGrid);
        delete dialog.Model().m_pParentGrid;
        dialog.Model().m_pParentGrid = nullptr;
    }
    return 0;
}
