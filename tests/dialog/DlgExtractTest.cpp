// The extraction command on the real dialog: every refusal with its box and focus, runs in
// the four encoding pairs whose files equal what tessel-cli writes, a run that finds no
// sub-grid, the log lines, the location example, the offer to view the log, the obsolete
// layout's box, a worker that cannot start, and the dialog while a worker runs.
#include "DialogDriver.h"

#include "CliRunner.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

namespace {
const QString kQuestion = QStringLiteral("Do you wish to view the log file?\n");
const QString kAborted = QStringLiteral("Grid extraction aborted.\n");

QString message(int code) {
    return QString::fromUtf8(resultMessage(code));
}

// The line of a successful outcome box that names the new file and its size.
QString writtenLine(const QString& newFile) {
    const QFileInfo written(newFile);
    return QStringLiteral("%1 (%2 bytes)\n").arg(written.absoluteFilePath()).arg(written.size());
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray crlf(QString text) {
    return text.replace("\n", "\r\n").toUtf8();
}

// The fixture in the obsolete Australian binary layout: the same records, but the four
// integer records (NUM_OREC, NUM_SREC, NUM_FILE, GS_COUNT) without the 4 bytes of padding.
bool makeObsolete(const QString& path) {
    QByteArray in = fileBytes(path);
    QByteArray out;
    constexpr int kRecord = 16;
    constexpr int kHeaderRecords = 11;
    auto isInteger = [](const QByteArray& key) {
        return key == "NUM_OREC" || key == "NUM_SREC" || key == "NUM_FILE" || key == "GS_COUNT";
    };
    auto value = [&](qsizetype at) {
        std::int32_t v;
        std::memcpy(&v, in.constData() + at + 8, 4);
        return v;
    };
    qsizetype at = 0;
    auto copyHeader = [&](const char* countKey) {
        std::int32_t count = 0;
        for (int r = 0; r < kHeaderRecords; ++r, at += kRecord) {
            const QByteArray key = in.mid(at, 8);
            out += in.mid(at, isInteger(key) ? 12 : kRecord);
            if (key == countKey)
                count = value(at);
        }
        return count;
    };
    const std::int32_t subGrids = copyHeader("NUM_FILE");
    for (int s = 0; s < subGrids; ++s) {
        const std::int32_t nodes = copyHeader("GS_COUNT");
        out += in.mid(at, qsizetype(nodes) * kRecord);
        at += qsizetype(nodes) * kRecord;
    }
    out += in.mid(at);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

// Limits (N S E W) inside the grid that cut TOP01, MID01 and FINE01, as tessel-cli takes them.
const QStringList kCuttingLimits = {"--limits", "31", "33.3", "153.3", "151"};
const QStringList kLocationExample = {"--location", "27.3", "153", "10000"};

// What tessel-cli writes for the same grid, new name and packed texts.
QByteArray cliOutput(const QString& grid, const QString& newGrid, const QStringList& mode) {
    std::vector<std::string> args = {"extract", grid.toStdString(), newGrid.toStdString()};
    for (const QString& m : mode)
        args.push_back(m.toStdString());
    args.push_back("--quiet");
    const CliRun run = runCli(args);
    if (run.status != 0) {
        qWarning() << "tessel-cli:" << run.err.c_str();
        return {};
    }
    return fileBytes(newGrid);
}
} // namespace

class DlgExtractTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;

    CMainDlg& dlg() { return *m_ui->dialog; }
    void open(const QString& grid) {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, grid);
        QVERIFY(m_ui->active());
    }
    void typeCuttingLimits() {
        m_ui->typeLimits(kCuttingLimits[1], kCuttingLimits[2], kCuttingLimits[3],
                         kCuttingLimits[4]);
    }
    void expectOutcome(int code) {
        QCOMPARE(m_ui->services.boxes.size(), 1);
        const CScriptedServices::Box& box = m_ui->services.boxes.last();
        QCOMPARE(box.caption, QStringLiteral("Tessel"));
        QCOMPARE(box.text, message(code) +
                               (code != 0 ? kAborted : writtenLine(QString::fromStdString(dlg().Model().m_strNewFile))) +
                               kQuestion);
        if (code == 0)
            QVERIFY(QFileInfo(QString::fromStdString(dlg().Model().m_strNewFile)).size() > 0);
        QCOMPARE(box.icon, code == 0 ? CDialogServices::Icon::Information
                                     : CDialogServices::Icon::Exclamation);
        QCOMPARE(box.buttons, CDialogServices::Buttons::YesNo);
    }
    // The dialog is back in its normal state after a run.
    void expectIdle() {
        QVERIFY(dlg().Model().WorkerDone());
        QVERIFY(!dlg().ExtractionRunning());
        QVERIFY(dlg().Button(kIdExtract)->isEnabled());
        QVERIFY(dlg().Button(kIdExit)->isEnabled());
        QVERIFY(!dlg().Edit(kIdNewFile)->isReadOnly());
        QVERIFY(dlg().findChildren<QProgressBar*>().isEmpty());
    }

private slots:
    void cleanup() { m_ui.reset(); }

