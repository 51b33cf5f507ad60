// New-grid limits entry on the real dialog: the angle edits' two faces and their text-only
// quirks, the east/west set-focus rule, adoption from a sub-grid, and the two modes.
#include "DialogDriver.h"

#include <utility>
#include <QLabel>

namespace {
const QString kDeg = QStringLiteral("\u00B0");

// The parts are joined as given, with no padding or checks, so a caller passes "05" and not "5".
// Empty degrees give just the marks and zeros, which the odd rows below append to the typed text.
QString dms(const QString& d, const QString& m, const QString& s) {
    return d + kDeg + " " + m + "' " + s + "\"";
}
} // namespace

// Each slot drives the dialog through m_ui and then compares three things: the edit's text, the
// text stored in the model and the number worked out from it. A slot whose name ends in _data
// supplies the rows for the slot of the same name without the suffix.
class DlgLimitsTest : public CNestedGridSuite {
    Q_OBJECT

private slots:
    void startsInLimitsModeWithDecimalLimitsAtZero() {
        CMainDlg& d = *m_ui->dialog;
        QCOMPARE(d.Model().m_bNSEWLimits, 1);
        QVERIFY(d.Edit(kIdNewNorth)->isVisible());
        QVERIFY(!d.Edit(kIdLocationLat)->isVisible());
        // East equals west at the start, so the longitude edits take the focus as usual.
        QCOMPARE(d.Model().m_dEastLimit, 0.0);
        QCOMPARE(d.Model().m_dWestLimit, 0.0);
        // The text goes straight into the model, past the edit, so the edit can show 153 only if
        // entering it fetches the stored text.
        d.Model().m_strEastLimit = "153";
        m_ui->enter(kIdNewEast);
        QCOMPARE(d.Edit(kIdNewEast)->text(), QStringLiteral("153"));
    }

