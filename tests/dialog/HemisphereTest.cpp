// Grids outside the south and east on the real dialog: a northern grid and one across
// Greenwich, cut by typed letters, by typed signs (north and east positive), by adoption and
// around a location; the displays carry their hemisphere and the log lines their sign.
#include "DialogDriver.h"

#include "DmsText.h"
#include "GridEngine.h"

#include <cmath>

namespace {
// Takes the dialog from Browse to Extract on grids written on the spot, then reads the cut back
// through the library and compares it with the shown texts, the model and the log. A fresh dialog
// driver is made before each test and dropped after it, and open() must load a placed grid before
// limits are typed on it. Two sign rules meet here: Placed and the grid file count west as
// positive, while the expected cuts and the log count east as positive, so longitudes are negated
// between them. Lists of limits run north, south, east, west.
const QString kDeg = QStringLiteral("\u00B0");

QString dms(const QString& d, const QString& m, const QString& s, const QString& letter) {
    return d + kDeg + " " + m + "' " + s + "\" " + letter;
}

// West counts as positive, so the eastern edge is the smaller number: kNorthern runs from -8 (8E)
// to -5 (5E). Each span must be a whole multiple of interval.
struct Placed {
    double south, north, eastLong, westLong, interval; // degrees, positive north / west
};
// 47N..49N, 5E..8E every 0.5 degree; 44N..46N, 2W..3E every 0.5 degree.
constexpr Placed kNorthern = {47, 49, -8, -5, 0.5};
constexpr Placed kGreenwich = {44, 46, -3, 2, 0.5};

// A one-sub-grid binary grid written through the engine's writers; node shifts count up.
bool writePlaced(const QString& path, const Placed& p) {
    GridFileInfo info{};
    SubGridInfo g{};
    // Names are padded with blanks to the fixed field width, because memcpy takes kNameSize
    // characters whatever the length of the text.
    std::memcpy(info.GS_TYPE, "SECONDS ", kNameSize);
    std::memcpy(info.VERSION, "NTv2.0  ", kNameSize);
    std::memcpy(info.SYSTEM_F, "ETRS89  ", kNameSize);
    std::memcpy(info.SYSTEM_T, "LOCAL   ", kNameSize);
    info.MAJOR_F = info.MAJOR_T = 6378137.0;
    info.MINOR_F = info.MINOR_T = 6356752.314;
    info.NUM_OREC = info.NUM_SREC = 11;
    info.NUM_FILE = 1;
    std::memcpy(g.SUB_NAME, "PLACED  ", kNameSize);
    std::memcpy(g.PARENT, kTopLevelParent, kNameSize);
    std::memcpy(g.CREATED, "20261221", kNameSize);
    std::memcpy(g.UPDATED, "20261221", kNameSize);
    g.S_LAT = p.south * 3600;
    g.N_LAT = p.north * 3600;
    g.E_LONG = p.eastLong * 3600;
    g.W_LONG = p.westLong * 3600;
    g.LAT_INC = g.LONG_INC = p.interval * 3600;
    // Both edges carry nodes, hence the + 1, and rounding guards against a quotient just below a
    // whole number. kNorthern has 2 / 0.5 + 1 = 5 rows and 3 / 0.5 + 1 = 7 columns, 35 nodes.
    const long rows = std::lround((p.north - p.south) / p.interval) + 1;
    const long columns = std::lround((p.westLong - p.eastLong) / p.interval) + 1;
    g.GS_COUNT = static_cast<std::int32_t>(rows * columns);
    info.pSubGrids = &g;
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (out == nullptr)
        return false;
    // The parts go out in file order, and the first failure stops the rest through ok. The number
    // of shifts written has to equal the GS_COUNT in the header.
    bool ok = CGridEngine::WriteBinaryOverview(out, &info) &&
              CGridEngine::WriteBinarySubGridHeader(out, &info, 0);
    for (std::int32_t k = 0; ok && k < g.GS_COUNT; ++k)
        ok = CGridEngine::WriteBinaryShift(out, 0.001f * k, -0.002f * k, 0.01f, 0.02f);
    ok = ok && CGridEngine::WriteBinaryEnd(out);
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, as buffered bytes may fail to reach the disk only at this point.
    return std::fclose(out) == 0 && ok;
}

// Both longitudes are positive east, the western edge first: 5 and 8 for the whole of kNorthern.
// The widths, the d after each number and the CR LF ends must match the log byte for byte, as the
// tests search it for the whole block.
QByteArray logLines(double north, double south, double westEast, double eastEast) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "    N_LAT: %15.6fd\r\n    S_LAT: %15.6fd\r\n    W_LONG:%15.6fd\r\n"
                  "    E_LONG:%15.6fd\r\n",
                  north, south, westEast, eastEast);
    return text;
}
} // namespace

