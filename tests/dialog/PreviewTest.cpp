// The preview window on the real dialog: it follows typed, adopted and location limits, the
// mode and the open grid without any run, and its plan is what Extract then writes: the same
// sub-grid headers byte for byte (names, parents, limits, GS_COUNT) and the same file size.
#include "DialogDriver.h"
#include "ScratchStream.h"

#include "GridEngine.h"
#include "PreviewWindow.h"

#include <QPlainTextEdit>

#include <memory>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray streamBytes(const std::function<bool(std::FILE*)>& write) {
    std::FILE* f = scratchStream();
    if (f == nullptr)
        return {};
    QByteArray bytes = write(f) ? QByteArray() : QByteArray("<write failed>");
    std::rewind(f);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.append(buffer, static_cast<qsizetype>(n));
    std::fclose(f);
    return bytes;
}

// The overview and each sub-grid header as the writer gives them, from the plan alone.
QList<QByteArray> plannedHeaders(const ExtractPlan& plan, bool ascii) {
    std::vector<SubGridInfo> table;
    for (const PlanEntry& e : plan.entries)
        table.push_back(e.subGrid);
    GridFileInfo grid = plan.header;
    grid.pSubGrids = table.data();
    QList<QByteArray> headers;
    headers << streamBytes([&](std::FILE* f) {
        return ascii ? CGridEngine::WriteAsciiOverview(f, &grid)
                     : CGridEngine::WriteBinaryOverview(f, &grid);
    });
    for (int i = 0; i < static_cast<int>(table.size()); ++i)
        headers << streamBytes([&](std::FILE* f) {
            return ascii ? CGridEngine::WriteAsciiSubGridHeader(f, &grid, i)
                         : CGridEngine::WriteBinarySubGridHeader(f, &grid, i);
        });
    return headers;
}

constexpr int kNoAdoption = -1;

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;
    CMainDlg& dlg() { return *m_ui->dialog; }
    // The preview once the model's changes queued so far have reached it (it plans once per
    // run of events).
    CPreviewWindow& preview() {
        CPreviewWindow& window = *dlg().m_pPreview;
        (void)QTest::qWaitFor([&] { return !window.RefreshPending(); });
        return window;
    }
    QPushButton* previewButton() { return dlg().findChild<QPushButton*>(QStringLiteral("previewButton")); }

    void open(const QString& grid) {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, grid);
        QVERIFY(m_ui->active());
        QVERIFY(dlg().m_pPreview != nullptr);
        QTest::mouseClick(previewButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&preview()));
        // Typing goes on in the dialog, as a user's click into it makes it active again.
        dlg().activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &dlg());
    }
    QStringList lines() { return preview().PlanLines(); }