    // Typed angles are packed: the first two digits after the point are minutes and the rest are
    // seconds, padded with zeros on the right. So 27.3 means 27 degrees 30 minutes, not 27.3
    // degrees.
    void typedAngle_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minutes after the point")
            << int(kIdNewNorth) << "27.3" << dms("27", "30", "00");
        QTest::newRow("minutes and seconds")
            << int(kIdNewSouth) << "-27.3015" << dms("-27", "30", "15");
        QTest::newRow("whole degrees") << int(kIdNewEast) << "153" << dms("153", "00", "00");
        // The fraction is 25 minutes, not a quarter of a degree. Missing degrees become "0" here,
        // but the next row shows that a lone minus sign stays as it is.
        QTest::newRow("leading point") << int(kIdNewWest) << ".25" << dms("0", "25", "00");
        QTest::newRow("sign before the point")
            << int(kIdLocationLat) << "-.5" << dms("-", "50", "00");
        // The split is made on the text, without arithmetic, so 60 seconds stay 60 and do not
        // become 31 minutes.
        QTest::newRow("no carry from seconds")
            << int(kIdLocationLong) << "27.3060" << dms("27", "30", "60");
        // After the minutes "12" the whole remainder "3456" lands in the seconds; nothing is cut
        // off or rounded.
        QTest::newRow("long seconds kept")
            << int(kIdNewNorth) << "27.123456" << dms("27", "12", "3456");
        // Without a point the whole text counts as degrees, whatever it holds, and gets zero
        // minutes and seconds.
        QTest::newRow("no number at all") << int(kIdNewSouth) << "abc"
                                          << "abc" + dms("", "00", "00");
        // The display form has no point either, so it is taken as whole degrees and gains a second
        // set of marks. This is why the stored text, not the shown one, must be the source of each
        // conversion.
        QTest::newRow("display form typed again") << int(kIdNewEast) << dms("27", "30", "00")
                                                  << dms("27", "30", "00") + dms("", "00", "00");
        QTest::newRow("empty stays empty") << int(kIdNewWest) << ""
                                           << "";
    }
    void typedAngle() {
        QFETCH(int, edit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CMainDlg& d = *m_ui->dialog;
        // The location edits are hidden in limits mode, and a hidden edit cannot take the focus
        // that typing needs.
        if (edit == kIdLocationLat || edit == kIdLocationLong)
            m_ui->chooseLocationMode();
        m_ui->type(edit, typed);
        QCOMPARE(d.Edit(edit)->text(), shown);
        QCOMPARE(QString::fromStdString(*std::as_const(d.Model()).StoredAngleText(edit)), typed); // stored as typed, never checked here

        // Entering shows the stored packed text, all selected; leaving shows the display again.
        m_ui->enter(edit);
        QCOMPARE(d.Edit(edit)->text(), typed);
        QCOMPARE(d.Edit(edit)->selectedText(), typed);
        m_ui->leave();
        // Nothing was typed on this visit, so the same display must come back. Converting the
        // display instead of the stored text would add the marks twice.
        QCOMPARE(d.Edit(edit)->text(), shown);
    }

    // Extract commits the focused edit first: what it shows is what is used.
    void extractCommitsTheFocusedEdit() {
        CMainDlg& d = *m_ui->dialog;
        // The order is north, south, east, west. These limits are consistent, so the later refusal
        // can come only from the changed north limit.
        m_ui->typeLimits("31", "33", "153", "151");
        m_ui->enter(kIdNewNorth);
        // The new digits must replace the old text; without a selection they would be added to it.
        d.Edit(kIdNewNorth)->selectAll();
        QTest::keyClicks(d.Edit(kIdNewNorth), "34"); // south of the south limit
        d.Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        m_ui->extract();
        QCOMPARE(QString::fromStdString(d.Model().m_strNorthLimit), QStringLiteral("34"));
        // A latitude typed without a sign counts as south: "34" gives -34, which lies below the
        // south limit of -33.
        QCOMPARE(d.Model().m_dNorthLimit, -34.0);
        // The count comes first because a failed QCOMPARE leaves the slot, so an empty list is not
        // indexed below.
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Grid Limit Error"));
    }

    // After Extract refused east west of west, the longitude edits show their values on
    // entry like every other edit, and passing through them leaves those values as they were.
    void longitudesAfterRefusal() {
        CMainDlg& d = *m_ui->dialog;
        // East is 152 and west is 153, so the two are the wrong way round.
        m_ui->typeLimits("31", "33", "152", "153");
        d.Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        m_ui->extract();
        // East longitudes are held as negative numbers, so the order looks reversed: -152 is
        // greater than -153, while a valid pair has east below west.
        QVERIFY(d.Model().m_dEastLimit > d.Model().m_dWestLimit);
        QCOMPARE(d.focusWidget(), d.Control(kIdNewWest)); // the refusal moved the focus here
        QCOMPARE(d.Edit(kIdNewWest)->text(), QStringLiteral("153"));
        QCOMPARE(d.Edit(kIdNewWest)->selectedText(), QStringLiteral("153"));
        m_ui->enter(kIdNewEast);
        QCOMPARE(d.Edit(kIdNewEast)->selectedText(), QStringLiteral("152"));
        m_ui->leave();
        QCOMPARE(QString::fromStdString(d.Model().m_strEastLimit), QStringLiteral("152"));
        QCOMPARE(QString::fromStdString(d.Model().m_strWestLimit), QStringLiteral("153"));
        // Moving on to the east edit counted as leaving this one, so it is back to its display
        // form.
        QCOMPARE(d.Edit(kIdNewWest)->text(), dms("153", "00", "00"));
    }

    // The entry is one more than the sub-grid's index, because entry 0 is the empty one: entry 3
    // is the sub-grid at index 2.
    void adoptSubGrid_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("stored"); // north, south, east, west
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<double>>("degrees");
        QTest::newRow("TOP01, top level")
            << 1 << QStringList{"-30.0000", "-36.0000", "156.0000", "150.0000"}
            << QStringList{dms("-30", "00", "00"), dms("-36", "00", "00"), dms("156", "00", "00"),
                           dms("150", "00", "00")}
            << QList<double>{-30, -36, -156, -150};
        // The stored text is packed while the value is in decimal degrees: "-32.3000" is 32
        // degrees 30 minutes south, hence -32.5. Longitudes also change sign, so "153.3000" gives
        // -153.5.
        QTest::newRow("FINE01, half degrees")
            << 3 << QStringList{"-32.3000", "-33.3000", "153.3000", "152.3000"}
            << QStringList{dms("-32", "30", "00"), dms("-33", "30", "00"), dms("153", "30", "00"),
                           dms("152", "30", "00")}
            << QList<double>{-32.5, -33.5, -153.5, -152.5};
    }
    void adoptSubGrid() {
        QFETCH(int, entry);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(QList<double>, degrees);
        CMainDlg& d = *m_ui->dialog;
        QCOMPARE(d.Combo(kIdAdoptLimits)->count(), 5); // an empty entry, then the four sub-grids
        m_ui->adopt(entry);
        QCOMPARE(
            QStringList({QString::fromStdString(d.Model().m_strNorthLimit), QString::fromStdString(d.Model().m_strSouthLimit), QString::fromStdString(d.Model().m_strEastLimit), QString::fromStdString(d.Model().m_strWestLimit)}),
            stored);
        QCOMPARE(QStringList({d.Edit(kIdNewNorth)->text(), d.Edit(kIdNewSouth)->text(),
                              d.Edit(kIdNewEast)->text(), d.Edit(kIdNewWest)->text()}),
                 shown);
        // Whole and half degrees are exact in a double, so no rounding can upset this comparison.
        QCOMPARE(QList<double>({d.Model().m_dNorthLimit, d.Model().m_dSouthLimit, d.Model().m_dEastLimit, d.Model().m_dWestLimit}),
                 degrees);
        QCOMPARE(d.Model().m_bNSEWLimits, 1);
        QCOMPARE(d.Combo(kIdAdoptLimits)->currentIndex(), entry);

        // The empty entry empties the edits only: entering one shows its former stored text.
        m_ui->adopt(0);
        for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest})
            QVERIFY(d.Edit(id)->text().isEmpty());
        // Text and number both outlive the emptied edits, so a blank edit does not mean that no
        // limit is set.
        QCOMPARE(QString::fromStdString(d.Model().m_strNorthLimit), stored[0]);
        QCOMPARE(d.Model().m_dWestLimit, degrees[3]);
        m_ui->enter(kIdNewSouth);
        QCOMPARE(d.Edit(kIdNewSouth)->text(), stored[1]);
    }

    void modesSwapTheControlSetsAndKeepTheirTexts() {
        CMainDlg& d = *m_ui->dialog;
        const int limitsSet[] = {kIdNewNorthLabel, kIdNewEastLabel, kIdNewSouthLabel,
                                 kIdNewWestLabel,  kIdNewNorth,     kIdNewEast,
                                 kIdNewSouth,      kIdNewWest,      kIdAdoptLimitsLabel,
                                 kIdAdoptLimits};
        const int locationSet[] = {kIdLocationLatLabel, kIdLocationLongLabel, kIdRadiusLabel,
                                   kIdLocationLat,      kIdLocationLong,      kIdRadius};
        // Typed before the first switch, so the last checks can tell whether a hidden edit keeps
        // its text.
        m_ui->type(kIdNewNorth, "31");

        m_ui->chooseLocationMode();
        QCOMPARE(d.Model().m_bNSEWLimits, 0);
        // The control's id goes into the failure message, since the loop alone would not tell
        // which one was wrong.
        for (int id : limitsSet)
            QVERIFY2(!d.Control(id)->isVisible(), qPrintable(QString::number(id)));
        for (int id : locationSet)
            QVERIFY2(d.Control(id)->isVisible(), qPrintable(QString::number(id)));
        m_ui->type(kIdLocationLat, "27.3");
        m_ui->type(kIdRadius, "10000");

        m_ui->chooseLimitsMode();
        QCOMPARE(d.Model().m_bNSEWLimits, 1);
        for (int id : limitsSet)
            QVERIFY(d.Control(id)->isVisible());
        for (int id : locationSet)
            QVERIFY(!d.Control(id)->isVisible());
        QCOMPARE(d.Edit(kIdNewNorth)->text(), dms("31", "00", "00"));
        QCOMPARE(d.Edit(kIdLocationLat)->text(), dms("27", "30", "00"));
        // The radius is a plain number: it gets no degree marks, unlike the two angles above.
        QCOMPARE(d.Edit(kIdRadius)->text(), QStringLiteral("10000"));
    }
};

QTEST_MAIN(DlgLimitsTest)
#include "DlgLimitsTest.moc"
