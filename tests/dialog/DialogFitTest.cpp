// On a 1280 x 1024 screen at twice the scale (640 x 512 logical pixels) the window fits the
// screen, laid out over a smaller font: the status bar and every control of the template are
// in sight at once, nothing to scroll; on a screen that holds it, the window keeps its
// template size and font (the other suites run on one).
#include "DialogDriver.h"
#include "PreviewWindow.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>

class DialogFitTest : public CNestedGridSuite {
    Q_OBJECT

private slots:
    void windowFitsTheScreen() {
        CMainDlg& d = *m_ui->dialog;
        const QRect available = d.screen()->availableGeometry();
        QCOMPARE(available.size(), QSize(640, 512)); // the screen this test is run on
        QVERIFY(d.width() <= available.width());
        QVERIFY(d.height() <= available.height());
        QStatusBar* bar = d.findChild<QStatusBar*>(QStringLiteral("statusBar"));
        QVERIFY(bar != nullptr && bar->isVisible());
        QVERIFY(d.rect().contains(bar->geometry()));
        QVERIFY(!m_ui->scroll()->verticalScrollBar()->isVisible());
        QVERIFY(!m_ui->scroll()->horizontalScrollBar()->isVisible());
        QVERIFY(d.font().pointSizeF() < QApplication::font().pointSizeF());
        QVERIFY(d.font().pointSizeF() >= 0.6 * QApplication::font().pointSizeF());
    }

    void everyControlIsShown() {
        CMainDlg& d = *m_ui->dialog;
        for (int mode : {kIdNsewRadio, kIdLocationRadio}) {
            QTest::mouseClick(d.Radio(mode), Qt::LeftButton);
            for (const ControlTemplate& row : dialogTemplate()) {
                QWidget* widget = d.Control(row.id);
                if (widget == nullptr || !widget->isVisibleTo(&d))
                    continue;
                QCOMPARE(m_ui->shownPart(widget).size(), widget->size());
                // Its text fits it at the smaller font as at the template's own.
                if (auto* button = qobject_cast<QPushButton*>(widget))
                    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) <
                            button->width());
            }
        }
    }

    // No room beside the dialog on this screen: the preview shares the dialog's window,
    // beside or below the template, and neither covers the other nor leaves the screen.
    void previewDocksWhereThereIsNoRoomBeside() {
        CMainDlg& d = *m_ui->dialog;
        QPushButton* button = d.findChild<QPushButton*>(QStringLiteral("previewButton"));
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget* preview = d.m_pPreview;
        QTRY_VERIFY(preview->isVisible());
        QVERIFY(d.PreviewDocked());
        QCOMPARE(preview->window(), static_cast<QWidget*>(&d));
        QVERIFY(!preview->geometry().intersects(m_ui->scroll()->geometry()));
        QVERIFY(d.rect().contains(preview->geometry()));
        QVERIFY(d.screen()->availableGeometry().size().width() >= d.width());
        QVERIFY(d.screen()->availableGeometry().size().height() >= d.height());
        QVERIFY(m_ui->services.boxes.isEmpty());
    }

    // From the new name, Tab passes Save As and the limits mode on its way to the limits.
    void tabPassesTheModeOnTheWayToTheLimits() {
        CMainDlg& d = *m_ui->dialog;
        d.Edit(kIdNewFile)->setFocus(Qt::TabFocusReason);
        QList<QWidget*> passed;
        for (int presses = 0; presses < 6 && d.focusWidget() != d.Edit(kIdNewNorth); ++presses) {
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
            passed << d.focusWidget();
        }
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Edit(kIdNewNorth)));
        QVERIFY(passed.contains(d.Button(kIdSaveAs)));
        QVERIFY(passed.contains(d.Radio(kIdNsewRadio)));
        QVERIFY(passed.contains(d.Combo(kIdAdoptLimits)));
    }

    void tabReachesTheLastButton() {
        CMainDlg& d = *m_ui->dialog;
        d.Edit(kIdNewWest)->setFocus(Qt::TabFocusReason);
        for (int presses = 0; presses < 10 && d.focusWidget() != d.Button(kIdHelp); ++presses)
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.Button(kIdHelp)));
        QCOMPARE(m_ui->shownPart(d.Button(kIdHelp)).size(), d.Button(kIdHelp)->size());
    }
};

QTEST_MAIN(DialogFitTest)
#include "DialogFitTest.moc"