Q_DECLARE_METATYPE(Placed)

class HemisphereTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;
    QString m_grid;

    // Opens a placed grid as the user's Browse would.
    void open(const Placed& placed) {
        m_grid = m_ui->path("placed.gsb");
        QVERIFY(writePlaced(m_grid, placed));
        m_ui->services.fileAnswers << m_grid;
        m_ui->dialog->OnBrowse();
        QCOMPARE(QString::fromStdString(m_ui->dialog->Model().m_strParentFile), m_grid);
        // The flag decides how an angle without a letter is read, so the tests that type signs
        // depend on it being false. A grid wholly south and east cannot be opened through this
        // helper.
        QVERIFY(!m_ui->dialog->Model().m_bSouthEastGrid);
    }

    // Runs Extract into new.gsb; true when the outcome box says it worked.
    bool extractTo(const QString& name) {
        m_ui->type(kIdNewFile, m_ui->path(name));
        m_ui->services.boxes.clear();
        m_ui->extract();
        return m_ui->services.boxes.size() == 1 &&
               m_ui->services.boxes[0].text.startsWith(message(kSuccess));
    }

    static QString message(int code) { return QString::fromUtf8(resultMessage(code)); }

    // The new grid's one sub-grid as the library reads it, in degrees positive north/east.
    void expectCut(const QString& name, double north, double south, double eastEast,
                   double westEast) {
        GridFileInfo cut{};
        int code = -1;
        const QByteArray path = QFile::encodeName(m_ui->path(name));
        ReadGridFileHeader(path.constData(), "gsb", &cut, &code);
        QCOMPARE(code, 0);
        QCOMPARE(cut.NUM_FILE, 1);
        QCOMPARE(cut.pSubGrids[0].N_LAT, north * 3600);
        QCOMPARE(cut.pSubGrids[0].S_LAT, south * 3600);
        // The file counts west as positive, so degrees positive east change sign: 7E is stored as
        // -25200, and 1W, passed as -1, as 3600.
        QCOMPARE(cut.pSubGrids[0].E_LONG, -eastEast * 3600);
        QCOMPARE(cut.pSubGrids[0].W_LONG, -westEast * 3600);
        FreeGridFileHeader(&cut);
    }

