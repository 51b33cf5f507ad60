// The preview's map driven with the pointer on the real widgets: a rectangle dragged on it
// gives the very file that typing the limits it shows gives (and tessel-cli), the status line
// over a node gives what `tessel-cli shift` gives there, a click selects a sub-grid and a
// double-click adopts it, the wheel zooms about the pointer.
#include "CliRunner.h"
#include "DialogDriver.h"

#include "PreviewWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The value after a label of `tessel-cli shift`'s text: "Latitude shift:     0.123456" ...".
QString cliValue(const std::string& out, const char* label) {
    const QString text = QString::fromStdString(out);
    const qsizetype at = text.indexOf(QString::fromUtf8(label));
    if (at < 0)
        return QString();
    const qsizetype from = at + static_cast<qsizetype>(std::strlen(label));
    const QString rest = text.mid(from).trimmed();
    return rest.left(rest.indexOf(QLatin1Char('"')));
}

} // namespace

class MapTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;
    CMainDlg& dlg() { return *m_ui->dialog; }
    CPreviewWindow& preview() {
        CPreviewWindow& window = *dlg().m_pPreview;
        (void)QTest::qWaitFor([&] { return !window.RefreshPending(); });
        return window;
    }
    CMapWidget* map() { return preview().m_wndPicture; }
    const MapView& view() { return preview().m_pMap->View(); }
    QPoint at(double lon, double lat) {
        return QPoint(qRound(view().x(lon)), qRound(view().y(lat)));
    }

    void open(const QString& grid) {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, grid);
        QVERIFY(m_ui->active());
        QTest::mouseClick(dlg().findChild<QPushButton*>(QStringLiteral("previewButton")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&preview()));
        // The map's view has the widget's size once the window's layout is done.
        QTRY_VERIFY(view().width() == map()->width() && view().height() == map()->height());
    }
    // The pointer's events on the map as the window system delivers them to the widget.
    void send(QEvent::Type type, QPoint to, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(to), map()->mapToGlobal(QPointF(to)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(map(), &event);
    }
    void moveTo(QPoint to, Qt::MouseButtons held = Qt::NoButton) {
        send(QEvent::MouseMove, to, Qt::NoButton, held);
    }
    void drag(QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        moveTo((from + to) / 2, Qt::LeftButton);
        moveTo(to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        (void)preview();
    }
    QString extractInto(const QString& name) {
        const QString file = m_ui->path(name);
        m_ui->type(kIdNewFile, file);
        m_ui->extract();
        return file;
    }

private slots:
    void cleanup() { m_ui.reset(); }

    // Drawn, moved and resized: each time the file equals the one the shown limits typed in
    // give, in the dialog and through tessel-cli.
    void dragGivesTheFileTypingGives_data() {
        QTest::addColumn<QString>("output");
        QTest::newRow("binary") << "drawn.gsb";
        QTest::newRow("ascii") << "drawn.asc";
    }
    void dragGivesTheFileTypingGives() {
        QFETCH(QString, output);
        open("nested.gsb");
        drag(at(150.61, -28.9), at(153.2, -33.31)); // across TOP02, TOP01, MID01, FINE01
        QVERIFY(preview().HasPlan());
        QCOMPARE(preview().Plan().result, 0);
        const GeoBox drawn = limitsBox(preview().Plan().typed);
        // The map shows the limits as the engine will snap them: on TOP01's 30' lattice.
        QCOMPARE(drawn.north, -28.5);
        QCOMPARE(drawn.west, 150.5);
        const QString drawnFile = extractInto(output);
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QVERIFY(m_ui->services.boxes.last().text.startsWith(QString::fromUtf8(resultMessage(0))));
        const QByteArray bytes = fileBytes(drawnFile);
        QVERIFY(!bytes.isEmpty());

        // What a user reads in the four edits, typed back in.
        const CDialogModel& model = dlg().Model();
        const QStringList shown = {QString::fromStdString(model.m_strNorthLimit),
                                   QString::fromStdString(model.m_strSouthLimit),
                                   QString::fromStdString(model.m_strEastLimit),
                                   QString::fromStdString(model.m_strWestLimit)};
        m_ui->adopt(0); // the edits emptied, as before typing
        m_ui->typeLimits(shown[0], shown[1], shown[2], shown[3]);
        const QString typedFile = extractInto("typed" + output.mid(output.indexOf('.')));
        QCOMPARE(fileBytes(typedFile), bytes);
        const QString cliFile = m_ui->path("cli" + output.mid(output.indexOf('.')));
        const CliRun cli = runCli({"extract", m_ui->path("nested.gsb").toStdString(),
                                   cliFile.toStdString(), "--limits", shown[0].toStdString(),
                                   shown[1].toStdString(), shown[2].toStdString(),
                                   shown[3].toStdString(), "-q"});
        QCOMPARE(cli.status, 0);
        QCOMPARE(fileBytes(cliFile), bytes);

        // Moved by its inside, then its west edge pulled east: the plan follows each time.
        const GeoBox before = limitsBox(preview().Plan().typed);
        const QPoint middle = at((before.west + before.east) / 2, (before.south + before.north) / 2);
        drag(middle, middle + (at(151.0, -33) - at(150.5, -33)));
        QCOMPARE(limitsBox(preview().Plan().typed).west, before.west + 0.5);
        drag(at(before.west + 0.5, (before.south + before.north) / 2), at(152.2, -31));
        const GeoBox resized = limitsBox(preview().Plan().typed);
        QCOMPARE(resized.west, 152.0);
        QCOMPARE(resized.north, before.north);
        const QString movedFile = extractInto("moved" + output.mid(output.indexOf('.')));
        m_ui->adopt(0);
        m_ui->typeLimits(QString::fromStdString(model.m_strNorthLimit),
                         QString::fromStdString(model.m_strSouthLimit),
                         QString::fromStdString(model.m_strEastLimit),
                         QString::fromStdString(model.m_strWestLimit));
        QCOMPARE(fileBytes(extractInto("retyped" + output.mid(output.indexOf('.')))),
                 fileBytes(movedFile));
    }

    // Over a node, and between nodes: the shifts and accuracies `tessel-cli shift` gives there.
    void hoverShowsWhatShiftGives_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("subGrid");
        QTest::newRow("FINE01 node") << -(32.0 + 55.0 / 60) << 152.0 + 40.0 / 60 << "FINE01";
        QTest::newRow("TOP01 node") << -35.5 << 150.5 << "TOP01";
        QTest::newRow("TOP02, between nodes") << -28.3 << 155.1 << "TOP02";
    }
    void hoverShowsWhatShiftGives() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, subGrid);
        open("nested.gsb");
        preview().m_pMap->CentreOn(latitude, longitude);
        map()->Follow();
        const QPoint centre(static_cast<int>(view().centreX()), static_cast<int>(view().centreY()));
        moveTo(centre);
        const QString status = preview().StatusText();
        QVERIFY2(status.contains(QStringLiteral("  ") + subGrid + QStringLiteral("  ")),
                 qPrintable(status));
        char lat[32], lon[32];
        std::snprintf(lat, sizeof lat, "%.12f", latitude);
        std::snprintf(lon, sizeof lon, "%.12f", longitude);
        const CliRun cli = runCli({"shift", m_ui->path("nested.gsb").toStdString(), lat, lon});
        QCOMPARE(cli.status, 0);
        for (const char* label : {"Latitude shift:", "Longitude shift:", "Latitude accuracy:",
                                  "Longitude accuracy:"}) {
            const QString value = cliValue(cli.out, label);
            QVERIFY2(!value.isEmpty(), label);
            QVERIFY2(status.contains(value + QLatin1Char('"')),
                     qPrintable(QStringLiteral("%1 %2 not in %3").arg(label, value, status)));
        }
        // In the CLI's letters, the position and its decimal degrees.
        QVERIFY2(status.contains(QString::fromUtf8(mapAngleLabel(latitude, false))), qPrintable(status));
        QVERIFY2(status.contains(QString::number(latitude, 'f', 7)), qPrintable(status));
    }

    // However narrow the window, the status says all it says: broken between its parts to
    // the label's width and within its height, in a font no smaller than the dialog's angle
    // displays take; its height follows the width alone, so the map never moves under the
    // pointer as the text changes.
    void statusFitsTheWindow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("overTheGrid");
        for (int width : {1000, 560, 360}) {
            QTest::addRow("%d px, over a node", width) << width << true;
            QTest::addRow("%d px, the hint", width) << width << false;
        }
    }
    void statusFitsTheWindow() {
        QFETCH(int, width);
        QFETCH(bool, overTheGrid);
        open("nested.gsb");
        preview().resize(width, preview().height());
        QTRY_COMPARE(preview().width(), width);
        QTRY_VERIFY(view().width() == map()->width());
        QLabel* label = preview().m_stStatus;
        const int height = label->height();
        if (overTheGrid) {
            preview().m_pMap->CentreOn(-(32.0 + 55.0 / 60), 152.0 + 40.0 / 60);
            map()->Follow();
            moveTo(QPoint(static_cast<int>(view().centreX()), static_cast<int>(view().centreY())));
            QVERIFY(preview().StatusText().contains(QStringLiteral("Latitude shift")));
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(map(), &leave);
            QVERIFY(preview().StatusText().startsWith(QStringLiteral("Drag: new limits")));
        }
        QCOMPARE(label->height(), height);
        const QStringList shown = preview().StatusShown().split(QLatin1Char('\n'));
        const QFontMetrics metrics(label->font());
        for (const QString& line : shown)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(line));
        QVERIFY(shown.size() * metrics.lineSpacing() <= label->contentsRect().height());
        QVERIFY(label->font().pointSizeF() >= preview().font().pointSizeF() * 0.7);
        QCOMPARE(shown.join(QLatin1Char(' ')).simplified(),
                 preview().StatusText().replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified());
        QVERIFY(label->toolTip().isEmpty());
    }

    void clickSelectsDoubleClickAdoptsWheelZooms() {
        open("nested.gsb");
        const QPoint mid = at(152.2, -33.8); // MID01, outside FINE01
        QTest::mouseClick(map(), Qt::LeftButton, Qt::NoModifier, mid);
        QCOMPARE(dlg().Combo(kIdSubGrid)->currentIndex(), 1);
        QCOMPARE(preview().Scene().highlighted, 1);
        QTest::mouseDClick(map(), Qt::LeftButton, Qt::NoModifier, mid);
        QCOMPARE(dlg().Combo(kIdAdoptLimits)->currentIndex(), 2);
        QCOMPARE(dlg().Edit(kIdNewNorth)->text(), QString::fromUtf8("-32\u00b0 00' 00\""));
        QVERIFY(preview().HasPlan());

        // The wheel zooms about the pointer; "Fit grid" shows the whole grid again.
        const double lon = view().longitudeAt(mid.x()), lat = view().latitudeAt(mid.y());
        const double before = view().pixelsPerDegreeY();
        QWheelEvent wheel(QPointF(mid), map()->mapToGlobal(QPointF(mid)), QPoint(), QPoint(0, 240),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map(), &wheel);
        QVERIFY(view().pixelsPerDegreeY() > before * 1.5);
        QVERIFY(qAbs(view().x(lon) - mid.x()) < 1e-6);
        QVERIFY(qAbs(view().y(lat) - mid.y()) < 1e-6);
        preview().m_btnFitGrid->click();
        QCOMPARE(view().pixelsPerDegreeY(), before);
        QTest::keyClick(map(), Qt::Key_Plus);
        QVERIFY(view().pixelsPerDegreeY() > before);
        preview().m_btnFitLimits->click(); // MID01's limits fill the view
        QVERIFY(view().visible().north < -31.5);
    }

    // Off by default; each mode draws the grid's values under the sub-grids.
    void shadingLayer() {
        open("nested.gsb");
        QCOMPARE(preview().m_cbShading->currentIndex(), 0);
        QVERIFY(!map()->m_fnUnderlay);
        for (int entry = 1; entry < preview().m_cbShading->count(); ++entry) {
            preview().m_cbShading->setCurrentIndex(entry);
            QVERIFY(map()->m_fnUnderlay);
            QImage picture(map()->size(), QImage::Format_ARGB32);
            map()->render(&picture);
            // Not the white and pale blue of the plain map: the scale's colours.
            const QPoint inside = at(152.93, -33.07); // off the graticule's lines
            const QColor c = picture.pixelColor(inside);
            QVERIFY2(c.saturation() > 60, qPrintable(c.name()));
        }
        preview().m_cbShading->setCurrentIndex(0);
        QVERIFY(!map()->m_fnUnderlay);
    }
};

QTEST_MAIN(MapTest)
#include "MapTest.moc"
