// Opening a grid with Browse and showing its properties, driven through the real dialog.
#include "DialogRun.h"
#include "DialogTemplate.h"
#include "DmsText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QtTest>

namespace {
// Compared in full with the title of the request that Browse makes, so a change of wording in the
// dialog has to be made here too.
const QString kTitle = QStringLiteral("Select the NTv2 distortion grid file...");
// The two filters of their own, the Geodetic TIFF grids, then one for every type.
const QString kFilter =
    QStringLiteral("NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc|"
                   "Geodetic TIFF Grid File (*.tif)|*.tif;*.tiff|"
                   "Grid Files (*.gsb *.asc *.tif)|*.gsb;*.asc;*.tif;*.tiff||");
const QString kDeg = QString(QChar(0x00B0));

// The controls that need an open grid.
const int kGridControls[] = {
    1009, 1010, 1011, 1018, 1019, 1020, 1005, 1012, 1029, 1013, 1014, 1015, 1016, 1040, 1041,
    1023, 1024, 1025, 1026, 1038, 1039, 1007, 1022, 1021, 1001, 1008, 1033, 1030, 1034, 1035,
    1036, 1037, 1027, 1028, 1031, 1032, 1042, 1044, 1046, 1043, 1045, 1047, 1003};
// And those that never depend on one.
const int kOtherControls[] = {kIdParentGridGroup, kIdParentFile, kIdBrowse, kIdNsewRadio,
                              kIdLocationRadio,   kIdExit,       kIdHelp};

// The digits are copied as given, so the caller supplies the leading zeros: five minutes is "05".
QString dms(const char* degrees, const char* minutes, const char* seconds) {
    return QString::fromLatin1(degrees) + kDeg + QLatin1Char(' ') + QLatin1String(minutes) +
           QStringLiteral("' ") + QLatin1String(seconds) + QLatin1Char('"');
}

// A failing QVERIFY2 returns from this helper alone. The test is then marked as failed, but the
// calling slot goes on, so later failures may follow from the first one.
void expectGridControls(CMainDlg& dlg, bool enabled) {
    for (int id : kGridControls)
        QVERIFY2(dlg.Control(id)->isEnabled() == enabled, qPrintable(QString::number(id)));
    // This group is expected to be enabled whatever the argument says, so each call also catches
    // code that disables too much.
    for (int id : kOtherControls)
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
}

// The limits and intervals edits, in the order N, S, E, W, lat interval, long interval.
QStringList limitTexts(CMainDlg& dlg) {
    // The order must match the expected lists in browse and selectSubGrid, which are compared as a
    // whole.
    QStringList texts;
    for (int id : {kIdNorthLat, kIdSouthLat, kIdEastLong, kIdWestLong, kIdLatInc, kIdLongInc})
        texts << dlg.Edit(id)->text();
    return texts;
}
} // namespace

// Most slots follow one pattern: make a CDialogRun, write the grids, set the default grid, call
// OnInitDialog, queue the answers for the file dialog and then act on the controls. The services
// record the file requests and message boxes, which are checked afterwards together with the edits
// and the model. A Browse with no answer queued counts as cancelled.
class GridPropsTest : public QObject {
    Q_OBJECT

