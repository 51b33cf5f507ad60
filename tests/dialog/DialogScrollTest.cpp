// On a screen where even the smallest legible font cannot hold the template (640 x 480 at
// twice the scale: 320 x 240 logical pixels) the window still fits the screen, with the status
// bar in sight, and its page scrolls: every control can be brought into view, and Tab brings
// the one it reaches.
#include "DialogDriver.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

class DialogScrollTest : public CNestedGridSuite {
    Q_OBJECT

private slots:
    void windowFitsAndScrolls() {
        CMainDlg& d = *m_ui->dialog;
        const QRect available = d.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(320, 240));
        QVERIFY(d.width() <= available.width());
        QVERIFY(d.height() <= available.height());
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QVERIFY(bar != nullptr && bar->isVisible() && d.rect().contains(bar->geometry()));
        QVERIFY(m_ui->scroll()->verticalScrollBar()->isVisible());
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
                const QPoint centre = widget->mapTo(m_ui->scroll()->widget(), widget->rect().center());
                m_ui->scroll()->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 1,
                                        widget->height() / 2 + 1);
                QVERIFY2(m_ui->shownPart(widget).size() == widget->size(),
                         qPrintable(widget->objectName()));
            }
        }
    }

    void tabScrollsToTheFocusedControl() {
        CMainDlg& d = *m_ui->dialog;
        m_ui->scroll()->verticalScrollBar()->setValue(0);
        d.Edit(kIdNewWest)->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 10 && d.focusWidget() != d.Button(kIdHelp); ++presses)
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Button(kIdHelp)));
        QCOMPARE(m_ui->shownPart(d.Button(kIdHelp)).size(), d.Button(kIdHelp)->size());
    }
};

QTEST_MAIN(DialogScrollTest)
#include "DialogScrollTest.moc"