private slots:
    void init() {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, "");
        // An edit reports hasFocus only in an active window, so the focus checks further down
        // depend on this.
        QVERIFY(m_ui->active());
    }
    void cleanup() { m_ui.reset(); }

    void propertiesShowTheHemisphere() {
        open(kGreenwich);
        CMainDlg& d = *m_ui->dialog;
        QCOMPARE(d.Edit(kIdNorthLat)->text(), dms("46", "00", "00", "N"));
        QCOMPARE(d.Edit(kIdSouthLat)->text(), dms("44", "00", "00", "N"));
        QCOMPARE(d.Edit(kIdEastLong)->text(), dms("3", "00", "00", "E"));
        QCOMPARE(d.Edit(kIdWestLong)->text(), dms("2", "00", "00", "W"));
        QCOMPARE(d.Edit(kIdLatInc)->text(), QString("0" + kDeg + " 30' 00\""));
    }

    void typedLimits_data() {
        QTest::addColumn<Placed>("grid");
        QTest::addColumn<QStringList>("typed"); // N S E W
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<double>>("cut"); // N S E W, degrees north / east positive
        // Typed angles are packed: 48.3 is 48 degrees 30 minutes and is cut at 48.5. The letter
        // may be in lower case.
        QTest::newRow("northern by letters")
            << kNorthern << QStringList{"48.3N", "47.3n", "7E", "5.3E"}
            << QStringList{dms("48", "30", "00", "N"), dms("47", "30", "00", "N"),
                           dms("7", "00", "00", "E"), dms("5", "30", "00", "E")}
            << QList<double>{48.5, 47.5, 7.0, 5.5};
        QTest::newRow("northern by signs")
            << kNorthern << QStringList{"48.3", "47.3", "7", "5.3"}
            << QStringList{dms("48", "30", "00", "N"), dms("47", "30", "00", "N"),
                           dms("7", "00", "00", "E"), dms("5", "30", "00", "E")}
            << QList<double>{48.5, 47.5, 7.0, 5.5};
        QTest::newRow("across Greenwich by letters")
            << kGreenwich << QStringList{"45.3N", "44.3N", "1.3E", "1W"}
            << QStringList{dms("45", "30", "00", "N"), dms("44", "30", "00", "N"),
                           dms("1", "30", "00", "E"), dms("1", "00", "00", "W")}
            << QList<double>{45.5, 44.5, 1.5, -1.0};
        // The edits show the angles as typed, but the cut moves each edge outward to the next
        // half-degree node: 45 degrees 20 minutes goes north to 45.5, 44 degrees 40 minutes south
        // to 44.5, 1 degree 20 minutes east to 1.5, and 50 minutes west to 1W.
        QTest::newRow("across Greenwich by signs, snapped outward")
            << kGreenwich << QStringList{"45.2", "44.4", "1.2", "-0.5"}
            << QStringList{dms("45", "20", "00", "N"), dms("44", "40", "00", "N"),
                           dms("1", "20", "00", "E"), dms("0", "50", "00", "W")}
            << QList<double>{45.5, 44.5, 1.5, -1.0};
    }

    void typedLimits() {
        QFETCH(Placed, grid);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QList<double>, cut);
        open(grid);
        m_ui->typeLimits(typed[0], typed[1], typed[2], typed[3]);
        CMainDlg& d = *m_ui->dialog;
        QCOMPARE(d.Edit(kIdNewNorth)->text(), shown[0]);
        QCOMPARE(d.Edit(kIdNewSouth)->text(), shown[1]);
        QCOMPARE(d.Edit(kIdNewEast)->text(), shown[2]);
        QCOMPARE(d.Edit(kIdNewWest)->text(), shown[3]);
        // Entering an edit shows the text as typed, letter and all.
        m_ui->enter(kIdNewWest);
        QCOMPARE(d.Edit(kIdNewWest)->text(), typed[3]);
        m_ui->leave();

        QVERIFY(extractTo("new.gsb"));
        QCOMPARE(d.Model().m_eLimitSigns, LimitSigns::Signed);
        expectCut("new.gsb", cut[0], cut[1], cut[2], cut[3]);
        QVERIFY2(m_ui->logText().contains(logLines(cut[0], cut[1], cut[3], cut[2])),
                 m_ui->logText().constData());
    }

    void adoptedLimitsKeepTheirHemisphere_data() {
        QTest::addColumn<Placed>("grid");
        QTest::addColumn<QStringList>("stored"); // N S E W
        // Adoption takes over the limits of the whole grid as packed text with four decimals, and
        // a letter replaces the sign: an eastLong of -8 becomes 8.0000E.
        QTest::newRow("northern") << kNorthern
                                  << QStringList{"49.0000N", "47.0000N", "8.0000E", "5.0000E"};
        QTest::newRow("across Greenwich")
            << kGreenwich << QStringList{"46.0000N", "44.0000N", "3.0000E", "2.0000W"};
    }

    void adoptedLimitsKeepTheirHemisphere() {
        QFETCH(Placed, grid);
        QFETCH(QStringList, stored);
        open(grid);
        CMainDlg& d = *m_ui->dialog;
        m_ui->adopt(1);
        QCOMPARE(QString::fromStdString(d.Model().m_strNorthLimit), stored[0]);
        QCOMPARE(QString::fromStdString(d.Model().m_strSouthLimit), stored[1]);
        QCOMPARE(QString::fromStdString(d.Model().m_strEastLimit), stored[2]);
        QCOMPARE(QString::fromStdString(d.Model().m_strWestLimit), stored[3]);
        QCOMPARE(d.Edit(kIdNewWest)->text(),
                 HemisphereDmsText(stored[3], AngleAxis::Longitude));
        // The number keeps the file's sign, west positive, while the text carries the letter: -5
        // for 5E and 2 for 2W.
        QCOMPARE(d.Model().m_dWestLimit, grid.westLong);
        QVERIFY(extractTo("adopted.gsb"));
        expectCut("adopted.gsb", grid.north, grid.south, -grid.eastLong, -grid.westLong);
        QVERIFY2(m_ui->logText().contains(
                     logLines(grid.north, grid.south, -grid.westLong, -grid.eastLong)),
                 m_ui->logText().constData());
    }

    void locationAroundANorthernPlace() {
        open(kNorthern);
        m_ui->chooseLocationMode();
        m_ui->type(kIdLocationLat, "48N");
        m_ui->type(kIdLocationLong, "6.3E");
        // The radius is in metres. It reaches from about 47.82 to 48.18 in latitude and from 6.23
        // to 6.77 in longitude, since 6.3E is 6 degrees 30 minutes; the nodes outside that are the
        // limits expected below.
        m_ui->type(kIdRadius, "20000");
        QCOMPARE(m_ui->edit(kIdLocationLat)->text(), dms("48", "00", "00", "N"));
        QVERIFY(extractTo("around.gsb"));
        // 20 km is 0.18 degree of latitude and 0.27 of longitude at 48N: snapped outward
        // onto the half-degree nodes around 48N 6.5E.
        expectCut("around.gsb", 48.5, 47.5, 7.0, 6.0);
    }

    void misplacedLetterIsRefusedNamingItsEdit() {
        open(kNorthern);
        // The third text is the eastern limit, where N cannot stand; the other three are valid, so
        // the refusal must point at this edit.
        m_ui->typeLimits("48.3N", "47.3N", "7N", "5.3E");
        m_ui->type(kIdNewFile, m_ui->path("refused.gsb"));
        m_ui->services.boxes.clear();
        m_ui->extract();
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Grid Limit Error"));
        QVERIFY(m_ui->services.boxes[0].text.contains("east (E) or west (W)"));
        QVERIFY(m_ui->edit(kIdNewEast)->hasFocus());
        QVERIFY(!QFile::exists(m_ui->path("refused.gsb")));
    }

    // Limits out of order on a grid not wholly south and east: the code's text, then how
    // texts without a letter were read (here 44.3 is north, -1 is west), and the focus on
    // the edit at fault.
    void orderRefusalSaysHowTextsWereRead_data() {
        QTest::addColumn<QStringList>("typed"); // N S E W
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("focus");
        QTest::newRow("north south of south") << QStringList{"44.3", "45.3", "2", "-1"} << 13
                                              << int(kIdNewNorth);
        // By sign, -1 is 1W and 2 is 2E, so the eastern limit lies west of the western one. The
        // focus goes to the west edit here, but to the north edit in the row above.
        QTest::newRow("east west of west") << QStringList{"45.3", "44.3", "-1", "2"} << 14
                                           << int(kIdNewWest);
    }
    void orderRefusalSaysHowTextsWereRead() {
        QFETCH(QStringList, typed);
        QFETCH(int, code);
        QFETCH(int, focus);
        open(kGreenwich);
        m_ui->typeLimits(typed[0], typed[1], typed[2], typed[3]);
        m_ui->type(kIdNewFile, m_ui->path("refused.gsb"));
        m_ui->services.boxes.clear();
        m_ui->extract();
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Grid Limit Error"));
        const QString text = m_ui->services.boxes[0].text;
        QVERIFY2(text.startsWith(message(code)), qPrintable(text));
        // Compares all that follows the code's own text, so the hint must come directly after it
        // and nothing may be added behind it.
        QCOMPARE(text.mid(message(code).size()),
                 QStringLiteral("On this grid an angle without a hemisphere letter is read by "
                                "its sign, north and east positive (-1 is 1\u00B0 S or 1\u00B0 "
                                "W); a letter after it (N, S, E or W) names its hemisphere.\n"));
        QVERIFY(m_ui->edit(focus)->hasFocus());
        QVERIFY(!QFile::exists(m_ui->path("refused.gsb")));
    }

    // A big-endian copy opens as the original and cuts to the very same bytes.
    void bigEndianGridCutsAsTheOriginal() {
        const QString little = m_ui->path("little.gsb"), big = m_ui->path("big.gsb");
        QCOMPARE(writeFixtureGrid(little.toStdString(), FixtureKind::Nested), 0);
        QFile in(little);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        // The length is passed because grid data contains zero bytes; without it the string would
        // end at the first one.
        const std::string swapped =
            bigEndianCopyOf(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
        QFile out(big);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(swapped.data(), static_cast<qint64>(swapped.size())),
                 static_cast<qint64>(swapped.size()));
        out.close();
        QByteArray cuts[2];
        for (int k = 0; k < 2; ++k) {
            m_ui->services.fileAnswers << (k == 0 ? little : big);
            m_ui->dialog->OnBrowse();
            QCOMPARE(m_ui->dialog->Model().m_pParentGrid->byteOrder,
                     k == 0 ? ByteOrder::Little : ByteOrder::Big);
            QCOMPARE(m_ui->edit(kIdFileType)->text(),
                     k == 0 ? QStringLiteral("Binary, little-endian")
                            : QStringLiteral("Binary, big-endian"));
            QCOMPARE(m_ui->edit(kIdNorthLat)->text(), QString("-30" + kDeg + " 00' 00\""));
            // This grid lies wholly south and east, so unsigned latitudes are read as south: 28.1
            // is 28 degrees 10 minutes south and lies north of 33.2.
            m_ui->typeLimits("28.1", "33.2", "153.1", "151.2");
            const QString name = QString("cut%1.gsb").arg(k);
            QVERIFY(extractTo(name));
            QFile cut(m_ui->path(name));
            QVERIFY(cut.open(QIODevice::ReadOnly));
            cuts[k] = cut.readAll();
        }
        // Two empty reads would also compare equal, so the size check makes sure that real cuts
        // are compared.
        QVERIFY(cuts[0].size() > 1000);
        QCOMPARE(cuts[1], cuts[0]);
    }

    // Back on a southern-eastern grid the texts show as they always did.
    void southEastGridShowsAsBefore() {
        open(kNorthern);
        m_ui->type(kIdNewNorth, "-27.3");
        QCOMPARE(m_ui->edit(kIdNewNorth)->text(), dms("27", "30", "00", "S"));
        const QString nested = m_ui->path("nested.gsb");
        QCOMPARE(writeFixtureGrid(nested.toStdString(), FixtureKind::Nested), 0);
        m_ui->services.fileAnswers << nested;
        m_ui->dialog->OnBrowse();
        QVERIFY(m_ui->dialog->Model().m_bSouthEastGrid);
        // The limit typed before Browse survives the change of grid, but it is shown again by the
        // new grid's rule: the same -27.3 loses its letter and gets back its sign.
        QCOMPARE(m_ui->edit(kIdNewNorth)->text(), QString("-27" + kDeg + " 30' 00\""));
        QCOMPARE(m_ui->edit(kIdNorthLat)->text(), QString("-30" + kDeg + " 00' 00\""));
        m_ui->type(kIdNewSouth, "28");
        m_ui->type(kIdNewEast, "153");
        m_ui->type(kIdNewWest, "152");
        m_ui->type(kIdNewNorth, "27.3");
        QVERIFY(extractTo("nested_cut.gsb"));
        // The limits typed last have no sign, yet the cut succeeds, because on this grid plain
        // numbers mean south and east.
        QCOMPARE(m_ui->dialog->Model().m_eLimitSigns, LimitSigns::SouthEast);
    }
};

QTEST_MAIN(HemisphereTest)
#include "HemisphereTest.moc"