    // Writes the grids of one case into the run's folder.
    static void writeGrids(const QString& folder) {
        using namespace dialogGrids;
        // This file has to be written first, because its bytes are read back below to make the
        // other binary variants.
        QVERIFY(writeNested(folder + QStringLiteral("/nested.gsb")));
        QVERIFY(writeNested(folder + QStringLiteral("/nested.asc")));
        const QByteArray binary = readAll(folder + QStringLiteral("/nested.gsb"));
        // The same bytes under other names: if one of these opens differently from nested.gsb, the
        // name is the cause.
        QVERIFY(writeAll(folder + QStringLiteral("/upper.GSB"), binary));
        QVERIFY(writeAll(folder + QStringLiteral("/nested.txt"), binary));
        // The point is in the folder's name and the file has no extension, which would mislead
        // code that looks for the last point in the whole path.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/with.point")));
        QVERIFY(writeAll(folder + QStringLiteral("/with.point/grid"), binary));
        QVERIFY(writeAll(folder + QStringLiteral("/notes.txt"), QByteArray("not a grid\n")));
        // ASCII content under the binary extension, the reverse of nested.txt, which holds binary
        // content.
        QVERIFY(writeAll(folder + QStringLiteral("/ascii.gsb"), dialogGrids::readAll(folder + QStringLiteral("/nested.asc"))));
        QVERIFY(writeAll(folder + QStringLiteral("/obsolete.gsb"), obsoleteLayout(binary)));
        // The browse rows expect this file to be refused with a message box, because none of its
        // sub-grids is at the top level.
        QVERIFY(writeAll(folder + QStringLiteral("/orphans.gsb"), withParents(binary, "ROOT", 2)));
        // TOP01 made a child of TOP02: the table begins with child sub-grids.
        QVERIFY(writeAll(folder + QStringLiteral("/childfirst.gsb"),
                         withParents(binary, "TOP02", 1)));
    }

private slots:
    // The subGrid column is the index selected after opening, or -1 when nothing opens. The box
    // column is separate from opens because some failures are silent.
    void browse_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("subGrid");
        QTest::addColumn<bool>("box");
        QTest::newRow("binary") << "nested.gsb" << true << "Binary" << 0 << false;
        QTest::newRow("ASCII") << "nested.asc" << true << "ASCII" << 0 << false;
        QTest::newRow("binary, upper-case extension") << "upper.GSB" << true << "Binary" << 0
                                                      << false;
        // The older layout opens like the others; it differs in the type text and in
        // m_bCurrentFormat, which is 0 for this file and 1 for the rest.
        QTest::newRow("obsolete layout") << "obsolete.gsb" << true << "Binary (Australian)" << 0
                                         << false;
        // Index 3 is TOP02. TOP01 at index 0 is now a child, so the first selection goes to a
        // top-level sub-grid and not simply to the first in the table.
        QTest::newRow("table begins with a child") << "childfirst.gsb" << true << "Binary" << 3
                                                   << false;
        // A missing file gives no message box; the disabled controls and empty edits are all that
        // shows the failure.
        QTest::newRow("missing file") << "missing.gsb" << false << "" << -1 << false;
        // The content decides the encoding, not the name.
        QTest::newRow("binary under another extension") << "nested.txt" << true << "Binary" << 0
                                                        << false;
        QTest::newRow("no extension, point in folder") << "with.point/grid" << true << "Binary" << 0
                                                       << false;
        QTest::newRow("ASCII named .gsb") << "ascii.gsb" << true << "ASCII" << 0 << false;
        // Content that is not a grid fails as silently as a missing file. Of these rows, the next
        // one alone brings up the box.
        QTest::newRow("no grid at all") << "notes.txt" << false << "" << -1 << false;
        QTest::newRow("no top-level sub-grid") << "orphans.gsb" << false << "" << -1 << true;
    }
    void browse() {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        QFETCH(QString, type);
        QFETCH(int, subGrid);
        QFETCH(bool, box);

        // The row's tag is part of the run's name, which keeps the rows apart.
        CDialogRun run(QStringLiteral("browse/") + QTest::currentDataTag());
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        // This has to come before OnInitDialog, which opens the default grid. The name given here
        // is no grid, so the dialog starts without one.
        run.setDefaultGrid(QStringLiteral("no_grid_specified"));
        dlg.OnInitDialog();
        const QString path = run.folder + QLatin1Char('/') + file;
        // The answer is queued before the click, since the file dialog is asked while the click is
        // being handled.
        run.services.fileAnswers << path;
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton);

        QCOMPARE(run.services.fileRequests.size(), 1);
        // The edit shows the chosen path even when the open fails, and the next Browse starts from
        // it.
        QCOMPARE(dlg.Edit(kIdParentFile)->text(), path);
        // The model's path is cleared only in the case with the box. After a silent failure it
        // still names the file, so a path in the model does not prove that a grid is open.
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), box ? QString() : path);
        expectGridControls(dlg, opens);
        // The type leads; the byte order and GS_TYPE follow it.
        QCOMPARE(dlg.Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0), type);
        QCOMPARE(dlg.Model().m_nSubGrid, subGrid);
        QCOMPARE(run.services.boxes.size(), box ? 1 : 0);
        if (box) {
            QCOMPARE(run.services.boxes[0].caption, QStringLiteral("Grid File Error"));
            QCOMPARE(run.services.boxes[0].text,
                     QStringLiteral("The specified grid file contains errors.\n\n"
                                    "Please select a new grid file."));
            QCOMPARE(run.services.boxes[0].icon, CDialogServices::Icon::Exclamation);
        }
        // The flag is 1 for files that fail to open as well, so it says nothing about whether a
        // grid is open.
        QCOMPARE(dlg.Model().m_bCurrentFormat, file == QLatin1String("obsolete.gsb") ? 0 : 1);

        QComboBox* subGrids = dlg.Combo(kIdSubGrid);
        // Without a grid the list and the edits must be blank. The checks after this block read
        // the open grid's record, so the slot ends here.
        if (!opens) {
            QCOMPARE(subGrids->count(), 0);
            for (const QString& text : limitTexts(dlg))
                QVERIFY(text.isEmpty());
            QVERIFY(dlg.Edit(kIdVersion)->text().isEmpty());
            return;
        }
        QCOMPARE(dlg.Edit(kIdVersion)->text(), QString::fromLatin1(dlg.Model().m_pParentGrid->VERSION));
        QCOMPARE(dlg.Edit(kIdSubGridCount)->text(), QStringLiteral("4"));
        QCOMPARE(subGrids->count(), 4);
        // Names keep the blanks that pad them.
        QCOMPARE(subGrids->itemText(0), QStringLiteral("TOP01   "));
        QCOMPARE(subGrids->itemText(2), QStringLiteral("FINE01  "));
        QCOMPARE(subGrids->currentIndex(), subGrid);
        // A successful open moves the focus from the Browse button to the sub-grid list, ready for
        // a choice by keyboard.
        QCOMPARE(dlg.focusWidget(), subGrids);
        // Adopt Limits from: an empty entry first, then every sub-grid, none chosen.
        QCOMPARE(dlg.Combo(kIdAdoptLimits)->count(), 5);
        QCOMPARE(dlg.Combo(kIdAdoptLimits)->itemText(0), QString());
        QCOMPARE(dlg.Combo(kIdAdoptLimits)->itemText(4), QStringLiteral("TOP02   "));
        QCOMPARE(dlg.Combo(kIdAdoptLimits)->currentIndex(), -1);
        // Index 0 is TOP01, from 30 to 36 south; the other case is TOP02, from 27 to 30 south.
        // Both span 150 to 156 east in steps of half a degree, shown as 30 minutes.
        if (subGrid == 0)
            QCOMPARE(limitTexts(dlg), QStringList({dms("-30", "00", "00"), dms("-36", "00", "00"),
                                                   dms("156", "00", "00"), dms("150", "00", "00"),
                                                   dms("0", "30", "00"), dms("0", "30", "00")}));
        else
            QCOMPARE(limitTexts(dlg), QStringList({dms("-27", "00", "00"), dms("-30", "00", "00"),
                                                   dms("156", "00", "00"), dms("150", "00", "00"),
                                                   dms("0", "30", "00"), dms("0", "30", "00")}));
    }

    // What Browse proposes to the file dialog, from the text of edit 1017.
    void browseRequest_data() {
        // The filter numbers count from 1 in the order of kFilter: 1 is binary, 2 ASCII and 3
        // TIFF. The fourth entry, for every type, is not proposed in any of these rows.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("filter");
        // An empty edit proposes the ASCII filter and no extension, so 2 is also what comes out
        // when there is nothing to recognise.
        QTest::newRow("empty") << "" << "" << "" << "" << 2;
        QTest::newRow("binary") << "/grids/aus.gsb" << "/grids" << "aus.gsb" << "gsb" << 1;
        // Case-sensitive: upper-case GSB proposes the ASCII filter.
        QTest::newRow("upper-case GSB") << "/grids/aus.GSB" << "/grids" << "aus.GSB" << "GSB" << 2;
        QTest::newRow("ASCII") << "/grids/aus.asc" << "/grids" << "aus.asc" << "asc" << 2;
        // A name without a folder is not proposed at all, yet its extension still sets the default
        // extension and the filter.
        QTest::newRow("bare name") << "aus.gsb" << "" << "" << "gsb" << 1;
        // A GeoTIFF grid among its own kind.
        QTest::newRow("GeoTIFF") << "/grids/aus.tif" << "/grids" << "aus.tif" << "tif" << 3;
    }
    void browseRequest() {
        QFETCH(QString, shown);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(int, filter);
        CDialogRun run(QStringLiteral("browseRequest"));
        CMainDlg& dlg = *run.dialog;
        run.setDefaultGrid(QStringLiteral("no_grid_specified"));
        dlg.OnInitDialog();
        // Set after OnInitDialog and without opening anything, so the proposal can come only from
        // the text in the edit.
        dlg.Edit(kIdParentFile)->setText(shown);
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton); // cancelled

        QCOMPARE(run.services.fileRequests.size(), 1);
        const CDialogServices::FileRequest& request = run.services.fileRequests[0];
        QCOMPARE(request.save, false);
        QCOMPARE(request.folder, folder);
        QCOMPARE(request.name, name);
        QCOMPARE(request.defaultExtension, extension);
        QCOMPARE(request.selectedFilter, filter);
        QCOMPARE(request.title, kTitle);
        QCOMPARE(request.filter, kFilter);
        QCOMPARE(dlg.Edit(kIdParentFile)->text(), shown); // a cancel changes nothing
    }

    // A grid dropped on the window opens as Browse opens the file it chose; a file of
    // another type is not taken.
    void droppedGridOpens() {
        CDialogRun run(QStringLiteral("drop"));
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        // The dialog starts with a grid open, so a refused drop can be recognised by the path
        // staying the same.
        run.setDefaultGrid(run.folder + QStringLiteral("/nested.gsb"));
        dlg.OnInitDialog();
        // The cast to QObject is needed because event() is public there but protected in the
        // widget classes; being virtual, it still reaches the dialog's own handler. The call
        // returns when the drop has been handled, so the local data and event live long enough.
        auto drop = [&](const QString& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
            // Straight to the window: the application delivers drops only from a real drag.
            static_cast<QObject&>(dlg).event(&event);
        };
        // Refused drops come first: the grid opened at the start must survive this one before the
        // next drop replaces it.
        drop(run.folder + QStringLiteral("/notes.txt"));
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile),
                 run.folder + QStringLiteral("/nested.gsb"));
        drop(run.folder + QStringLiteral("/nested.asc"));
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile),
                 run.folder + QStringLiteral("/nested.asc"));
        QCOMPARE(dlg.Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0), QStringLiteral("ASCII"));
        expectGridControls(dlg, true);
    }

    // The grids opened last are offered again, newest first, in the menu of the grid's name
    // (its button, Browse's context menu, Alt+R); one chosen there opens as Browse opens it,
    // and the list is the user's setting, read at the next start.
    void recentFilesOpenAgain() {
        CDialogRun run(QStringLiteral("recent"));
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        run.setDefaultGrid(QStringLiteral("no_grid_specified"));
        dlg.OnInitDialog();
        dlg.show();
        // The dialog has to be the active window for the focus check and the Alt+R key at the end.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.FillRecentMenu();
        // An empty list still gives one entry, a disabled placeholder, so the number of actions is
        // not the number of recent files.
        QCOMPARE(dlg.RecentMenu()->actions().size(), 1);
        QVERIFY(!dlg.RecentMenu()->actions()[0]->isEnabled()); // "No recent grid files"

        const QString ascii = run.folder + QStringLiteral("/nested.asc");
        const QString binary = run.folder + QStringLiteral("/nested.gsb");
        // The answers are used in order, one for each Browse: the ASCII grid opens first and the
        // binary one second, which makes the binary grid the newest.
        run.services.fileAnswers = {ascii, binary};
        dlg.OnBrowse();
        dlg.OnBrowse();
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), binary);
        QCOMPARE(run.services.userSettings[QStringLiteral("LastFolder")], run.folder);

        // The menu still holds the placeholder from the first fill, so it has to be filled again
        // to show the two grids.
        dlg.FillRecentMenu();
        const QList<QAction*> entries = dlg.RecentMenu()->actions();
        QCOMPARE(entries.size(), 2);
        // The full path is kept in the action's data, apart from the visible text, which begins
        // with a number.
        QCOMPARE(entries[0]->data().toString(), binary);
        QCOMPARE(entries[1]->data().toString(), ascii);
        // In a Qt menu text the ampersand marks the next character as the shortcut key, so the
        // second entry can be chosen by pressing 2.
        QVERIFY(entries[1]->text().startsWith(QStringLiteral("&2 ")));
        entries[1]->trigger();
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), ascii);
        QCOMPARE(dlg.Edit(kIdParentFile)->text(), ascii);
        expectGridControls(dlg, true);
        QCOMPARE(dlg.focusWidget(), static_cast<QWidget*>(dlg.Combo(kIdSubGrid)));
        // Opening the second entry moved it to the front and did not list it twice: two paths
        // remain, newest first, separated by a newline.
        QCOMPARE(run.services.userSettings[QStringLiteral("RecentFiles")],
                 ascii + QLatin1Char('\n') + binary);

        // Alt+R from the dialog opens the menu.
        QTest::keyClick(&dlg, Qt::Key_R, Qt::AltModifier);
        // The macro keeps processing events until the menu appears or its time runs out, so the
        // menu need not be open as soon as the key call returns.
        QTRY_VERIFY(dlg.RecentMenu()->isVisible());
        // An open popup menu holds on to mouse and keyboard input, so it is closed before the run
        // ends.
        dlg.RecentMenu()->close();
    }

    void cancelKeepsTheOpenGrid() {
        CDialogRun run(QStringLiteral("cancel"));
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        // The dialog opens this grid by itself in OnInitDialog, so the test starts with a grid
        // without using Browse.
        run.setDefaultGrid(run.folder + QStringLiteral("/nested.asc"));
        dlg.OnInitDialog();
        expectGridControls(dlg, true);
        // No answer is queued, so the file dialog comes back as cancelled.
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton);
        expectGridControls(dlg, true);
        QCOMPARE(dlg.Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0), QStringLiteral("ASCII"));
        QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), run.folder + QStringLiteral("/nested.asc"));
    }

    // A failed open after a good one leaves no grid open; the next Browse starts from the
    // path still shown.
    void failureAfterAnOpenGrid() {
        CDialogRun run(QStringLiteral("failureAfter"));
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        run.setDefaultGrid(run.folder + QStringLiteral("/nested.gsb"));
        dlg.OnInitDialog();
        // The address is kept to show below that a failed open reuses the record instead of
        // allocating another.
        GridFileInfo* record = dlg.Model().m_pParentGrid;
        QVERIFY(record);

        run.services.fileAnswers << run.folder + QStringLiteral("/orphans.gsb");
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton);
        expectGridControls(dlg, false);
        // The pointer stays set although no grid is open now, so a non-null m_pParentGrid is not a
        // test for an open grid.
        QCOMPARE(dlg.Model().m_pParentGrid, record); // the one record, reused

        run.services.fileAnswers << run.folder + QStringLiteral("/missing.gsb");
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton);
        // Request 1 is the second Browse. It proposes orphans.gsb, the file that was just refused,
        // because the proposal comes from the edit and not from the path cleared in the model.
        QCOMPARE(run.services.fileRequests[1].folder, run.folder);
        QCOMPARE(run.services.fileRequests[1].name, QStringLiteral("orphans.gsb"));
        expectGridControls(dlg, false);
        QCOMPARE(run.services.boxes.size(), 1); // only the Grid File Error

        // A good file after two failures must bring everything back, so a failed open may not
        // leave anything behind that blocks the next one.
        run.services.fileAnswers << run.folder + QStringLiteral("/nested.asc");
        QTest::mouseClick(dlg.Button(kIdBrowse), Qt::LeftButton);
        expectGridControls(dlg, true);
        QCOMPARE(dlg.Edit(kIdSubGridCount)->text(), QStringLiteral("4"));
    }

    void selectSubGrid() {
        CDialogRun run(QStringLiteral("select"));
        writeGrids(run.folder);
        CMainDlg& dlg = *run.dialog;
        run.setDefaultGrid(run.folder + QStringLiteral("/nested.gsb"));
        dlg.OnInitDialog();
        dlg.show();
        // The window must be on screen before the list is given the focus and the keys are sent.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QComboBox* subGrids = dlg.Combo(kIdSubGrid);
        subGrids->setFocus();
        // Two presses go from index 0 through 1 to 2, which is FINE01.
        QTest::keyClick(subGrids, Qt::Key_Down);
        QTest::keyClick(subGrids, Qt::Key_Down);
        // The model may follow the list with a delay, so the value is polled; the limits are
        // compared only after it has arrived.
        QTRY_COMPARE(dlg.Model().m_nSubGrid, 2);
        // FINE01 has steps of five minutes, so these texts also show that one-digit minutes get a
        // leading zero.
        QCOMPARE(limitTexts(dlg), QStringList({dms("-32", "30", "00"), dms("-33", "30", "00"),
                                               dms("153", "30", "00"), dms("152", "30", "00"),
                                               dms("0", "05", "00"), dms("0", "05", "00")}));
    }

    // The texts of the limits and intervals from a record's seconds.
    void angleTexts_data() {
        // The values are in seconds of arc. For example -99015 is 27 x 3600 = 97200, then 30 x 60
        // = 1800, then 15, which gives 27 degrees 30 minutes 15 seconds with the minus sign kept.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("LAT_INC 30 s") << 30.0 << int(kIdLatInc) << dms("0", "00", "30");
        QTest::newRow("LONG_INC 1.5'") << 90.0 << int(kIdLongInc) << dms("0", "01", "30");
        QTest::newRow("N_LAT 10.5 S") << -37800.0 << int(kIdNorthLat) << dms("-10", "30", "00");
        QTest::newRow("S_LAT 27 30 15 S") << -99015.0 << int(kIdSouthLat) << dms("-27", "30", "15");
        // Longitudes are counted positive to the west in the record, but shown with the sign
        // reversed: -540000 / 3600 = -150 appears as plain 150. Latitudes keep their sign, as the
        // rows above show.
        QTest::newRow("E_LONG 150 E, no sign") << -540000.0 << int(kIdEastLong)
                                               << dms("150", "00", "00");
        // 553800 seconds are 153 degrees (550800) and 3000 seconds more, which is 50 minutes.
        QTest::newRow("W_LONG 153 50 E, no sign") << -553800.0 << int(kIdWestLong)
                                                  << dms("153", "50", "00");
    }
    void angleTexts() {
        QFETCH(double, seconds);
        QFETCH(int, edit);
        QFETCH(QString, shown);
        SubGridInfo grid{};
        // Only the field behind the edit under test gets the row's value, so a mix-up of two
        // fields shows as a wrong text. The limits fall back to 0, but the two intervals to 60, so
        // the record has no zero step.
        grid.N_LAT = edit == kIdNorthLat ? seconds : 0.0;
        grid.S_LAT = edit == kIdSouthLat ? seconds : 0.0;
        grid.E_LONG = edit == kIdEastLong ? seconds : 0.0;
        grid.W_LONG = edit == kIdWestLong ? seconds : 0.0;
        grid.LAT_INC = edit == kIdLatInc ? seconds : 60.0;
        grid.LONG_INC = edit == kIdLongInc ? seconds : 60.0;
        GridFileInfo record{};
        // The record borrows the local sub-grid and says that it has one, which makes index 0
        // valid.
        record.pSubGrids = &grid;
        record.NUM_FILE = 1;

        CDialogRun run(QStringLiteral("limitTexts"));
        CMainDlg& dlg = *run.dialog;
        // The record is put straight into the model, without a file and without OnInitDialog, so
        // any value in seconds can be tried.
        dlg.Model().m_pParentGrid = &record;
        dlg.Model().m_nSubGrid = 0;
        dlg.Model().ShowSubGridLimits();
        // Paint has to follow ShowSubGridLimits and come before the edit is read, so that the new
        // texts have reached the controls.
        dlg.Paint();
        // The text is copied now and compared last. A failed QCOMPARE returns at once, and if that
        // happened before the pointer is reset, the dialog would be destroyed while still holding
        // the address of a local record.
        QString text = dlg.Edit(edit)->text();
        dlg.Model().m_pParentGrid = nullptr; // not the dialog's to free
        QCOMPARE(text, shown);
    }
};

// The generated main() also takes the usual Qt Test arguments, so one slot or one row can be run
// by name, such as browse:binary.
QTEST_MAIN(GridPropsTest)
#include "GridPropsTest.moc"
