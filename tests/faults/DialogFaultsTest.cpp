// Fault injection through the dialog's own path: a grid opened at start-up, then changed or
// given a new file that cannot be written, then "&Extract" (or Browse for a grid that cannot
// be opened). Each row: the box, what the log says, the dialog back at rest, and the grid's
// bytes as they were before the fault.
#include "DialogDriver.h"

#include "CliRunner.h"

#include <QCryptographicHash>
#include <QProgressBar>

#include <filesystem>
#include <unistd.h>

namespace {
const QString kQuestion = QStringLiteral("Do you wish to view the log file?\n");
const QString kAborted = QStringLiteral("Grid extraction aborted.\n");
// N S E W around MID01, as typed and as tessel-cli takes them.
const QStringList kLimits = {"32", "34", "154", "152"};

QString message(int code) {
    return QString::fromUtf8(resultMessage(code));
}

QByteArray checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QByteArray crlf(QString text) {
    return text.replace("\n", "\r\n").toUtf8();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

// The nested fixture with another header angle unit: the same nodes under other numbers.
bool writeNestedIn(const QString& path, const char* unit) {
    FixtureOptions options;
    options.gsType = unit;
    return writeFixtureGrid(path.toStdString(), FixtureKind::Nested, options) == 0;
}

QString deepFolder(const QString& base) {
    QString p = base;
    for (char c : {'a', 'b', 'c'})
        p += "/" + QString(200, QChar(c));
    QDir().mkpath(p);
    return p;
}
} // namespace

class DialogFaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CDialogDriver> m_ui;

private slots:
    void cleanup() { m_ui.reset(); }