private slots:
    void cleanup() { m_ui.reset(); }

    // On a screen with room, the preview opens beside the dialog, never over it, and within
    // the screen; Escape then closes the preview alone.
    void opensBesideTheDialogAndEscapeClosesItAlone() {
        open("nested.gsb");
        const QRect room = dlg().screen()->availableGeometry();
        QVERIFY(!preview().frameGeometry().intersects(dlg().frameGeometry()));
        QVERIFY(room.contains(preview().frameGeometry()));
        QVERIFY(room.contains(dlg().frameGeometry()));
        QVERIFY(!dlg().PreviewDocked());
        QTest::keyClick(&dlg(), Qt::Key_Escape);
        QTRY_VERIFY(!preview().isVisible());
        QVERIFY(dlg().isVisible());
    }

    void buttonSitsInAFreePlaceWithItsTooltip() {
        open("nested.gsb");
        QPushButton* button = previewButton();
        QCOMPARE(button->text(), QStringLiteral("Pre&view"));
        QVERIFY(!button->toolTip().isEmpty());
        QVERIFY(button->isVisible());
        QVERIFY(dlg().rect().contains(button->geometry()));
        for (const ControlTemplate& row : dialogTemplate()) {
            QWidget* control = row.id == kIdNone ? nullptr : dlg().Control(row.id);
            if (control == nullptr || !control->isVisible() || row.kind == ControlKind::GroupBox)
                continue;
            QVERIFY2(!control->geometry().intersects(button->geometry()), row.text);
        }
        // Inside the Parent Grid group, beside the sub-grid count.
        QVERIFY(dlg().Control(kIdParentGridGroup)->geometry().contains(button->geometry()));
        QVERIFY(!button->autoDefault());
        QCOMPARE(preview().windowTitle(), QStringLiteral("NTv2 Tessel - Preview"));
    }

    void planIsWhatExtractWrites_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("adopt");       // entry of "Adopt Limits from:", or none
        QTest::addColumn<QStringList>("typed"); // N S E W, or latitude longitude radius
        QTest::addColumn<QStringList>("written");
        const QStringList all = {"TOP01", "MID01", "FINE01", "TOP02"};
        QTest::newRow("typed, binary") << "nested.gsb" << "new.gsb" << kNoAdoption
                                       << QStringList{"31", "33.3", "153.3", "151"}
                                       << QStringList{"TOP01", "MID01", "FINE01"};
        QTest::newRow("typed, binary to ascii") << "nested.gsb" << "new.asc" << kNoAdoption
                                                << QStringList{"28.3", "33.2", "155.2", "151.3"}
                                                << all;
        QTest::newRow("typed, ascii to binary") << "nested.asc" << "new.gsb" << kNoAdoption
                                                << QStringList{"28.3", "33.2", "155.2", "151.3"}
                                                << all;
        QTest::newRow("adopted TOP01") << "nested.gsb" << "new.asc" << 1 << QStringList{}
                                       << QStringList{"TOP01", "MID01", "FINE01"};
        QTest::newRow("adopted FINE01, promoted") << "nested.asc" << "new.asc" << 3
                                                  << QStringList{} << QStringList{"FINE01"};
        QTest::newRow("location") << "nested.gsb" << "new.gsb" << kNoAdoption
                                  << QStringList{"33", "153", "10000"}
                                  << QStringList{"FINE01"};
    }
    void planIsWhatExtractWrites() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, adopt);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, written);
        open(input);
        const QString newFile = m_ui->path(output);
        m_ui->type(kIdNewFile, newFile);
        if (adopt != kNoAdoption) {
            m_ui->adopt(adopt);
        } else if (typed.size() == 3) {
            m_ui->chooseLocationMode();
            m_ui->type(kIdLocationLat, typed[0]);
            m_ui->type(kIdLocationLong, typed[1]);
            m_ui->type(kIdRadius, typed[2]);
        } else {
            m_ui->typeLimits(typed[0], typed[1], typed[2], typed[3]);
        }
        QVERIFY(preview().HasPlan());
        const ExtractPlan plan = preview().Plan();
        QCOMPARE(plan.result, 0);
        QStringList names;
        for (const PlanEntry& e : plan.entries)
            names << QString::fromStdString(e.name());
        QCOMPARE(names, written);
        // The scene shows the location's point only in location mode.
        QCOMPARE(preview().Scene().location, typed.size() == 3);
        QVERIFY(!QFile::exists(newFile)); // nothing was run for the preview

        // One line per sub-grid with its GS_COUNT and rows x columns, then the size.
        const QStringList shown = lines();
        QCOMPARE(shown.size(), static_cast<qsizetype>(plan.entries.size()) + 2);
        for (std::size_t i = 0; i < plan.entries.size(); ++i) {
            const PlanEntry& e = plan.entries[i];
            const QString line = shown[static_cast<qsizetype>(i) + 1];
            QVERIFY2(line.startsWith(QString::fromStdString(e.name())), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral(" %1 x %2 ").arg(e.rows).arg(e.columns)),
                     qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral(" %1 ").arg(e.subGrid.GS_COUNT)), qPrintable(line));
        }
        const bool ascii = output.endsWith(".asc");
        QCOMPARE(shown.last(), QStringLiteral("%1 sub-grid%2, %3 bytes as a%4 file")
                                   .arg(plan.entries.size())
                                   .arg(plan.entries.size() == 1 ? "" : "s")
                                   .arg(plan.fileBytes)
                                   .arg(ascii ? "n ASCII" : " binary"));

        m_ui->extract();
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QVERIFY(m_ui->services.boxes.last().text.startsWith(QString::fromUtf8(resultMessage(0))));
        const QByteArray bytes = fileBytes(newFile);
        QCOMPARE(static_cast<qint64>(bytes.size()), static_cast<qint64>(plan.fileBytes));
        const QList<QByteArray> headers = plannedHeaders(plan, ascii);
        QCOMPARE(bytes.left(headers[0].size()), headers[0]);
        qsizetype at = headers[0].size();
        const qsizetype record = ascii ? 42 : 16;
        for (std::size_t i = 0; i < plan.entries.size(); ++i) {
            const QByteArray& header = headers[static_cast<qsizetype>(i) + 1];
            QCOMPARE(bytes.mid(at, header.size()), header);
            at += header.size() + record * plan.entries[i].subGrid.GS_COUNT;
        }
    }

    void followsEveryChangeWithoutARun() {
        open("nested.gsb");
        QCOMPARE(lines(), QStringList{"N Latitude is not given yet."});
        // Keys typed into an edit are seen before the edit is left; keys that come in one run
        // (faster than the events are handled) are planned once, with the last key.
        m_ui->enter(kIdNewNorth);
        const int before = preview().RefreshCount();
        QTest::keyClicks(dlg().Edit(kIdNewNorth), "31");
        QCOMPARE(preview().RefreshCount(), before + 1);
        QCOMPARE(lines(), QStringList{"S Latitude is not given yet."});
        m_ui->leave();
        m_ui->type(kIdNewSouth, "33.3");
        m_ui->type(kIdNewEast, "153.3");
        m_ui->type(kIdNewWest, "151");
        QVERIFY(preview().HasPlan());
        QCOMPARE(preview().Plan().entries.size(), std::size_t(3));
        // A typed texts' change while the edit still has the focus.
        m_ui->enter(kIdNewNorth);
        dlg().Edit(kIdNewNorth)->selectAll();
        QTest::keyClicks(dlg().Edit(kIdNewNorth), "28.3");
        QCOMPARE(preview().Plan().entries.size(), std::size_t(4)); // TOP02 too
        m_ui->leave();

        // The mode: the location's texts are empty, and coming back restores the plan.
        m_ui->chooseLocationMode();
        QCOMPARE(lines(), QStringList{"Latitude is not given yet."});
        QVERIFY(!preview().HasPlan());
        m_ui->chooseLimitsMode();
        QCOMPARE(preview().Plan().entries.size(), std::size_t(4));

        // The sub-grid chosen in the combo is the one highlighted.
        QComboBox* combo = dlg().Combo(kIdSubGrid);
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Home);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(dlg().Model().m_nSubGrid, 1);
        QCOMPARE(preview().Scene().highlighted, 1);

        // The new file's name chooses the encoding the size is counted for.
        const std::int64_t binaryBytes = preview().Plan().fileBytes;
        m_ui->type(kIdNewFile, m_ui->path("new.asc"));
        QVERIFY(preview().Plan().asciiOut);
        QVERIFY(preview().Plan().fileBytes != binaryBytes);
        // Set, not typed: leaving the edit would bring the naming's own warning box.
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.txt"));
        QVERIFY(!preview().HasPlan());
        QCOMPARE(lines().join('\n'), dlg().MessageText(kOutputTypeUnsupported).trimmed());

        // Another grid opened: its one sub-grid is drawn and planned.
        const QString other = m_ui->path("large.gsb");
        FixtureOptions options;
        options.nodes = 400;
        QCOMPARE(writeFixtureGrid(other.toStdString(), FixtureKind::Large, options), 0);
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        m_ui->services.fileAnswers << other;
        dlg().Button(kIdBrowse)->click();
        QCOMPARE(QString::fromStdString(dlg().Model().m_strParentFile), other);
        const DrawingScene scene = preview().Scene();
        QVERIFY(scene.grid != nullptr);
        QCOMPARE(scene.grid->NUM_FILE, 1);
        QCOMPARE(preview().Plan().fates.size(), std::size_t(1));
        QVERIFY(!QFile::exists(m_ui->path("new.gsb")));
        QVERIFY(m_ui->services.boxes.isEmpty());
    }

    void gridWithoutOverlap() {
        open("nested.gsb");
        const QString newFile = m_ui->path("none.gsb");
        m_ui->type(kIdNewFile, newFile);
        m_ui->typeLimits("10", "11", "101", "100");
        QVERIFY(preview().HasPlan());
        QCOMPARE(lines(), QStringList{"nothing to extract: the limits lie outside every sub-grid"});
        m_ui->extract();
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QVERIFY(m_ui->services.boxes.last().text.startsWith(
            QString::fromUtf8(resultMessage(kNoSubGridsInLimits))));
        QVERIFY(!QFile::exists(newFile));
    }

    void refusedTextsAreNamed() {
        open("nested.gsb");
        m_ui->typeLimits("3x", "33.3", "153.3", "151");
        QVERIFY(!preview().HasPlan());
        QVERIFY2(lines().first().startsWith("N Latitude: \"3x\" is not an angle."),
                 qPrintable(lines().first()));
        m_ui->typeLimits("34", "33", "153.3", "151"); // north south of south
        QCOMPARE(lines().join('\n'), dlg().MessageText(kNorthSouthOfSouth).trimmed());
        QVERIFY(m_ui->services.boxes.isEmpty()); // the preview shows no box
    }

    void hiddenWindowComputesNothing() {
        open("nested.gsb");
        preview().hide();
        const int before = preview().RefreshCount();
        m_ui->typeLimits("31", "33.3", "153.3", "151");
        QCOMPARE(preview().RefreshCount(), before);
        QTest::mouseClick(previewButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&preview()));
        QVERIFY(preview().HasPlan());
        QCOMPARE(preview().Plan().entries.size(), std::size_t(3));
    }
};

QTEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