    void refusals_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("caption"); // empty: no box at all
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("focus"); // -1: the focus stays where it was; -2: not checked
        const QString naming = "File Naming Error";
        const QString limit = "Grid Limit Error";
        QTest::newRow("empty new file name") << "emptyName"
                                             << ""
                                             << "" << -1;
        QTest::newRow("an empty limit") << "emptyLimit"
                                        << ""
                                        << "" << -1;
        QTest::newRow("empty radius") << "emptyRadius"
                                      << ""
                                      << "" << -1;
        QTest::newRow("the grid's name in other letter case")
            << "otherCase" << naming << message(11) << int(kIdNewFile);
        QTest::newRow("the grid by another spelling")
            << "otherSpelling" << naming << message(11) << int(kIdNewFile);
        QTest::newRow("the grid through a link")
            << "link" << naming << message(11) << int(kIdNewFile);
        QTest::newRow("the grid once .gsb is added")
            << "noExtension" << naming << message(11) << int(kIdNewFile);
        QTest::newRow("north south of south")
            << "northSouth" << limit << message(13) << int(kIdNewNorth);
        QTest::newRow("east west of west") << "eastWest" << limit << message(14) << int(kIdNewWest);
        QTest::newRow("negative radius")
            << "negativeRadius" << limit
            << "Radius (m): \"-1000\" is not a positive number of metres.\nThe radius is the "
               "distance in metres from the known location to each side of the new grid, for "
               "example 10000.\n"
            << int(kIdRadius);
        QTest::newRow("grid path without extension") << "gridWithoutType"
                                                     << "Error"
                                                     << "No Filetype specified" << -1;
        // Disabling the grid controls takes the focus off the sub-grid combo.
        QTest::newRow("grid file gone") << "gridGone"
                                        << "Grid Properties" << message(1) << -2;
        QTest::newRow("grid path longer than the record holds")
            << "longGridPath"
            << "Grid Properties" << message(16) << -1;
        QTest::newRow("name longer than the record holds")
            << "longName" << naming << message(16) << int(kIdNewFile);
        QTest::newRow("extension longer than the record holds")
            << "longExtension" << naming << message(10) << int(kIdNewFile);
    }
    void refusals() {
        QFETCH(QString, scenario);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, focus);
        open("nested.gsb");
        CMainDlg& d = dlg();
        const QString grid = m_ui->gridPath();
        QString newFile = m_ui->path("new.gsb");
        typeCuttingLimits();

        if (scenario == "emptyName") {
            newFile.clear();
        } else if (scenario == "emptyLimit") {
            m_ui->type(kIdNewSouth, "");
        } else if (scenario == "emptyRadius") {
            m_ui->chooseLocationMode();
            m_ui->type(kIdLocationLat, "27.3");
            m_ui->type(kIdLocationLong, "153");
        } else if (scenario == "otherCase") {
            newFile = m_ui->path("NESTED.GSB");
        } else if (scenario == "otherSpelling") {
            newFile = m_ui->path("./sub/../nested.gsb");
            QDir().mkpath(m_ui->path("sub"));
        } else if (scenario == "link") {
            newFile = m_ui->path("link.gsb");
            QVERIFY(QFile::link(grid, newFile));
        } else if (scenario == "noExtension") {
            newFile = m_ui->path("nested");
        } else if (scenario == "northSouth") {
            m_ui->type(kIdNewNorth, "34");
        } else if (scenario == "eastWest") {
            m_ui->type(kIdNewEast, "150");
        } else if (scenario == "negativeRadius") {
            m_ui->chooseLocationMode();
            m_ui->type(kIdLocationLat, "27.3");
            m_ui->type(kIdLocationLong, "153");
            m_ui->type(kIdRadius, "-1000");
        } else if (scenario == "gridWithoutType") {
            // Browse accepts the name; the reader refuses it and Extract is disabled, so
            // only a direct call reaches the check.
            // A grid's content would be read under any name: this file shows none.
            QFile plain(m_ui->path("plain"));
            QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("not a grid\n") > 0);
            plain.close();
            m_ui->services.fileAnswers = {m_ui->path("plain")};
            d.Button(kIdBrowse)->click();
            QVERIFY(!d.Button(kIdExtract)->isEnabled());
        } else if (scenario == "gridGone") {
            QVERIFY(QFile::remove(grid));
        } else if (scenario == "longGridPath") {
            // The reader refuses it as well, so Extract is disabled: a direct call reaches it.
            const QString folder =
                m_ui->path(QString(250, 'a') + "/" + QString(250, 'b') + "/" + QString(100, 'c'));
            QVERIFY(QDir().mkpath(folder));
            const QString longGrid = folder + "/nested.gsb";
            QVERIFY(QFile::copy(grid, longGrid));
            m_ui->services.fileAnswers = {longGrid};
            d.Button(kIdBrowse)->click();
        } else if (scenario == "longName") {
            newFile = m_ui->path(QString(600, 'n') + ".gsb");
        } else if (scenario == "longExtension") {
            newFile = m_ui->path("new.gsbx");
        }
        d.Edit(kIdNewFile)->setText(newFile);
        d.Combo(kIdSubGrid)->setFocus(Qt::TabFocusReason);
        QWidget* before = d.focusWidget();
        const QByteArray gridBefore = fileBytes(grid);

        d.OnExtract(); // what "&Extract" runs

        if (caption.isEmpty()) {
            QVERIFY(m_ui->services.boxes.isEmpty());
        } else {
            QCOMPARE(m_ui->services.boxes.size(), 1);
            QCOMPARE(m_ui->services.boxes[0].caption, caption);
            QCOMPARE(m_ui->services.boxes[0].text, text);
            QCOMPARE(m_ui->services.boxes[0].icon, CDialogServices::Icon::Exclamation);
            QCOMPARE(m_ui->services.boxes[0].buttons, CDialogServices::Buttons::Ok);
        }
        if (focus == -1)
            QCOMPARE(d.focusWidget(), before);
        else if (focus >= 0)
            QCOMPARE(d.focusWidget(), d.Control(focus));
        // Nothing was written, and the grid is untouched.
        QVERIFY(!QFile::exists(m_ui->path("new.gsb")));
        if (scenario != "gridGone")
            QCOMPARE(fileBytes(grid), gridBefore);
        QVERIFY(!m_ui->logText().contains("Beginning new Extraction."));
        if (scenario == "gridGone")
            QVERIFY(!d.Button(kIdExtract)->isEnabled());
    }

    // The computed limits stay in the members after a refusal of their order.
    void refusedLimitsStay() {
        open("nested.gsb");
        m_ui->typeLimits("28", "27.3", "153", "151");
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        dlg().OnExtract();
        QCOMPARE(dlg().Model().m_dNorthLimit, -28.0);
        QCOMPARE(dlg().Model().m_dSouthLimit, -27.5);
        QCOMPARE(dlg().Model().m_dEastLimit, -153.0);
        QCOMPARE(dlg().Model().m_dWestLimit, -151.0);
    }

    void encodings_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::newRow("binary to binary") << "nested.gsb"
                                          << "new.gsb";
        QTest::newRow("binary to ascii") << "nested.gsb"
                                         << "new.asc";
        QTest::newRow("ascii to ascii") << "nested.asc"
                                        << "new.asc";
        QTest::newRow("ascii to binary") << "nested.asc"
                                         << "new.gsb";
    }
    void encodings() {
        QFETCH(QString, input);
        QFETCH(QString, output);
        open(input);
        typeCuttingLimits();
        const QString newFile = m_ui->path(output);
        dlg().Edit(kIdNewFile)->setText(newFile);
        m_ui->extract();

        expectOutcome(0);
        expectIdle();
        // The combo that had the focus was disabled for the run and has it back.
        QCOMPARE(dlg().focusWidget(), dlg().Control(kIdSubGrid));
        const QByteArray written = fileBytes(newFile);
        QVERIFY(written.size() > 0);
        QCOMPARE(written, cliOutput(m_ui->gridPath(), m_ui->path("cli-" + output), kCuttingLimits));
        // The engine's section, then the outcome line and two empty lines, flushed.
        const QByteArray log = m_ui->logText();
        QVERIFY(log.indexOf("Beginning new Extraction.\r\n") >= 0);
        QVERIFY(log.endsWith("\r\n\r\n" + crlf(message(0) + "\n\n")));
        QVERIFY(!log.contains(crlf(kAborted)));
        // Status pane 0 is back to its blanks; pane 1 keeps the border it got.
        QCOMPARE(dlg().StatusPane(0)->text(), QString(17, ' '));
        QVERIFY(dlg().StatusPane(1)->frameShape() != QFrame::NoFrame);
    }

    void locationExample() {
        open("nested.gsb");
        m_ui->chooseLocationMode();
        m_ui->type(kIdLocationLat, "27.3");
        m_ui->type(kIdLocationLong, "153");
        m_ui->type(kIdRadius, "10000");
        const QString newFile = m_ui->path("location.gsb");
        dlg().Edit(kIdNewFile)->setText(newFile);
        m_ui->extract();

        CMainDlg& d = dlg();
        auto nine = [](double v) { return QString::number(v, 'f', 9); };
        QCOMPARE(nine(d.Model().m_dNorthLimit), QStringLiteral("-27.410168796"));
        QCOMPARE(nine(d.Model().m_dSouthLimit), QStringLiteral("-27.589831204"));
        QCOMPARE(nine(d.Model().m_dWestLimit), QStringLiteral("-152.898725922"));
        QCOMPARE(nine(d.Model().m_dEastLimit), QStringLiteral("-153.101274078"));
        expectOutcome(0);
        QCOMPARE(fileBytes(newFile),
                 cliOutput(m_ui->gridPath(), m_ui->path("cli-location.gsb"), kLocationExample));
    }

    void noSubGridInTheLimits() {
        open("nested.gsb");
        m_ui->typeLimits("10", "11", "101", "100");
        const QString newFile = m_ui->path("none.gsb");
        dlg().Edit(kIdNewFile)->setText(newFile);
        const QByteArray before = m_ui->logText();
        m_ui->extract();

        expectOutcome(kNoSubGridsInLimits);
        expectIdle();
        QVERIFY(!QFile::exists(newFile));
        // No engine section; the message alone, then with the aborted line.
        const QString msg = message(kNoSubGridsInLimits);
        QCOMPARE(m_ui->logText(), before + crlf(msg + "\n\n" + msg + kAborted + "\n\n"));
    }

    // An earlier file under the new name is replaced only after a Yes: a typed name, a name
    // left from an earlier run and a Save As choice each bring the question first (default
    // No, naming the file and its size; a write-protected file named so), and No leaves the
    // earlier file's bytes.
    void replaceAsksFirst_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("writeProtected");
        QTest::newRow("typed name") << "typed" << false;
        QTest::newRow("name left from a run") << "leftover" << false;
        QTest::newRow("Save As") << "saveas" << false;
        QTest::newRow("typed name, write-protected") << "typed" << true;
        QTest::newRow("Save As, write-protected") << "saveas" << true;
    }
    void replaceAsksFirst() {
        QFETCH(QString, how);
        QFETCH(bool, writeProtected);
        open("nested.gsb");
        const QString target = m_ui->path("earlier.gsb");
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier release");
        earlier.close();
        if (writeProtected)
            QVERIFY(earlier.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        typeCuttingLimits();
        if (how == "saveas") {
            m_ui->services.fileAnswers = {target};
            QTest::mouseClick(dlg().Button(kIdSaveAs), Qt::LeftButton);
        } else {
            m_ui->type(kIdNewFile, target);
            if (how == "leftover") {
                m_ui->services.boxAnswers = {CDialogServices::Answer::Yes};
                m_ui->extract(); // replaced after a Yes: the outcome box follows
                QCOMPARE(m_ui->services.boxes.size(), 2);
                QVERIFY(QFileInfo(target).size() > 100);
                earlier.open(QIODevice::WriteOnly);
                earlier.write("an earlier release");
                earlier.close();
                m_ui->services.boxes.clear();
            }
            m_ui->extract();
        }
        QCOMPARE(m_ui->services.boxes.size(), 1);
        const CScriptedServices::Box& box = m_ui->services.boxes[0];
        QCOMPARE(box.caption, QStringLiteral("Replace File"));
        QCOMPARE(box.buttons, CDialogServices::Buttons::YesNoDefaultNo);
        QVERIFY2(box.text.contains(target) && box.text.contains("18 bytes"), qPrintable(box.text));
        QCOMPARE(box.text.contains(QStringLiteral("write-protected")), writeProtected);
        QCOMPARE(fileBytes(target), QByteArray("an earlier release"));
        if (writeProtected)
            earlier.setPermissions(earlier.permissions() | QFile::WriteOwner);
    }

    // Enter in the name edit runs Extract with the focus still there: it stays there through
    // the run, so leaving the edit's warning does not pop up in the middle of it. The engine
    // refuses the type (code 10).
    void enterInTheNameEdit() {
        open("nested.gsb");
        typeCuttingLimits();
        m_ui->enter(kIdNewFile);
        QTest::keyClicks(dlg().Edit(kIdNewFile), m_ui->path("new.txt"));
        QTest::keyClick(dlg().Edit(kIdNewFile), Qt::Key_Return);

        expectOutcome(kOutputTypeUnsupported);
        QCOMPARE(dlg().focusWidget(), dlg().Control(kIdNewFile));
        QVERIFY(!QFile::exists(m_ui->path("new.txt")));
    }

    // A name without extension is written as a binary grid with ".gsb" added; the edit keeps
    // the typed name, so a second run writes the same file again.
    void nameWithoutExtension() {
        open("nested.gsb");
        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("plain"));
        m_ui->extract();
        expectOutcome(0);
        QCOMPARE(dlg().Edit(kIdNewFile)->text(), m_ui->path("plain"));
        QCOMPARE(QString::fromStdString(dlg().Model().m_strNewFile), m_ui->path("plain.gsb"));
        // Binary: the first record's value is the 32-bit count 11, not text.
        QVERIFY(fileBytes(m_ui->path("plain.gsb")).startsWith(QByteArray("NUM_OREC\x0b\0\0\0", 12)));
        QVERIFY(QFile::exists(m_ui->path("plain.gsb")));
        m_ui->extract();
        QCOMPARE(QString::fromStdString(dlg().Model().m_strNewFile), m_ui->path("plain.gsb"));
        QVERIFY(!QFile::exists(m_ui->path("plain.gsb.gsb")));
    }

    void viewLog_data() {
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("logThere");
        QTest::addColumn<QString>("box"); // the box after the outcome, if any
        QTest::newRow("started") << true << true << "";
        QTest::newRow("cannot start") << false << true << "NTv2 Tessel";
        QTest::newRow("log missing") << true << false << "";
    }
    void viewLog() {
        QFETCH(bool, starts);
        QFETCH(bool, logThere);
        QFETCH(QString, box);
        open("nested.gsb");
        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        m_ui->services.boxAnswers = {CDialogServices::Answer::Yes};
        m_ui->services.openSucceeds = starts;
        if (!logThere)
            QVERIFY(QFile::remove(m_ui->logPath()));
        m_ui->extract();

        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Tessel"));
        QCOMPARE(m_ui->services.opened, logThere ? QStringList{m_ui->logPath()} : QStringList{});
        QCOMPARE(m_ui->services.boxes.size(), box.isEmpty() ? 1 : 2);
        if (!box.isEmpty()) {
            QCOMPARE(m_ui->services.boxes[1].caption, box);
            // Where the log is, rather than a hint that it might be gone.
            QCOMPARE(m_ui->services.boxes[1].text,
                     QStringLiteral("Could not load:  \"xdg-open\"\n\nNo program could be "
                                    "started to show the log file.\nThe log file is:\n") +
                         QFileInfo(m_ui->logPath()).absoluteFilePath() + "\n");
        }
    }

    // A grid in the obsolete layout, opened with Browse after a start without default grid
    // (so without status bar): the box, with the address from the settings store or the
    // default one, and then the run all the same.
    void obsoleteLayout_data() {
        QTest::addColumn<QString>("setting"); // empty: none stored
        QTest::addColumn<QString>("address");
        QTest::newRow("address from the settings") << "https://example.org/agencies"
                                                   << "https://example.org/agencies";
        QTest::newRow("default address") << ""
                                         << "https://www.icsm.gov.au/";
    }
    void obsoleteLayout() {
        QFETCH(QString, setting);
        QFETCH(QString, address);
        open(QString());
        const QString grid = m_ui->path("old.gsb");
        QCOMPARE(writeFixtureGrid(grid.toStdString(), FixtureKind::Nested), 0);
        QVERIFY(makeObsolete(grid));
        if (!setting.isEmpty())
            m_ui->services.setSetting(kDefaultGridKey, "ObsoleteFormatInfoUrl", setting);
        m_ui->services.fileAnswers = {grid};
        dlg().Button(kIdBrowse)->click();
        QCOMPARE(dlg().Edit(kIdFileType)->text().section(QLatin1Char(','), 0, 0),
                 QStringLiteral("Binary (Australian)"));
        QVERIFY(dlg().m_wndStatusBar == nullptr);

        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.asc"));
        m_ui->extract();

        QCOMPARE(m_ui->services.boxes.size(), 2);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Obsolete File Format"));
        QCOMPARE(m_ui->services.boxes[0].text,
                 "The distortion grid file you have selected is an obsolete binary file format "
                 "and should be updated.\nTo obtain the latest version of the grid file for "
                 "your area, contact your State's land information\nagency from the following "
                 "website:\n\n\t\t " +
                     address + " \n\nSee the Online help for details on NTv2 Binary Files.");
        QCOMPARE(m_ui->services.boxes[1].caption, QStringLiteral("Tessel"));
        QCOMPARE(m_ui->services.boxes[1].text,
                 message(0) + writtenLine(QString::fromStdString(dlg().Model().m_strNewFile)) + kQuestion);
        QCOMPARE(fileBytes(m_ui->path("new.asc")),
                 cliOutput(grid, m_ui->path("cli-new.asc"), kCuttingLimits));
    }

    void workerCannotStart() {
        open("nested.gsb");
        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        dlg().Model().m_fnLaunchWorker = [](auto, auto) { return false; };
        m_ui->extract(); // returns: nothing waits for a flag no worker would clear

        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("Error"));
        QVERIFY(m_ui->services.boxes[0].text.contains("could not be started"));
        expectIdle();
        QVERIFY(!QFile::exists(m_ui->path("new.gsb")));
        QVERIFY(m_ui->logText().endsWith(crlf(kAborted + "\n\n")));
    }

    // A code without a text in the message table gets a generic one, and counts as a failure.
    void resultCodeWithoutMessage() {
        open("nested.gsb");
        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        std::thread worker;
        dlg().Model().m_fnLaunchWorker = [&](auto, std::function<void(JobOutcome)> finished) {
            worker = std::thread([finished] {
                JobOutcome outcome;
                outcome.result = 99;
                finished(outcome);
            });
            return true;
        };
        m_ui->extract();
        worker.join();

        const QString text =
            QStringLiteral("No message is known for result code 99.\n");
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].text, text + kAborted + kQuestion);
        QVERIFY(m_ui->logText().endsWith(crlf(text + "\n\n" + text + kAborted + "\n\n")));
    }

    // While the worker runs: every command is off, the dialog cannot be closed, a second
    // Extract does nothing, and the status bar shows the progress and the running text.
    void whileTheWorkerRuns() {
        open("nested.gsb");
        typeCuttingLimits();
        dlg().Edit(kIdNewFile)->setText(m_ui->path("new.gsb"));
        CMainDlg* d = m_ui->dialog.get();

        std::atomic<bool> release{false};
        std::thread worker;
        d->Model().m_fnLaunchWorker = [&](std::function<JobOutcome()> run,
                                          std::function<void(JobOutcome)> finished) {
            worker = std::thread([&release, run, finished] {
                release.wait(false); // until the checks below have run
                finished(run());
            });
            return true;
        };
        struct Seen {
            bool running = false, extractEnabled = true, exitEnabled = true, closed = true;
            bool stillShown = false, nameEditable = true, editsLookDisabled = true;
            QString pane0;
            int progressMaximum = -1;
        } seen;
        QTimer watch;
        watch.setInterval(5);
        int ticks = 0;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (release.load())
                return;
            if (!d->StatusPane(0)->text().startsWith("Extracting ")) {
                if (++ticks == 2000) { // never shown: let the run end, the checks fail
                    release = true;
                    release.notify_one();
                }
                return; // the first refresh comes with the first poll
            }
            seen.running = d->ExtractionRunning() && !d->Model().WorkerDone();
            seen.extractEnabled = d->Button(kIdExtract)->isEnabled();
            seen.exitEnabled = d->Button(kIdExit)->isEnabled();
            seen.nameEditable = d->Edit(kIdNewFile)->isEnabled();
            // Every typed edit is disabled, or looks so where it keeps the focus.
            for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest, kIdNewFile}) {
                QLineEdit* e = d->Edit(id);
                const bool looksDisabled =
                    !e->isEnabled() ||
                    (e->isReadOnly() && e->palette().color(QPalette::Base) ==
                                            e->palette().color(QPalette::Disabled, QPalette::Window));
                seen.editsLookDisabled = seen.editsLookDisabled && looksDisabled;
            }
            seen.closed = d->close();
            QTest::keyClick(d, Qt::Key_Escape);
            seen.stillShown = d->isVisible();
            seen.pane0 = d->StatusPane(0)->text();
            auto bars = d->m_wndStatusBar->findChildren<QProgressBar*>();
            seen.progressMaximum = bars.size() == 1 ? bars[0]->maximum() : -1;
            d->OnExtract(); // a second one: nothing happens
            release = true;
            release.notify_one();
        });
        watch.start();
        m_ui->extract();
        watch.stop();
        worker.join();

        QVERIFY(seen.running);
        QVERIFY(!seen.extractEnabled);
        QVERIFY(!seen.exitEnabled);
        QVERIFY(!seen.nameEditable);
        QVERIFY(seen.editsLookDisabled);
        QVERIFY(!seen.closed);
        QVERIFY(seen.stillShown);
        QCOMPARE(seen.pane0, QStringLiteral("Extracting ...")); // no sub-grid named yet
        QCOMPARE(seen.progressMaximum, 100);
        expectOutcome(0); // one outcome: the second Extract did not run
        expectIdle();
        QVERIFY(d->isVisible());
    }
};

QTEST_MAIN(DlgExtractTest)
#include "DlgExtractTest.moc"
