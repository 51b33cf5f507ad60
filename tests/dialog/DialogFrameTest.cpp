// Start-up and the frame's services: the default grid from the settings, tooltips, the
// status bar, the log banner, Help, and how the dialog ends.
#include "DialogRun.h"
#include "DialogTemplate.h"
#include "HelpFile.h"
#include "MainApp.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {
// Compared whole with the message box, so its line breaks, tab and quotation marks are part of
// what the dialog must show.
const QString kNoKeyText = QStringLiteral(
    "Could not retieve information from system registry...\n\n\tValue Name: \"DistortionGrid\".");

// The controls that stay enabled without a grid.
const int kAlwaysEnabled[] = {kIdParentGridGroup, kIdParentFile, kIdBrowse, kIdNsewRadio,
                              kIdLocationRadio,   kIdExit,       kIdHelp};
} // namespace

// Drives the real dialog through scripted services and checks what it leaves in its widgets, its
// model, the recorded service calls and the log. The dialog tests each build a CDialogRun of their
// own, name the default grid if they want one, and only then call OnInitDialog, because start-up
// is where that setting takes effect. The last three tests work on CMainApp itself, whose paths
// follow the XDG variables of the test's environment. No run is shared between tests, so they
// don't depend on each other's dialogs.
class DialogFrameTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the formats are set before any dialog is
    // built.
    void initTestCase() { useClassicFormats(); }

    // The frameServices column also tells whether the setting names a file: startUp expects that
    // text in the parent file field exactly in those rows, even where the file can't be opened.
    void startUp_data() {
        QTest::addColumn<QString>("setting"); // null: no key at all
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("frameServices"); // tooltips, status bar, log banner
        QTest::addColumn<bool>("gridOpen");
        // A null text and an empty one are different cases here: setDefaultGrid leaves the key out
        // for null but stores an empty value for "", and only the missing key brings up the
        // message box.
        QTest::newRow("no key") << QString() << true << false << false;
        QTest::newRow("empty value") << QString("") << false << false << false;
        QTest::newRow("no_grid_specified") << QString("no_grid_specified") << false << false
                                           << false;
        // Only the exact text means "none": this is taken as a file name.
        QTest::newRow("NO_GRID_SPECIFIED") << QString("NO_GRID_SPECIFIED") << false << true
                                           << false;
        // %1 stands for the run's folder, which doesn't exist until startUp makes it.
        QTest::newRow("default grid opens") << QString("%1/nested.gsb") << false << true << true;
        QTest::newRow("default grid missing") << QString("%1/missing.gsb") << false << true
                                              << false;
    }
    // Runs start-up once per row without showing the dialog, then compares each part of the result
    // with the row's flags.
    void startUp() {
        QFETCH(QString, setting);
        QFETCH(bool, box);
        QFETCH(bool, frameServices);
        QFETCH(bool, gridOpen);

        // The row's tag is part of the folder name, so each row has its own folder and log.
        CDialogRun run(QStringLiteral("startUp/") + QTest::currentDataTag());
        QVERIFY(dialogGrids::writeNested(run.folder + QStringLiteral("/nested.gsb")));
        // Only the rows with a placeholder go through arg(), which warns when the text has none.
        if (setting.contains(QLatin1String("%1")))
            setting = setting.arg(run.folder);
        run.setDefaultGrid(setting);
        CMainDlg& dlg = *run.dialog;
        // Taken before OnInitDialog, which makes the window taller when it adds the status bar.
        const QSize templateSize = dlg.size();

        QCOMPARE(dlg.OnInitDialog(), false);

        // The count is checked in every row, so a default grid that is missing must not bring up a
        // box either.
        QCOMPARE(run.services.boxes.size(), box ? 1 : 0);
        if (box) {
            QCOMPARE(run.services.boxes[0].caption, QCoreApplication::applicationName());
            QCOMPARE(run.services.boxes[0].text, kNoKeyText);
            QCOMPARE(run.services.boxes[0].icon, CDialogServices::Icon::None);
            QCOMPARE(run.services.boxes[0].buttons, CDialogServices::Buttons::Ok);
        }
        // Either way the limits mode starts with the N, S, E, W set shown.
        QCOMPARE(dlg.Model().m_bNSEWLimits, 1);
        QVERIFY(dlg.Radio(kIdNsewRadio)->isChecked());
        // isVisibleTo asks whether the field would show if the dialog did; isVisible would be
        // false for every control, as the dialog is not shown in this test.
        QVERIFY(dlg.Edit(kIdNewNorth)->isVisibleTo(&dlg));
        QVERIFY(!dlg.Edit(kIdRadius)->isVisibleTo(&dlg));
        QCOMPARE(dlg.Model().m_bCurrentFormat, 1);

        QCOMPARE(dlg.Edit(kIdParentFile)->text(), frameServices ? setting : QString());
        QCOMPARE(dlg.Button(kIdExtract)->isEnabled(), gridOpen);
        QCOMPARE(dlg.Combo(kIdSubGrid)->isEnabled(), gridOpen);
        for (int id : kAlwaysEnabled)
            QVERIFY(dlg.Control(id)->isEnabled());

        QCOMPARE(dlg.m_wndStatusBar != nullptr, frameServices);
        QCOMPARE(dlg.Control(kIdBrowse)->toolTip().isEmpty(), !frameServices);
        // Compares two booleans, so the row fails both when the banner is missing and when it
        // appears without being expected.
        QCOMPARE(run.logBytes().startsWith("//////////////////     NTv2 Tessel Log File"),
                 frameServices);
        if (!frameServices) {
            QCOMPARE(dlg.size(), templateSize);
            QVERIFY(run.logBytes().isEmpty());
        }
        // Only the text before the first comma of the file type is compared. The focus must have
        // moved to the sub-grid list, the next thing to choose once a grid is open.
        if (gridOpen) {
            QCOMPARE(QString::fromStdString(dlg.Model().m_strParentFile), setting);
            QCOMPARE(dlg.Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0),
                     QStringLiteral("Binary"));
            QCOMPARE(dlg.focusWidget(), dlg.Combo(kIdSubGrid));
            QVERIFY(dlg.Edit(kIdRadius)->text().isEmpty());
        }
    }

    // A missing default grid is enough to start the log, and no grid's lines can follow the
    // banner.
    void logBanner() {
        CDialogRun run(QStringLiteral("logBanner"));
        run.setDefaultGrid(run.folder + QStringLiteral("/missing.gsb"));
        run.dialog->OnInitDialog();
        const QString text = QString::fromLatin1(run.logBytes());
        // Anchored at both ends, so the log must hold the banner and nothing else. The day and
        // month names must be English and the clock a 12-hour one. The \r\n pairs are matched as
        // they stand in the file, which CDialogRun opens in binary mode.
        static const QRegularExpression banner(QStringLiteral(
            "^/{18} {5}NTv2 Tessel Log File {6}/{24}\r\n\r\n"
            "Created:   (Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), "
            "\\d\\d (January|February|March|April|May|June|July|August|September|October|"
            "November|December) \\d{4}, (0\\d|1[0-2]):[0-5]\\d:[0-5]\\d (AM|PM)\\.\r\n\r\n"
            "Version 1\\.0\r\n/{81}\r\n\r\n$"));
        QVERIFY2(banner.match(text).hasMatch(), qPrintable(text));
    }

    void statusBar() {
        CDialogRun run(QStringLiteral("statusBar"));
        run.setDefaultGrid(run.folder + QStringLiteral("/missing.gsb"));
        CMainDlg& dlg = *run.dialog;
        // The baseline for the checks below, read before start-up adds the bar.
        const QSize templateSize = dlg.size();
        dlg.OnInitDialog();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));

        QStatusBar* bar = dlg.m_wndStatusBar;
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(dlg.width(), templateSize.width());
        // The bar is added below the template and takes no room from it. With a template 300 high,
        // the controls keep rows 0 to 299 and the bar's top is at 300.
        QCOMPARE(dlg.height(), templateSize.height() + bar->height());
        QVERIFY(bar->height() > 0);
        QCOMPARE(bar->geometry().top(), templateSize.height()); // below every control
        for (const ControlTemplate& row : dialogTemplate())
            if (row.id != kIdNone)
                QVERIFY(!dlg.Control(row.id)->geometry().intersects(bar->geometry()));

        // The panes start out filled with spaces, 17 and 7 of them, so a check for empty text
        // would fail.
        QCOMPARE(dlg.StatusPane(0)->text(), QString(17, QLatin1Char(' ')));
        QCOMPARE(dlg.StatusPane(1)->text(), QString(7, QLatin1Char(' ')));
        QCOMPARE(dlg.StatusPane(1)->width(), 130);
        // Pane 0 takes the rest of the bar, left of pane 1.
        QVERIFY(dlg.StatusPane(0)->geometry().right() < dlg.StatusPane(1)->geometry().left());
        QVERIFY(dlg.StatusPane(0)->width() > dlg.width() / 2);
    }

    // Checks the table of tooltips in both directions: a registered control shows the string
    // resource of its own id, and any other control shows none.
    void toolTips() {
        CDialogRun run(QStringLiteral("toolTips"));
        run.setDefaultGrid(run.folder + QStringLiteral("/missing.gsb"));
        CMainDlg& dlg = *run.dialog;
        dlg.OnInitDialog();
        int withTip = 0;
        for (const ControlTemplate& row : dialogTemplate()) {
            if (row.id == kIdNone)
                continue;
            QWidget* control = dlg.Control(row.id);
            const bool registered =
                std::find(kToolTipControls.begin(), kToolTipControls.end(), row.id) !=
                kToolTipControls.end();
            QCOMPARE(control->toolTip(), registered ? QString::fromStdString(stringResource(row.id)) : QString());
            // Adds 1 for a registered control and 0 for another. The total counts template rows,
            // so an id in the table that has no control would leave it short of the expected
            // number.
            withTip += registered;
        }
        QCOMPARE(withTip, 25);
        QCOMPARE(dlg.Control(kIdLatInc)->toolTip(), QStringLiteral("Latitude interval (LAT_INC)"));
        QVERIFY(dlg.Control(kIdHelp)->toolTip().isEmpty());
        QVERIFY(dlg.Control(kIdExit)->toolTip().isEmpty());

        // Hovering shows it.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QWidget* browse = dlg.Control(kIdBrowse);
        QTest::mouseMove(browse, browse->rect().center());
        // The tooltip comes up only after a delay, so the text is polled for instead of read once.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Opens an existing distortion grid"));
    }

    void help_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("no program to open it") << false;
    }
    // The page must be handed to the services in both rows; only the answer to a failed opening
    // differs.
    void help() {
        QFETCH(bool, opens);
        CDialogRun run(QStringLiteral("help"));
        run.services.openSucceeds = opens;
        run.dialog->OnInitDialog();
        // No default grid is set, so start-up has already shown its missing-key box. Without this
        // the count below would be one too high.
        run.services.boxes.clear();
        QTest::mouseClick(run.dialog->Button(kIdHelp), Qt::LeftButton);

        QCOMPARE(run.services.opened.size(), 1);
        const QString page = run.services.opened[0];
        QVERIFY(QFileInfo(page).isFile());
        QVERIFY(page.endsWith(QStringLiteral("index.html")));
        QVERIFY(dialogGrids::readAll(page).contains("NTv2 Tessel"));
        QCOMPARE(run.services.boxes.size(), opens ? 0 : 1);
        if (!opens) {
            QCOMPARE(run.services.boxes[0].caption, QStringLiteral("Help"));
            // The message must name the page, so that the user can open it by hand.
            QVERIFY(run.services.boxes[0].text.contains(page));
        }
    }

    void ending_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << QString("exit");
        QTest::newRow("Escape") << QString("escape");
        QTest::newRow("Close") << QString("close");
    }
    // Asks the dialog to end twice in the row's way: during an extraction, when it must stay open,
    // and afterwards, when it must close.
    void ending() {
        QFETCH(QString, how);
        CDialogRun run(QStringLiteral("ending"));
        QVERIFY(dialogGrids::writeNested(run.folder + QStringLiteral("/nested.gsb")));
        run.setDefaultGrid(run.folder + QStringLiteral("/nested.gsb"));
        CMainDlg& dlg = *run.dialog;
        dlg.OnInitDialog();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto end = [&] {
            if (how == QLatin1String("exit"))
                QTest::mouseClick(dlg.Button(kIdExit), Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.close();
        };
        // Refused while an extraction runs: one begun on the model, its worker held.
        CDialogModel& model = dlg.Model();
        // Goes through the model in the order of a user's edit: enter the field, change its text,
        // leave it.
        auto typed = [&](int id, const std::string& text) {
            model.FocusEntered(id);
            model.TextChanged(id, text);
            model.FocusLeft(id, false);
        };
        // The limits lie inside the fixture's TOP01, 36S to 30S and 150E to 156E, so the model has
        // a valid area to begin an extraction with.
        typed(kIdNewNorth, "31");
        typed(kIdNewSouth, "33.3");
        typed(kIdNewEast, "153.3");
        typed(kIdNewWest, "151");
        typed(kIdNewFile, (run.folder + QStringLiteral("/new.gsb")).toStdString());
        std::function<void(JobOutcome)> finish;
        // Stands in for starting the worker: it keeps the callback and reports success, so the
        // extraction counts as running until the test calls finish.
        model.m_fnLaunchWorker = [&](auto, std::function<void(JobOutcome)> finished) {
            finish = finished;
            return true;
        };
        QVERIFY(model.BeginExtract());
        QVERIFY(model.StartWorker());
        end();
        QVERIFY(dlg.isVisible());
        // Ends the held extraction in the order the model needs: the outcome is delivered,
        // WorkerDone confirms it, and FinishExtract closes the job.
        JobOutcome ended;
        ended.result = kNoSubGridsInLimits;
        finish(ended);
        QVERIFY(model.WorkerDone());
        model.FinishExtract(true);
        // A refused request is not kept for later: the dialog is still open after the extraction
        // and needs a second end().
        QVERIFY(dlg.isVisible());
        end();
        QTRY_VERIFY(!dlg.isVisible());
        // Only the Exit button accepts; Escape and closing the window both count as rejection.
        QCOMPARE(dlg.result(), how == QLatin1String("exit") ? int(QDialog::Accepted)
                                                            : int(QDialog::Rejected));
    }

    void logFile() {
        const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
        QVERIFY(!data.isEmpty()); // set by the test's environment
        QVERIFY(CMainApp::LogFilePath().startsWith(data + QLatin1Char('/')));
        QVERIFY(CMainApp::LogFilePath().endsWith(QStringLiteral("/Tessel.log")));

        // A second run empties the log of the first.
        QDir().mkpath(QFileInfo(CMainApp::LogFilePath()).absolutePath());
        QVERIFY(dialogGrids::writeAll(CMainApp::LogFilePath(), "the first run's lines\r\n"));
        CMainApp app;
        QVERIFY(app.OpenLogFile());
        QVERIFY(app.m_pLogFile != nullptr);
        // Opening writes nothing itself; the banner comes later, from the dialog's start-up.
        QCOMPARE(QFileInfo(CMainApp::LogFilePath()).size(), 0);
        app.CloseLogFile();
    }

    // The whole program once: settings file, log, dialog, Exit, records freed.
    void applicationRun() {
        // Used as one folder, so the test's environment must name a single directory here, not a
        // colon-separated list.
        const QString system = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"));
        const QString folder = dialogGrids::scratchFolder(QStringLiteral("applicationRun"));
        // The extension selects the fixture's encoding, hence the "ASCII" expected at the end.
        const QString grid = folder + QStringLiteral("/nested.asc");
        QVERIFY(dialogGrids::writeNested(grid));
        QVERIFY(QDir().mkpath(system + QStringLiteral("/Trevanic")));
        QVERIFY(dialogGrids::writeAll(system + QStringLiteral("/Trevanic/Zelt 3.0.conf"),
                                      "[3.0/Application/FileLocations]\nDistortionGrid=" +
                                          grid.toUtf8() + "\n"));
        QString shownType;
        // InitInstance doesn't return until the dialog ends, so this is queued beforehand and runs
        // inside the dialog's event loop, trying again every 10 ms until the dialog is visible. It
        // only records the type; a failing QCOMPARE in here would leave the lambda before the
        // click on Exit and the dialog would stay open.
        std::function<void()> exitWhenShown = [&] {
            auto* dlg = qobject_cast<CMainDlg*>(QApplication::activeModalWidget());
            if (dlg == nullptr || !dlg->isVisible()) {
                QTimer::singleShot(10, exitWhenShown);
                return;
            }
            shownType = dlg->Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0);
            QTest::mouseClick(dlg->Button(kIdExit), Qt::LeftButton);
        };
        QTimer::singleShot(0, exitWhenShown);
        CMainApp app;
        // False is the result of a normal run: the dialog has already come and gone inside the
        // call.
        QCOMPARE(app.InitInstance(), false);
        QFile::remove(system + QStringLiteral("/Trevanic/Zelt 3.0.conf"));

        QCOMPARE(shownType, QStringLiteral("ASCII"));
        QVERIFY(app.m_pLogFile == nullptr); // closed
        QVERIFY(dialogGrids::readAll(CMainApp::LogFilePath())
                    .startsWith("//////////////////     NTv2 Tessel Log File"));
    }

    void logFileCannotBeCreated() {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // A plain file where the data folder should be.
        const QString blocker = dialogGrids::scratchFolder(QStringLiteral("noLog")) +
                                QStringLiteral("/file");
        // No folder can be made beneath a plain file, so creating the log has to fail.
        QVERIFY(dialogGrids::writeAll(blocker, "x"));
        qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
        CMainApp app;
        QVERIFY(!app.OpenLogFile());
        qputenv("XDG_DATA_HOME", saved);
        // Later writes go nowhere and harm nothing.
        QVERIFY(app.m_pLogFile != nullptr);
        QVERIFY(std::fputs("a line\r\n", app.m_pLogFile) >= 0);
        app.CloseLogFile();
        // The blocking file is unchanged, so the line written above did not end up in it.
        QCOMPARE(dialogGrids::readAll(blocker), QByteArray("x"));
    }
};

// Supplies main() with the QApplication that widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(DialogFrameTest)
#include "DialogFrameTest.moc"