    void faults_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("grid"); // file name of the grid opened at start-up
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("code"); // the message shown; -1: the text column below
        QTest::addColumn<bool>("ran"); // the engine wrote its log section
        const QString outcome = "Tessel";
        const QString props = "Grid Properties";
        const QString naming = "File Naming Error";
        // Refused with the names, before the grid is read again: no log section, as in the CLI.
        QTest::newRow("binary output linked to a device") << "fullBinary"
                                                          << "nested.gsb" << naming << 17 << false;
        QTest::newRow("ASCII output linked to a device") << "fullAscii"
                                                         << "nested.gsb" << naming << 17 << false;
        QTest::newRow("output folder missing") << "folderMissing"
                                               << "nested.gsb" << outcome << 9 << false;
        QTest::newRow("output folder read-only") << "folderReadOnly"
                                                 << "nested.gsb" << outcome << 9 << false;
        QTest::newRow("output folder where nobody may create files (/sys)")
            << "folderSys"
            << "nested.gsb" << outcome << 9 << false;
        QTest::newRow("grid cut inside a sub-grid after it was opened")
            << "cutAfterOpen"
            << "nested.gsb" << props << 3 << false;
        QTest::newRow("ASCII grid cut inside a sub-grid after it was opened")
            << "cutAfterOpen"
            << "nested.asc" << props << 3 << false;
        QTest::newRow("grid replaced by another grid after it was opened")
            << "replacedByGrid"
            << "nested.gsb" << outcome << 0 << true;
        QTest::newRow("grid replaced by a file that is no grid after it was opened")
            << "replacedByText"
            << "nested.gsb" << props << 3 << false;
        QTest::newRow("the grid through a hard link") << "hardLink"
                                                      << "nested.gsb" << naming << 11 << false;
        QTest::newRow("paths with spaces and non-ASCII letters")
            << "unusualPaths"
            << "Küstennetz Ä 1.gsb" << outcome << 0 << true;
        QTest::newRow("new path longer than the header field, in existing folders")
            << "longNewPath"
            << "nested.gsb" << naming << 16 << false;
        // Browse shows no box when a grid cannot be read: it leaves the dialog without an
        // open grid, and Extract disabled.
        QTest::newRow("Browse: a grid path longer than the header field") << "longGridPath"
                                                                          << "nested.gsb"
                                                                          << "" << 16 << false;
        QTest::newRow("Browse: an ASCII grid with LF line ends") << "browseLf"
                                                                 << "nested.asc"
                                                                 << "" << 4 << false;
    }

    void faults() {
        QFETCH(QString, scenario);
        QFETCH(QString, grid);
        QFETCH(QString, caption);
        QFETCH(int, code);
        QFETCH(bool, ran);
        if (scenario == "folderReadOnly" && geteuid() == 0)
            QSKIP("running as root, which writes into read-only folders; see the /sys row");
        m_ui = std::make_unique<CDialogDriver>(
            TESSEL_TEST_TMP "/" + QString(QTest::currentDataTag()).replace(' ', '_'), grid);
        QVERIFY(m_ui->active());
        CMainDlg& d = *m_ui->dialog;
        m_ui->typeLimits(kLimits[0], kLimits[1], kLimits[2], kLimits[3]);
        QString gridPath = m_ui->gridPath(); // the file whose bytes must survive
        QString newFile = m_ui->path("new.gsb");
        QString cliGrid; // set when the new file must equal what tessel-cli writes from it
        bool browse = false;

        if (scenario == "fullBinary" || scenario == "fullAscii") {
            newFile = m_ui->path(scenario == "fullBinary" ? "full.gsb" : "full.asc");
            QVERIFY(QFile::link("/dev/full", newFile));
        } else if (scenario == "folderMissing") {
            newFile = m_ui->path("gone/new.gsb");
        } else if (scenario == "folderReadOnly") {
            QVERIFY(QDir().mkpath(m_ui->path("locked")));
            QVERIFY(
                QFile::setPermissions(m_ui->path("locked"), QFile::ReadOwner | QFile::ExeOwner));
            newFile = m_ui->path("locked/new.gsb");
        } else if (scenario == "folderSys") {
            newFile = "/sys/tessel-new.gsb";
        } else if (scenario == "cutAfterOpen") {
            QFile file(gridPath);
            QVERIFY(file.resize(file.size() / 2));
        } else if (scenario == "replacedByGrid") {
            // Replaced, not rewritten: a new file under the old name, as a copy tool does.
            QVERIFY(writeNestedIn(m_ui->path("other.gsb"), "DEGREES"));
            QVERIFY(QFile::remove(gridPath));
            QVERIFY(QFile::rename(m_ui->path("other.gsb"), gridPath));
            cliGrid = m_ui->path("copy-of-replacement.gsb");
            QVERIFY(QFile::copy(gridPath, cliGrid));
        } else if (scenario == "replacedByText") {
            QVERIFY(writeBytes(m_ui->path("text.gsb"), "NTv2 grid, to follow\r\n"));
            QVERIFY(QFile::remove(gridPath));
            QVERIFY(QFile::rename(m_ui->path("text.gsb"), gridPath));
        } else if (scenario == "hardLink") {
            newFile = m_ui->path("hard.gsb");
            std::error_code ec;
            std::filesystem::create_hard_link(gridPath.toStdString(), newFile.toStdString(), ec);
            QVERIFY(!ec);
        } else if (scenario == "unusualPaths") {
            QVERIFY(QDir().mkpath(m_ui->path("Ausgabe ø é")));
            newFile = m_ui->path("Ausgabe ø é/neues Gitter ñ.asc");
            cliGrid = gridPath;
        } else if (scenario == "longNewPath") {
            newFile = deepFolder(m_ui->path("deep")) + "/new.gsb";
        } else if (scenario == "longGridPath") {
            gridPath = deepFolder(m_ui->path("deep")) + "/nested.gsb";
            QVERIFY(QFile::copy(m_ui->gridPath(), gridPath));
            browse = true;
        } else if (scenario == "browseLf") {
            QFile file(m_ui->gridPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            gridPath = m_ui->path("unix.asc");
            QVERIFY(writeBytes(gridPath, file.readAll().replace("\r\n", "\n")));
            browse = true;
        }
        const QByteArray before = checksum(gridPath);
        const QByteArray logBefore = m_ui->logText();

        if (browse) {
            m_ui->services.fileAnswers = {gridPath};
            d.Button(kIdBrowse)->click();
        } else {
            d.Edit(kIdNewFile)->setText(newFile);
            m_ui->extract();
        }

        if (caption.isEmpty()) {
            QVERIFY(m_ui->services.boxes.isEmpty());
            QCOMPARE(d.Model().OpenGrid(gridPath.toStdString()), code); // the read's code
            QCOMPARE(m_ui->logText(), logBefore);
        } else {
            QCOMPARE(m_ui->services.boxes.size(), 1);
            QCOMPARE(m_ui->services.boxes.last().caption, caption);
        }
        if (caption.isEmpty()) {
        } else if (caption == "Tessel") {
            const CScriptedServices::Box& box = m_ui->services.boxes.last();
            const QFileInfo written(QString::fromStdString(m_ui->dialog->Model().m_strNewFile));
            const QString writtenLine =
                QStringLiteral("%1 (%2 bytes)\n").arg(written.absoluteFilePath()).arg(written.size());
            if (code == 0) {
                QCOMPARE(box.text, message(code) + writtenLine + kQuestion);
            } else {
                // A failure names the file it failed at; the wording after it is the system's.
                QVERIFY2(box.text.startsWith(message(code) + kAborted), qPrintable(box.text));
                QVERIFY2(box.text.endsWith(kQuestion), qPrintable(box.text));
            }
            QCOMPARE(box.icon, code == 0 ? CDialogServices::Icon::Information
                                         : CDialogServices::Icon::Exclamation);
            // The outcome follows the engine's section: the message, and after a failure the
            // message again with the aborted line.
            const QByteArray log = m_ui->logText();
            QByteArray tail = crlf(message(code) + "\n\n");
            if (code != 0)
                tail += crlf(message(code) + kAborted);
            // A create or write that failed says why in the system's words, on the box and in
            // the log alike.
            if (code == 9 || code == 15) {
                const qsizetype at = log.lastIndexOf(tail);
                QVERIFY2(at >= 0, log.constData());
                const QByteArray rest = log.mid(at + tail.size());
                QVERIFY2(rest.startsWith("The system says: ") && rest.trimmed().endsWith('.') &&
                             rest.count('\n') == rest.count("\r\n"),
                         rest.constData());
                QVERIFY2(box.text.contains("The system says: "), qPrintable(box.text));
            } else {
                if (code != 0)
                    tail += crlf("\n\n");
                QVERIFY2(log.endsWith(tail), log.constData());
            }
        } else {
            const CScriptedServices::Box& box = m_ui->services.boxes.last();
            QCOMPARE(box.text, message(code));
            QCOMPARE(box.icon, CDialogServices::Icon::Exclamation);
            QCOMPARE(m_ui->logText(), logBefore); // refused before a run: nothing logged
        }
        const QByteArray log = m_ui->logText();
        QCOMPARE(log.contains("Beginning new Extraction.\r\n"), ran);
        if (ran) {
            QVERIFY(log.contains(("NTv2 Grid file:    " + gridPath + "\r\n").toUtf8()));
            QVERIFY(log.contains(("Extract to file:   " + newFile + "\r\n").toUtf8()));
        }
        if (caption == "Grid Properties" || caption.isEmpty())
            QVERIFY(!d.Button(kIdExtract)->isEnabled()); // no open grid until the next Browse

        // At rest again, with the grid's bytes as they were.
        QVERIFY(d.Model().WorkerDone());
        QVERIFY(!d.ExtractionRunning());
        QVERIFY(d.findChildren<QProgressBar*>().isEmpty());
        QCOMPARE(checksum(gridPath), before);
        if (!cliGrid.isEmpty()) {
            // The grid as it is now, never a mix with the header read at start-up.
            std::vector<std::string> args = {"extract", cliGrid.toStdString(),
                                             m_ui->path("cli.asc").toStdString(), "--quiet",
                                             "--limits"};
            for (const QString& l : kLimits)
                args.push_back(l.toStdString());
            if (!newFile.endsWith(".asc"))
                args[2] = m_ui->path("cli.gsb").toStdString();
            QCOMPARE(runCli(args).status, 0);
            QCOMPARE(checksum(newFile), checksum(QString::fromStdString(args[2])));
        } else if (code != 0 && code != 17 && code != 11) {
            QVERIFY(!QFile::exists(newFile));
        }
    }
};

QTEST_MAIN(DialogFaultsTest)
#include "DialogFaultsTest.moc"
