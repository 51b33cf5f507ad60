// The dialog and the preview on the screen they are run on (ctest runs this suite on several:
// 1024 x 600, 1280 x 1024, 1920 x 1080 and twice the scale): the preview never covers the
// dialog's controls and both stay on the screen; where it is docked the shared window can be
// resized and split by the user; the layout is kept for the next start.
#include "DialogDriver.h"
#include "PreviewWindow.h"

#include <QScreen>
#include <QSplitter>
#include <QStatusBar>

namespace {
// A widget's place on the screen, its frame included when it is a window of its own.
QRect onScreen(QWidget* widget) {
    if (widget->isWindow())
        return widget->frameGeometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}
} // namespace

class DialogLayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;
    // The runs on several screens go side by side: each in a folder of its own.
    static QString folder(const char* part) {
        return QStringLiteral(TESSEL_TEST_TMP) + QLatin1Char('/') +
               QString::fromLocal8Bit(qgetenv("TESSEL_LAYOUT_RUN")) + QLatin1Char('/') +
               QLatin1String(part);
    }

    void openPreview() {
        CMainDlg& d = *m_ui->dialog;
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("previewButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(d.m_pPreview->isVisible());
    }
    // Docked or beside, as this screen calls for (TESSEL_EXPECT_DOCKED from the test's run).
    static bool dockedHere() { return qgetenv("TESSEL_EXPECT_DOCKED") == "1"; }

    void expectApartAndOnTheScreen() {
        CMainDlg& d = *m_ui->dialog;
        const QRect screen = d.screen()->availableGeometry();
        const QRect dialog = onScreen(&d);
        const QRect preview = onScreen(d.m_pPreview);
        const QRect controls = onScreen(m_ui->scroll());
        QVERIFY2(screen.contains(dialog), qPrintable(QStringLiteral("dialog %1,%2 %3x%4")
                                                          .arg(dialog.x()).arg(dialog.y())
                                                          .arg(dialog.width()).arg(dialog.height())));
        QVERIFY(screen.contains(preview));
        QVERIFY(!preview.intersects(controls));
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QVERIFY(bar != nullptr && bar->isVisible());
        QVERIFY(!onScreen(bar).intersects(preview));
        QVERIFY(!onScreen(bar).intersects(controls));
        if (d.PreviewDocked())
            QVERIFY(dialog.contains(preview));
        else
            QVERIFY(!preview.intersects(dialog));
    }

private slots:
    void init() {
        m_ui = std::make_unique<CDialogDriver>(folder("first"), "nested.gsb");
        QVERIFY(m_ui->active());
    }
    void cleanup() { m_ui.reset(); }

    void neverOverlapAndBothFitTheScreen() {
        CMainDlg& d = *m_ui->dialog;
        QVERIFY(d.screen()->availableGeometry().contains(onScreen(&d)));
        openPreview();
        QCOMPARE(d.PreviewDocked(), dockedHere());
        expectApartAndOnTheScreen();
        // Typing into the limits, the preview following, moves nothing.
        m_ui->typeLimits("31", "33.3", "153.3", "151");
        QTRY_VERIFY(!d.m_pPreview->RefreshPending());
        expectApartAndOnTheScreen();
    }

    // The shared window is the user's to size and split: smaller, then the handle moved, the
    // parts follow and still never overlap.
    void dockedWindowResizesAndSplits() {
        if (!dockedHere())
            QSKIP("the preview opens beside the dialog on this screen");
        CMainDlg& d = *m_ui->dialog;
        openPreview();
        QSplitter* split = d.DockSplitter();
        QVERIFY(split != nullptr);
        QVERIFY(d.minimumSize().width() < d.maximumSize().width());
        QVERIFY(d.minimumSize().height() < d.maximumSize().height());
        const QSize smaller = (d.size() * 0.8).expandedTo(d.minimumSize());
        d.resize(smaller);
        QTRY_COMPARE(d.size(), smaller);
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QCOMPARE(split->geometry().bottom() + 1, bar->geometry().top());
        QCOMPARE(bar->geometry().bottom() + 1, d.height());
        QCOMPARE(split->width(), d.width());
        expectApartAndOnTheScreen();

        QList<int> sizes = split->sizes();
        QCOMPARE(sizes.size(), 2);
        const int moved = sizes[0] / 2;
        split->setSizes({sizes[0] - moved, sizes[1] + moved});
        QTRY_VERIFY(split->sizes()[0] < sizes[0]);
        QVERIFY(split->sizes()[1] > sizes[1]);
        expectApartAndOnTheScreen();
    }

    // What the user left is what the next start shows: the preview's size beside the dialog,
    // or the shared window's size and split.
    void layoutIsKeptForTheNextStart() {
        CMainDlg& d = *m_ui->dialog;
        openPreview();
        QSize kept;
        QList<int> split;
        if (d.PreviewDocked()) {
            kept = (d.size() * 0.9).expandedTo(d.minimumSize());
            d.resize(kept);
            QTRY_COMPARE(d.size(), kept);
            const QList<int> sizes = d.DockSplitter()->sizes();
            d.DockSplitter()->setSizes({sizes[0] * 3 / 4, sizes[1] + sizes[0] / 4});
            split = d.DockSplitter()->sizes();
        } else {
            kept = d.m_pPreview->size() - QSize(40, 30);
            d.m_pPreview->resize(kept);
        }
        QTest::mouseClick(d.Button(kIdExit), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        const auto settings = m_ui->services.userSettings;
        QCOMPARE(settings.at(QStringLiteral("PreviewOpen")), QStringLiteral("1"));

        CDialogDriver next(folder("next"), "nested.gsb");
        QVERIFY(next.active());
        next.services.userSettings = settings;
        QTest::mouseClick(next.dialog->findChild<QPushButton*>(QStringLiteral("previewButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(next.dialog->m_pPreview->isVisible());
        if (next.dialog->PreviewDocked()) {
            QTRY_COMPARE(next.dialog->size(), kept);
            QCOMPARE(next.dialog->DockSplitter()->sizes(), split);
        } else {
            QCOMPARE(next.dialog->m_pPreview->size(), kept);
        }
    }
};

QTEST_MAIN(DialogLayoutTest)
#include "DialogLayoutTest.moc"
