// On a screen where even the smallest legible font cannot hold the template (640 x 480 at
// twice the scale: 320 x 240 logical pixels) the window still fits the screen, with the status
// bar in sight, and its page scrolls: every control can be brought into view, and Tab brings
// the one it reaches.
#include "DialogDriver.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

class DialogScrollTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;

    QScrollArea* scroll() {
        return m_ui->dialog->findChild<QScrollArea*>(QStringLiteral("templateScroll"));
    }
    QRect shownPart(QWidget* widget) {
        QWidget* viewport = scroll()->viewport();
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return place.intersected(viewport->rect());
    }

private slots:
    void init() {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, "nested.gsb");
        QVERIFY(m_ui->active());
    }
    void cleanup() { m_ui.reset(); }

    void windowFitsAndScrolls() {
        CMainDlg& d = *m_ui->dialog;
        const QRect available = d.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(320, 240));
        QVERIFY(d.width() <= available.width());
        QVERIFY(d.height() <= available.height());
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QVERIFY(bar != nullptr && bar->isVisible() && d.rect().contains(bar->geometry()));
        QVERIFY(scroll()->verticalScrollBar()->isVisible());
    }

    void everyControlCanBeScrolledIntoView() {
        CMainDlg& d = *m_ui->dialog;
        for (int mode : {kIdNsewRadio, kIdLocationRadio}) {
            d.Radio(mode)->click();
            for (const ControlTemplate& row : dialogTemplate()) {
                QWidget* widget = d.Control(row.id);
                // A group frame is larger than the view; what it holds is checked one by one.
                if (widget == nullptr || !widget->isVisibleTo(&d) ||
                    row.kind == ControlKind::GroupBox)
                    continue;
                // The whole control (ensureWidgetVisible would only show an edit's cursor).
                const QPoint centre = widget->mapTo(scroll()->widget(), widget->rect().center());
                scroll()->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 1,
                                        widget->height() / 2 + 1);
                QVERIFY2(shownPart(widget).size() == widget->size(),
                         qPrintable(widget->objectName()));
            }
        }
    }

    void tabScrollsToTheFocusedControl() {
        CMainDlg& d = *m_ui->dialog;
        scroll()->verticalScrollBar()->setValue(0);
        d.Edit(kIdNewWest)->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 10 && d.focusWidget() != d.Button(kIdHelp); ++presses)
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Button(kIdHelp)));
        QCOMPARE(shownPart(d.Button(kIdHelp)).size(), d.Button(kIdHelp)->size());
    }
};

QTEST_MAIN(DialogScrollTest)
#include "DialogScrollTest.moc"
