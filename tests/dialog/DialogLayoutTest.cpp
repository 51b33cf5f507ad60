// The dialog and the preview on the screen they are run on (ctest runs this suite on several:
// 1024 x 600, 1280 x 1024, 1920 x 1080, some at twice the scale): the preview never covers the
// dialog's controls and both stay on the screen, the preview's parts never over each other;
// where it is docked the template keeps its whole width and the shared window can be resized
// and split by the user; the layout is kept for the next start.
#include "DialogDriver.h"
#include "PreviewWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>

namespace {
// A widget's place on the screen, its frame included when it is a window of its own.
QRect onScreen(QWidget* widget) {
    if (widget->isWindow())
        return widget->frameGeometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}
// Puts a window elsewhere as it is shown, before it is on the screen, as a window manager
// that places new windows itself would.
class MoveAtShow : public QObject {
public:
    MoveAtShow(QWidget* window, const QPoint& where) : m_where(where) {
        window->installEventFilter(this);
    }
    bool moved = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !moved) {
            static_cast<QWidget*>(watched)->move(m_where);
            moved = true;
        }
        return false;
    }

private:
    QPoint m_where;
};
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
        // However small the window, the preview's parts are all in it, none over another.
        QList<QWidget*> parts;
        for (QWidget* part : d.m_pPreview->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (part->isVisible())
                parts << part;
        // Compact (docked and short), the plan shows its total alone.
        QCOMPARE(d.m_pPreview->m_edtPlan->isVisible(), !d.m_pPreview->Compact());
        QVERIFY(parts.size() >= (d.m_pPreview->Compact() ? 4 : 5));
        QString where;
        for (QWidget* part : std::as_const(parts))
            where += QStringLiteral(" %1 %2,%3 %4x%5;").arg(part->objectName()).arg(part->x())
                         .arg(part->y()).arg(part->width()).arg(part->height());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QVERIFY2(d.m_pPreview->rect().contains(parts[i]->geometry()),
                     qPrintable(parts[i]->objectName() + where));
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i]->geometry().intersects(parts[j]->geometry()),
                         qPrintable(parts[i]->objectName() + QStringLiteral(" and ") +
                                    parts[j]->objectName() + where));
        }
        // Docked, the template keeps its whole width: its page scrolls only up and down.
        if (d.PreviewDocked())
            QVERIFY2(m_ui->scroll()->viewport()->width() >= d.TemplatePage()->width(),
                     qPrintable(QStringLiteral("%1 of %2").arg(m_ui->scroll()->viewport()->width())
                                    .arg(d.TemplatePage()->width())));
    }

    // Docked at the split it opens with, however short the window: the map has a usable
    // height, the status over a node all its words within its label, the plan's table in
    // reach (in the list, or compact in the total's tooltip).
    void expectUsableMap() {
        CPreviewWindow& preview = *m_ui->dialog->m_pPreview;
        CMapWidget* map = preview.m_wndPicture;
        QVERIFY2(map->height() >= 120, qPrintable(QString::number(map->height())));
        preview.m_pMap->CentreOn(-(32.0 + 55.0 / 60), 152.0 + 40.0 / 60); // FINE01
        map->Follow();
        const QPointF centre(preview.m_pMap->View().centreX(), preview.m_pMap->View().centreY());
        QMouseEvent move(QEvent::MouseMove, centre, map->mapToGlobal(centre), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(map, &move);
        QVERIFY(preview.StatusText().contains(QStringLiteral("Latitude shift")));
        QLabel* label = preview.m_stStatus;
        const QStringList shown = preview.StatusShown().split(QLatin1Char('\n'));
        const QFontMetrics metrics(label->font());
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(line));
        QVERIFY(shown.size() * metrics.lineSpacing() <= label->contentsRect().height());
        QCOMPARE(shown.join(QLatin1Char(' ')).simplified(),
                 preview.StatusText().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
        const QString table = preview.Compact() ? preview.m_stPlanHead->toolTip()
                                                : preview.m_stPlanHead->text() +
                                                      preview.m_edtPlan->toPlainText();
        for (const char* word : {"SUB_NAME", "TOP01", "MID01", "FINE01"})
            QVERIFY2(table.contains(QLatin1String(word)), qPrintable(table));
        QVERIFY(preview.m_stPlanHead->text().contains(QStringLiteral("3 sub-grids")));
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
        if (d.PreviewDocked())
            expectUsableMap();
    }

    // A window manager may put a new window where it likes, or offset a frame it has not
    // drawn yet: a preview that turns up over the dialog or past the screen's edge is put
    // beside the dialog again.
    void misplacedPreviewGoesBesideTheDialog_data() {
        QTest::addColumn<bool>("overTheDialog");
        QTest::newRow("over the dialog") << true;
        QTest::newRow("past the screen's edge") << false;
    }
    void misplacedPreviewGoesBesideTheDialog() {
        if (dockedHere())
            QSKIP("the preview shares the dialog's window on this screen");
        QFETCH(bool, overTheDialog);
        CMainDlg& d = *m_ui->dialog;
        openPreview();
        QTRY_VERIFY(!d.m_pPreview->PlaceCheckPending());
        const QRect beside = d.m_pPreview->geometry();
        QTest::keyClick(&d, Qt::Key_Escape);
        QTRY_VERIFY(!d.m_pPreview->isVisible());
        const QRect screen = d.screen()->availableGeometry();
        const QPoint elsewhere =
            overTheDialog ? d.pos() + QPoint(20, 20) : QPoint(screen.right() - 100, beside.y());
        MoveAtShow mover(d.m_pPreview, elsewhere);
        openPreview();
        QVERIFY(mover.moved);
        QTRY_COMPARE(d.m_pPreview->geometry(), beside);
        QVERIFY(!d.PreviewDocked());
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
        QList<int> sizes = split->sizes();
        QCOMPARE(sizes.size(), 2);
        // Towards the preview, or where one part is at its smallest, the other way.
        const int moved = qMin(sizes[0], sizes[1]) / 2;
        split->setSizes({sizes[0] - moved, sizes[1] + moved});
        if (split->sizes()[0] == sizes[0])
            split->setSizes({sizes[0] + moved, sizes[1] - moved});
        QVERIFY2(split->sizes()[0] != sizes[0],
                 qPrintable(QStringLiteral("%1 + %2").arg(sizes[0]).arg(sizes[1])));
        QCOMPARE(split->sizes()[0] + split->sizes()[1], sizes[0] + sizes[1]);
        expectApartAndOnTheScreen();

        const QSize smaller = (d.size() * 0.8).expandedTo(d.minimumSize());
        d.resize(smaller);
        QTRY_COMPARE(d.size(), smaller);
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QCOMPARE(split->geometry().bottom() + 1, bar->geometry().top());
        QCOMPARE(bar->geometry().bottom() + 1, d.height());
        QCOMPARE(split->width(), d.width());
        expectApartAndOnTheScreen();
    }

    // Escape closes the preview alone, docked or beside (a docked one gives the window back
    // to the template); then Escape with a text typed and not yet taken asks (default No),
    // and only a Yes ends the dialog.
    void escapeClosesThePreviewFirstThenAsks() {
        CMainDlg& d = *m_ui->dialog;
        openPreview();
        QTest::keyClick(&d, Qt::Key_Escape);
        QTRY_VERIFY(!d.m_pPreview->isVisible());
        QVERIFY(d.isVisible());
        QVERIFY(!d.PreviewDocked());
        QVERIFY(d.screen()->availableGeometry().contains(onScreen(&d)));
        QCOMPARE(m_ui->scroll()->parentWidget(), static_cast<QWidget*>(&d));
        QVERIFY(m_ui->services.boxes.isEmpty());
        // A closed preview is not opened again at the next start.
        QCOMPARE(m_ui->services.userSettings.count(QStringLiteral("PreviewOpen")) == 0
                     ? QStringLiteral("0")
                     : m_ui->services.userSettings[QStringLiteral("PreviewOpen")],
                 QStringLiteral("0"));
        openPreview(); // again: beside the dialog where it now has room, else docked again
        expectApartAndOnTheScreen();
        QTest::keyClick(&d, Qt::Key_Escape);
        QTRY_VERIFY(!d.m_pPreview->isVisible());

        m_ui->enter(kIdNewNorth);
        QTest::keyClicks(d.Edit(kIdNewNorth), QStringLiteral("31"));
        QTest::keyClick(d.Edit(kIdNewNorth), Qt::Key_Escape);
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].buttons, CDialogServices::Buttons::YesNoDefaultNo);
        QVERIFY(d.isVisible());
        QCOMPARE(d.Edit(kIdNewNorth)->text(), QStringLiteral("31"));
        m_ui->services.boxAnswers = {CDialogServices::Answer::Yes};
        QTest::keyClick(d.Edit(kIdNewNorth), Qt::Key_Escape);
        QTRY_VERIFY(!d.isVisible());
    }

    // Tab reaches every control that takes the focus, in both limits modes and on every
    // screen (scrolled or docked): the template's tab stops, the preview's button; of the two
    // radio buttons Tab stops at the chosen one and the arrow keys move to the other.
    void tabReachesEveryControl() {
        CMainDlg& d = *m_ui->dialog;
        for (int mode : {kIdNsewRadio, kIdLocationRadio}) {
            QTest::mouseClick(d.Radio(mode), Qt::LeftButton);
            QSet<QWidget*> expected{d.findChild<QPushButton*>(QStringLiteral("previewButton"))};
            for (const ControlTemplate& row : dialogTemplate())
                if ((row.styles & kStyleTabStop) && d.Model().Visible(row.id) &&
                    d.Control(row.id)->isEnabled() &&
                    (row.kind != ControlKind::Radio || row.id == mode))
                    expected << d.Control(row.id);
            d.Button(kIdBrowse)->setFocus(Qt::TabFocusReason);
            QSet<QWidget*> reached{d.focusWidget()};
            for (int presses = 0; presses < 60; ++presses) {
                QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
                reached << d.focusWidget();
                if (d.focusWidget() == d.Button(kIdBrowse))
                    break;
            }
            for (QWidget* control : std::as_const(expected))
                QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
            const int other = mode == kIdNsewRadio ? kIdLocationRadio : kIdNsewRadio;
            d.Radio(mode)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d.Radio(mode), mode == kIdNsewRadio ? Qt::Key_Right : Qt::Key_Left);
            QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Radio(other)));
        }
    }

    // The open grid's GS_TYPE and the new grid's VERSION sit in free places of the template
    // on every screen, their whole text in sight.
    void extrasSitInFreePlaces() {
        CMainDlg& d = *m_ui->dialog;
        for (const char* name : {"gridUnit", "newVersion"}) {
            auto* extra = d.findChild<QLabel*>(QLatin1String(name));
            QVERIFY(extra != nullptr && extra->isVisible());
            QVERIFY(!extra->text().isEmpty());
            QVERIFY2(QFontMetrics(extra->font()).horizontalAdvance(extra->text()) <= extra->width(),
                     name);
            for (QWidget* other : d.TemplatePage()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == extra || !other->isVisible() || qobject_cast<QGroupBox*>(other))
                    continue;
                QVERIFY2(!other->geometry().intersects(extra->geometry()),
                         qPrintable(QLatin1String(name) + QStringLiteral(" and ") + other->objectName()));
            }
            QVERIFY(d.TemplatePage()->rect().contains(extra->geometry()));
        }
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("gridUnit"))->text(),
                 QStringLiteral("GS_TYPE SECONDS"));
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
