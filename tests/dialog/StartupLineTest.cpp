// tessel's command line: GRID opened at start-up in place of the machine's default grid;
// --help and --version answered without a window or a display; the one version everywhere.
#include "StartupLine.h"
#include "DialogRun.h"
#include "DialogTemplate.h"
#include "HelpFile.h"
#include "MainApp.h"
#include "Version.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {
// Checks the start-up handling at three levels: the parsing functions called directly, the built
// program run as a separate process, and a dialog initialised in this process through CDialogRun.
// Slots ending in _data supply the rows for the slot of the same name without that ending. The
// dialog tests set the default grid and the start-up grid first and call OnInitDialog last, then
// read the boxes, controls and log it leaves behind.
const QString kPleaseSelect = QStringLiteral("\nPlease select a new grid file.");
} // namespace

class StartupLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the test slots, so the call is made before a dialog is
    // built.
    void initTestCase() { useClassicFormats(); }

    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << QStringList() << QString() << false;
        QTest::newRow("a grid") << QStringList{"/g/nz.gsb"} << "/g/nz.gsb" << false;
        // After -- a leading dash no longer marks an option, so -odd.gsb is taken as the grid.
        QTest::newRow("after --") << QStringList{"--", "-odd.gsb"} << "-odd.gsb" << false;
        QTest::newRow("two grids") << QStringList{"a.gsb", "b.gsb"} << QString() << true;
        QTest::newRow("unknown option") << QStringList{"--fast", "a.gsb"} << QString() << true;
        // An empty argument is an error, unlike no argument at all, which is accepted and leaves
        // the grid empty.
        QTest::newRow("empty name") << QStringList{""} << QString() << true;
    }
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(QString, grid);
        QFETCH(bool, refused);
        const StartupLine line = parseStartupLine(args);
        // The error text doubles as the verdict: empty means the line was accepted.
        QCOMPARE(line.error.isEmpty(), !refused);
        if (!refused)
            QCOMPARE(line.grid, grid);
        // An error has to fit on one line, without a line break even at its end.
        QVERIFY(!line.error.contains(QLatin1Char('\n')));
    }

    void answers_data() {
        QTest::addColumn<QStringList>("args");
        // The answers travel as int, which needs no metatype registration for StartupAnswer.
        QTest::addColumn<int>("answer");
        QTest::newRow("none") << QStringList{"a.gsb"} << int(StartupAnswer::None);
        QTest::newRow("--help") << QStringList{"a.gsb", "--help"} << int(StartupAnswer::Help);
        QTest::newRow("-h") << QStringList{"-h"} << int(StartupAnswer::Help);
        QTest::newRow("--version") << QStringList{"--version"} << int(StartupAnswer::Version);
        // The order on the command line decides: --version stands before --help, so Version is the
        // answer.
        QTest::newRow("first wins")
            << QStringList{"--version", "--help"} << int(StartupAnswer::Version);
        QTest::newRow("after --") << QStringList{"--", "--help"} << int(StartupAnswer::None);
    }
    void answers() {
        QFETCH(QStringList, args);
        QFETCH(int, answer);
        // The program's name takes index 0 as in main, so a row with one argument gives a count of
        // 2.
        std::vector<QByteArray> bytes{"tessel"};
        for (const QString& a : args)
            bytes.push_back(a.toUtf8());
        // argv only points into the arrays held by bytes, which must therefore outlive the call.
        // It has no closing null pointer, so the count alone marks its end.
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes)
            argv.push_back(b.constData());
        QCOMPARE(int(startupAnswer(int(argv.size()), argv.data())), answer);
    }

    // The program itself, with no display and no platform named: it prints and ends.
    void printsWithoutAWindow_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("firstLine");
        // The line break is part of the expected text, so a longer version that merely starts with
        // the right one does not match.
        QTest::newRow("--version")
            << "--version"
            << QStringLiteral("tessel (NTv2 Tessel) %1\n").arg(QString::fromLatin1(kTesselVersion));
        QTest::newRow("--help") << "--help" << QStringLiteral("Usage: tessel [GRID]\n");
    }
    void printsWithoutAWindow() {
        QFETCH(QString, option);
        QFETCH(QString, firstLine);
        QProcess tessel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, because a value such as offscreen would let a windowed start
        // succeed without a display and hide the difference.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        tessel.setProcessEnvironment(env);
        tessel.start(QStringLiteral(TESSEL_DIALOG_PROGRAM), {option});
        // False if the program could not be started or is still running after 30 seconds.
        QVERIFY(tessel.waitForFinished(30000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(tessel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tessel.exitCode(), 0);
        const QString out = QString::fromUtf8(tessel.readAllStandardOutput());
        QVERIFY2(out.startsWith(firstLine), qPrintable(out));
        QVERIFY(tessel.readAllStandardError().isEmpty());
    }

    void oneVersionEverywhere() {
        const QString version = QString::fromLatin1(kTesselVersion);
        // An @ in the version would be a placeholder that the build did not fill in.
        QVERIFY(!version.isEmpty() && !version.contains(QLatin1Char('@')));
        QVERIFY(QString::fromStdString(startupVersionText()).endsWith(version + "\n"));
        // The help page as the build leaves it beside the programs.
        const QString page = findHelpFile();
        QVERIFY2(!page.isEmpty(), "no help page beside the test");
        QFile file(page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QVERIFY(html.contains("<p>Version " + version.toUtf8() + "</p>"));
        QVERIFY(!html.contains("@PROJECT_VERSION@"));
        // The log banner's program line.
        CDialogRun run(QStringLiteral("oneVersionEverywhere"));
        // The default grid is deliberately absent: the banner has to reach the log even when no
        // grid opens.
        run.setDefaultGrid(run.folder + QStringLiteral("/missing.gsb"));
        run.dialog->OnInitDialog();
        QVERIFY(run.logBytes().contains("\r\n\r\nVersion " + version.toUtf8() + "\r\n"));
    }

    // GRID from the command line against what the settings hold.
    void namedGrid_data() {
        // Null and empty differ in this column, so the rows without a key pass QString() and not
        // "".
        QTest::addColumn<QString>("setting"); // null: no key at all
        QTest::addColumn<QString>("grid");    // %1: the run's folder
        QTest::addColumn<bool>("gridOpen");
        QTest::addColumn<QString>("boxText"); // empty: no box
        QTest::newRow("no key, grid opens") << QString() << "%1/nested.gsb" << true << "";
        QTest::newRow("no key, ASCII grid opens") << QString() << "%1/nested.asc" << true << "";
        QTest::newRow("default grid set, named one wins") << "%1/other.gsb"
                                                          << "%1/nested.gsb" << true << "";
        QTest::newRow("no_grid_specified, grid opens") << "no_grid_specified"
                                                       << "%1/nested.gsb" << true << "";
        // This text ends in a line break and kPleaseSelect starts with one, which puts a blank
        // line between the two sentences of the box.
        QTest::newRow("missing grid")
            << QString() << "%1/missing.gsb" << false
            << "The specified grid file could not be opened for reading.\n" + kPleaseSelect;
        QTest::newRow("unsupported type")
            << QString() << "%1/nested.txt" << false
            << "The specified grid filetype is not supported.\n" + kPleaseSelect;
        QTest::newRow("no top-level sub-grid")
            << QString() << "%1/orphans.gsb" << false
            << "The specified grid file contains errors.\n" + kPleaseSelect;
    }
    void namedGrid() {
        QFETCH(QString, setting);
        QFETCH(QString, grid);
        QFETCH(bool, gridOpen);
        QFETCH(QString, boxText);

        // The row's name is part of the run's name, which keeps the rows apart.
        CDialogRun run(QStringLiteral("namedGrid/") + QTest::currentDataTag());
        const QString folder = run.folder;
        QVERIFY(dialogGrids::writeNested(folder + "/nested.gsb"));
        QVERIFY(dialogGrids::writeNested(folder + "/nested.asc"));
        QVERIFY(dialogGrids::writeNested(folder + "/other.gsb"));
        // Its content shows no grid; a grid's content would be read under any name.
        QVERIFY(dialogGrids::writeAll(folder + "/nested.txt", QByteArray("not a grid\n")));
        // Built from the bytes of nested.gsb, so that file has to be written first. The parent
        // name GONE leaves no sub-grid at the top level.
        QVERIFY(dialogGrids::writeAll(
            folder + "/orphans.gsb",
            dialogGrids::withParents(dialogGrids::readAll(folder + "/nested.gsb"), "GONE", 2)));
        // Only a setting with %1 is expanded: arg warns about a text without a marker, and a null
        // setting has to arrive as null to mean no key.
        run.setDefaultGrid(setting.contains("%1") ? setting.arg(folder) : setting);
        grid = grid.arg(folder);
        CMainDlg& dlg = *run.dialog;
        // Has to be set before OnInitDialog, which opens the start-up grid.
        dlg.m_strStartupGrid = grid;

        // The result is false in every row, so it does not tell whether the grid opened; the
        // checks below do.
        QCOMPARE(dlg.OnInitDialog(), false);

        // Never the box about a missing settings value; only the grid's own fault.
        QCOMPARE(run.services.boxes.size(), boxText.isEmpty() ? 0 : 1);
        if (!boxText.isEmpty()) {
            QCOMPARE(run.services.boxes[0].caption, QStringLiteral("Grid File Error"));
            QCOMPARE(run.services.boxes[0].text, boxText);
            QCOMPARE(run.services.boxes[0].icon, CDialogServices::Icon::Exclamation);
            QCOMPARE(run.services.boxes[0].buttons, CDialogServices::Buttons::Ok);
        }
        // The edit shows the name from the command line even when the grid was refused.
        QCOMPARE(dlg.Edit(kIdParentFile)->text(), grid);
        // Extract and the sub-grid list follow the grid: without an open one the button is
        // disabled and the list is empty.
        QCOMPARE(dlg.Button(kIdExtract)->isEnabled(), gridOpen);
        QCOMPARE(dlg.Combo(kIdSubGrid)->count(), gridOpen ? 4 : 0);
        if (gridOpen)
            QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), grid);
        // The frame's services start as with a default grid: status bar, tooltips, banner.
        QVERIFY(dlg.m_wndStatusBar != nullptr);
        QVERIFY(run.logBytes().startsWith("//////////////////     NTv2 Tessel Log File"));
    }
};

// QTEST_MAIN creates the application object that the dialog's widgets need. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(StartupLineTest)
#include "StartupLineTest.moc"
