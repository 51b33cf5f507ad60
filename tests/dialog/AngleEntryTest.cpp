// The limits a user types are the limits extracted: each row drives the real dialog as a
// person does (a mouse click into an edit, the Return key, Tab, the focus moving while a real
// box takes it) and reads the limits of the first sub-grid the engine wrote in the log.
#include "DialogDriver.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

namespace {
// The limits N_LAT, S_LAT, E_LONG, W_LONG the log lists for the first sub-grid of the last
// extraction, as printed (latitudes positive north, longitudes unsigned).
QList<double> loggedLimits(const QByteArray& log) {
    const QString text = QString::fromUtf8(log);
    const qsizetype last = text.lastIndexOf("Beginning new Extraction.");
    if (last < 0)
        return {};
    QList<double> limits;
    for (const char* key : {"N_LAT", "S_LAT", "E_LONG", "W_LONG"}) {
        QRegularExpression line(QStringLiteral("%1: *(-?[0-9.]+)d").arg(key));
        QRegularExpressionMatch match = line.match(text, last);
        if (!match.hasMatch())
            return {};
        limits.append(match.captured(1).toDouble());
    }
    return limits;
}

// A real modal box over the dialog for the caption given, closed as soon as it has become
// the active window: the dialog loses the focus to it as it does to a box a person answers.
void openRealBox(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, "WARNING", "a real box", QMessageBox::Ok, parent);
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &box, [&] {
        if (QApplication::activeWindow() == &box)
            box.accept();
    });
    closer.start(0);
    box.exec();
}
} // namespace

class AngleEntryTest : public CNestedGridSuite {
    Q_OBJECT

    CMainDlg& dlg() { return *m_ui->dialog; }
    QLineEdit* edit(int id) { return dlg().Edit(id); }
    void press(int id, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(edit(id), key, modifiers);
    }

private slots:
    void extractedLimitsAreTheTypedOnes_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QList<double>>("logged"); // N_LAT, S_LAT, E_LONG, W_LONG
        QTest::newRow("a mouse click selects the whole text")
            << "click" << QList<double>{-31, -35, 155, 151};
        QTest::newRow("Return uses the text the focused edit shows")
            << "returnKey" << QList<double>{-31, -35, 155, 151};
        QTest::newRow("Return with nothing stored yet")
            << "returnFirst" << QList<double>{-31, -35, 155, 151};
        QTest::newRow("a box opened as the focus moves in stores no display text")
            << "warningBox" << QList<double>{-31.5, -35, 155, 151};
        QTest::newRow("tabbing through the longitudes after an east-of-west refusal")
            << "tabAfterRefusal" << QList<double>{-31, -35, 155.5, 151.5};
    }
    void extractedLimitsAreTheTypedOnes() {
        QFETCH(QString, scenario);
        QFETCH(QList<double>, logged);
        CMainDlg& d = dlg();
        d.Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));

        if (scenario == "click") {
            m_ui->typeLimits("27.3", "35", "155", "151");
            QTest::mouseClick(edit(kIdNewNorth), Qt::LeftButton, {}, QPoint(4, 4));
            QCOMPARE(edit(kIdNewNorth)->selectedText(), QStringLiteral("27.3"));
            QTest::keyClicks(edit(kIdNewNorth), "31");
            press(kIdNewNorth, Qt::Key_Tab);
            QTest::mouseClick(d.Button(kIdExtract), Qt::LeftButton);
        } else if (scenario == "returnKey") {
            m_ui->typeLimits("31", "35", "154", "151");
            m_ui->enter(kIdNewEast);
            QTest::keyClicks(edit(kIdNewEast), "155");
            press(kIdNewEast, Qt::Key_Return);
        } else if (scenario == "returnFirst") {
            m_ui->type(kIdNewNorth, "31");
            m_ui->type(kIdNewSouth, "35");
            m_ui->type(kIdNewWest, "151");
            m_ui->enter(kIdNewEast);
            QTest::keyClicks(edit(kIdNewEast), "155");
            press(kIdNewEast, Qt::Key_Return);
        } else if (scenario == "warningBox") {
            m_ui->typeLimits("31.3", "35", "155", "151");
            // A name with an extension the edit warns about, but the writer takes (any case).
            d.Edit(kIdNewFile)->setFocus(Qt::TabFocusReason);
            d.Edit(kIdNewFile)->setText(m_ui->path("new.GSB"));
            m_ui->services.onBox = [&](const QString& caption) {
                if (caption == QLatin1String("WARNING"))
                    openRealBox(&d);
            };
            QTest::mouseClick(edit(kIdNewNorth), Qt::LeftButton);
            d.activateWindow(); // what the window system does when the box has gone
            QVERIFY(QTest::qWaitForWindowActive(&d));
            m_ui->services.onBox = nullptr;
            QCOMPARE(m_ui->services.boxes.size(), 1);
            QCOMPARE(QString::fromStdString(d.Model().m_strNorthLimit), QStringLiteral("31.3"));
            m_ui->leave();
            m_ui->services.boxes.clear();
            QTest::mouseClick(d.Button(kIdExtract), Qt::LeftButton);
        } else if (scenario == "tabAfterRefusal") {
            m_ui->typeLimits("31", "35", "150.3", "151.3"); // east typed west of west
            m_ui->extract();
            QCOMPARE(m_ui->services.boxes.size(), 1);
            QCOMPARE(m_ui->services.boxes[0].text, QString::fromUtf8(resultMessage(14)));
            QCOMPARE(d.focusWidget(), d.Control(kIdNewWest));
            m_ui->services.boxes.clear();
            press(kIdNewWest, Qt::Key_Tab); // through W without typing, into E
            QCOMPARE(d.focusWidget(), d.Control(kIdNewEast));
            press(kIdNewEast, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit(kIdNewEast), "155.3");
            press(kIdNewEast, Qt::Key_Tab);
            QTest::mouseClick(d.Button(kIdExtract), Qt::LeftButton);
        }

        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("NTv2 Tessel"));
        QCOMPARE(loggedLimits(m_ui->logText()), logged);
    }

    // The location mode shows the square its three edits give, as they are typed (the
    // focused edit's text counts, as Extract would take it), and nothing while one is missing
    // or not well formed.
    void locationSquareFollowsTheEdits() {
        CMainDlg& d = dlg();
        QLabel* square = d.findChild<QLabel*>(QStringLiteral("locationSquare"));
        QVERIFY(square != nullptr);
        QVERIFY(!square->isVisible());
        m_ui->chooseLocationMode();
        QVERIFY(square->isVisible());
        m_ui->type(kIdRadius, "10000");
        m_ui->type(kIdLocationLat, "27.3");
        QCOMPARE(square->text(), QString());
        m_ui->enter(kIdLocationLong);
        QTest::keyClicks(edit(kIdLocationLong), "153");
        const QString deg = QStringLiteral("\u00B0");
        // The documented example: 27.3, 153 and 10000 m, in the letters tessel-cli prints.
        QCOMPARE(square->text(), QStringLiteral("New limits:\nN 27%1 24' 37\" S\nS 27%1 35' 23\" S\n"
                                                "E 153%1 06' 05\" E\nW 152%1 53' 55\" E")
                                     .arg(deg));
        edit(kIdRadius)->setText("0");
        QCOMPARE(square->text(), QString());
        edit(kIdRadius)->setText("10000");
        d.Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        press(kIdLocationLong, Qt::Key_Return);
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("NTv2 Tessel"));
        QVERIFY(square->text().contains("153" + deg + " 06' 05\""));
    }
};

QTEST_MAIN(AngleEntryTest)
#include "AngleEntryTest.moc"
