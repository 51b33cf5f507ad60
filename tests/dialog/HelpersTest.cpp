// The dialog's helpers: path pieces, the file test, starting a program, the angle display
// form, and the Qt services' settings store and file chooser.
#include "DialogGrids.h"
#include "DmsText.h"
#include "FileSelector.h"
#include "QtServices.h"
#include "ScriptedServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

// Checks the text helpers, the program launch and the file chooser behind the dialog. Table tests
// come in pairs: Qt Test runs the _data slot first and then the test of the same name once for
// each row. The launch and the selection request run against CScriptedServices, which hands out
// prepared answers and records the calls, so no program or window appears. The settings and
// chooser tests use CQtServices on real files and a real QFileDialog, for which QTEST_MAIN
// supplies the QApplication.
class HelpersTest : public QObject {
    Q_OBJECT

private slots:
    void pathPieces_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("full path") << "/grids/new.asc" << "/grids" << "new.asc" << "asc";
        // Without a separator both folder and name come back empty, while the extension is still
        // found. A caller that may hold a bare name has to use the path itself.
        QTest::newRow("bare name") << "new.gsb" << "" << "" << "gsb";
        QTest::newRow("no extension") << "/grids/new" << "/grids" << "new" << "";
        // The extension is looked for after the last separator; otherwise this path would give
        // "grids/new".
        QTest::newRow("point in a folder") << "/my.grids/new" << "/my.grids" << "new" << "";
        QTest::newRow("last point counts") << "/g/a.b.gsb" << "/g" << "a.b.gsb" << "gsb";
        QTest::newRow("root") << "/new.gsb" << "" << "new.gsb" << "gsb";
        QTest::newRow("empty") << "" << "" << "" << "";
        QTest::newRow("non-ASCII") << QString::fromUtf8("/gr\u00F6\u00DFe/n\u00E9.asc")
                                   << QString::fromUtf8("/gr\u00F6\u00DFe")
                                   << QString::fromUtf8("n\u00E9.asc") << "asc";
#if defined(_WIN32)
        QTest::newRow("backslashes") << "C:\\grids\\new.asc" << "C:\\grids" << "new.asc" << "asc";
        QTest::newRow("point in a folder, backslashes")
            << "C:\\my.grids\\new" << "C:\\my.grids" << "new" << "";
#endif
    }
    void pathPieces() {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(CFileSelector::FolderOf(path), folder);
        QCOMPARE(CFileSelector::FileNameOf(path), name);
        QCOMPARE(CFileSelector::ExtensionOf(path), extension);
    }

    void fileExists() {
        const QString folder = dialogGrids::scratchFolder(QStringLiteral("fileExists"));
        const QString file = folder + QStringLiteral("/grid.gsb");
        QVERIFY(dialogGrids::writeAll(file, "x"));
        QVERIFY(CFileSelector::FileExists(file));
        // A folder counts as existing too, so true does not promise something that can be opened
        // and read as a file.
        QVERIFY(CFileSelector::FileExists(folder));
        QVERIFY(!CFileSelector::FileExists(folder + QStringLiteral("/missing.gsb")));
        QVERIFY(!CFileSelector::FileExists(QString()));
    }

    void launchWithFile_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("result");
        QTest::newRow("started") << true << true << 1;
        QTest::newRow("program cannot start") << true << false << 0;
        QTest::newRow("missing file, nothing started") << false << true << -1;
    }
    void launchWithFile() {
        QFETCH(bool, exists);
        QFETCH(bool, starts);
        QFETCH(int, result);
        const QString file =
            dialogGrids::scratchFolder(QStringLiteral("launch")) + QStringLiteral("/Tessel.log");
        if (exists)
            QVERIFY(dialogGrids::writeAll(file, "log"));
        CScriptedServices services;
        services.startSucceeds = starts;
        QCOMPARE(CFileSelector(services, nullptr).LaunchWithFile(file, QStringLiteral("editor")),
                 result);
        // A start that fails is recorded as well: the second row expects result 0 and still one
        // entry.
        QCOMPARE(services.starts.size(), exists ? 1 : 0);
        if (exists) {
            QCOMPARE(services.starts[0].program, QStringLiteral("editor"));
            QCOMPARE(services.starts[0].arguments, QStringList{file});
        }
    }

    void selectFilePassesTheRequest() {
        CScriptedServices services;
        // One answer is queued for two calls; the second call finds none left and plays the
        // cancelled case.
        services.fileAnswers << QStringLiteral("/grids/chosen.asc");
        CFileSelector selector(services, nullptr);
        QCOMPARE(selector.SelectFile(true, QStringLiteral("/grids"), QStringLiteral("new.gsb"),
                                     QStringLiteral("Title"), QStringLiteral("gsb"),
                                     QStringLiteral("B (*.gsb)|*.gsb||"), 1),
                 QStringLiteral("/grids/chosen.asc"));
        QCOMPARE(services.fileRequests.size(), 1);
        // The reference points into the recorded list, so it is read before the next SelectFile,
        // which may grow the list and move its entries.
        const CDialogServices::FileRequest& request = services.fileRequests[0];
        QVERIFY(request.save);
        QCOMPARE(request.folder, QStringLiteral("/grids"));
        QCOMPARE(request.name, QStringLiteral("new.gsb"));
        QCOMPARE(request.title, QStringLiteral("Title"));
        QCOMPARE(request.defaultExtension, QStringLiteral("gsb"));
        QCOMPARE(request.filter, QStringLiteral("B (*.gsb)|*.gsb||"));
        QCOMPARE(request.selectedFilter, 1);
        // Cancelled: empty text.
        QVERIFY(selector.SelectFile(false, {}, {}, {}, {}, {}, 2).isEmpty());
    }

    void packedToDmsText_data() {
        QTest::addColumn<QString>("packed");
        QTest::addColumn<QString>("shown");
        const QString d(QChar(0x00B0));
        // The conversion works on the text: what precedes the point is the degrees, the next two
        // digits are the minutes and the rest the seconds. Here 3015 splits into 30 and 15.
        QTest::newRow("-27.3015") << "-27.3015" << "-27" + d + " 30' 15\"";
        // Missing digits are filled with zeros on the right, so .5 means 50 minutes, not 5 minutes
        // and not half a degree.
        QTest::newRow("153.5") << "153.5" << "153" + d + " 50' 00\"";
        QTest::newRow("27.3") << "27.3" << "27" + d + " 30' 00\"";
        QTest::newRow("27") << "27" << "27" + d + " 00' 00\"";
        QTest::newRow(".25") << ".25" << "0" + d + " 25' 00\"";
        // Degrees are copied as typed, so a lone minus stays without a zero, although ".25" above
        // gains one.
        QTest::newRow("-.5") << "-.5" << "-" + d + " 50' 00\"";
        QTest::newRow("27.123456") << "27.123456" << "27" + d + " 12' 3456\"";
        QTest::newRow("27.3060, no carry") << "27.3060" << "27" + d + " 30' 60\"";
        QTest::newRow("empty") << "" << d + " 00' 00\"";
        // The display form has no point, so the whole text passes as degrees and a second set of
        // minutes and seconds is added. Convert packed text once and keep it apart from what is
        // shown.
        QTest::newRow("display form again") << "27" + d + " 30' 00\""
                                            << "27" + d + " 30' 00\"" + d + " 00' 00\"";
    }
    void packedToDmsText() {
        QFETCH(QString, packed);
        QFETCH(QString, shown);
        QCOMPARE(PackedToDmsText(packed), shown);
    }

    void packedText() {
        QCOMPARE(PackedText(-10.3), QStringLiteral("-10.3000"));
        // Four decimals hold two digits of minutes and two of seconds: 0.0030 is 30 seconds.
        QCOMPARE(PackedText(0.003), QStringLiteral("0.0030"));
    }

    void nameFilters() {
        QCOMPARE(nameFiltersOf(QStringLiteral(
                     "NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc||")),
                 QStringList({QStringLiteral("NTv2 Binary Grid File (*.gsb)"),
                              QStringLiteral("NTv2 ASCII Grid File (*.asc)")}));
        // Qt reads the patterns from brackets, separated by blanks, so they are appended here and
        // the semicolon becomes a blank.
        QCOMPARE(nameFiltersOf(QStringLiteral("Logs|*.log;*.txt||")),
                 QStringList({QStringLiteral("Logs (*.log *.txt)")}));
        QVERIFY(nameFiltersOf(QString()).isEmpty());
    }

#if !defined(_WIN32)
    // The system-wide settings file that stands in for the registry.
    void machineSetting_data() {
        QTest::addColumn<QString>("product"); // one settings file per row
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("value");
        using S = CDialogServices::Setting;
        // Empty content tells the test to write no file; a missing file and a missing group give
        // the same KeyMissing.
        QTest::newRow("no file") << "None" << QByteArray() << int(S::KeyMissing) << "";
        QTest::newRow("file without the key")
            << "Other" << QByteArray("[3.0/Application/Other]\nX=1\n") << int(S::KeyMissing)
            << "";
        QTest::newRow("key without the value")
            << "NoValue" << QByteArray("[3.0/Application/FileLocations]\nOther=1\n")
            << int(S::ValueMissing) << "";
        QTest::newRow("value") << "Value"
                               << QByteArray("[3.0/Application/FileLocations]\n"
                                             "DistortionGrid=/grids/aus 2.gsb\n")
                               << int(S::Found) << "/grids/aus 2.gsb";
    }
    void machineSetting() {
        QFETCH(QString, product);
        QFETCH(QByteArray, content);
        QFETCH(int, found);
        QFETCH(QString, value);
        // The variable is used as the name of one folder, so the environment must not put a
        // colon-separated list in it.
        const QString system = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"));
        QVERIFY(!system.isEmpty()); // set by the test's environment
        QDir().mkpath(system + QStringLiteral("/Trevanic"));
        const QString file = system + QStringLiteral("/Trevanic/Zelt ") + product +
                             QStringLiteral(".conf");
        QFile::remove(file);
        if (!content.isEmpty())
            QVERIFY(dialogGrids::writeAll(file, content));

        CQtServices services;
        // The start value proves that a failed read clears the output: the rows without a value
        // expect empty text, not "stale".
        QString read = QStringLiteral("stale");
        // The second and third parts of the key name the folder and the file, and the rest becomes
        // the group, with slashes for backslashes.
        const QString key = QStringLiteral("SOFTWARE\\Trevanic\\Zelt ") + product +
                            QStringLiteral("\\3.0\\Application\\FileLocations");
        QCOMPARE(int(services.ReadMachineSetting(key, QStringLiteral("DistortionGrid"), read)),
                 found);
        QCOMPARE(read, value);
    }
#endif

    // The real file chooser, answered by a timer: the default extension is added, the
    // preselected filter is shown, and saving refuses a folder that does not exist.
    void qtFileChooser() {
#if defined(__SANITIZE_THREAD__)
        QSKIP("The chooser's file system model runs threads inside Qt, which ThreadSanitizer "
              "cannot see synchronise");
#endif
        const QString folder = dialogGrids::scratchFolder(QStringLiteral("chooser"));
        CQtServices services;
        CDialogServices::FileRequest request;
        request.save = true;
        request.folder = folder;
        request.name = QStringLiteral("first");
        request.title = QStringLiteral("Select the NTv2 distortion grid file...");
        request.defaultExtension = QStringLiteral("gsb");
        request.filter =
            QStringLiteral("NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc||");
        // Filters count from 1, so 2 preselects the ASCII pair. The default extension stays gsb,
        // which lets the last check tell the two apart.
        request.selectedFilter = 2;

        // The lambda below holds these by reference and runs from timers while ChooseFile blocks,
        // so they outlive its use of them. It also re-arms itself, which is why it is stored in a
        // named std::function.
        QStringList seenFilters;
        int dialogsSeen = 0;
        // Each time a chooser is up: note it, then type a name and confirm. The first name
        // lies in a missing folder, so the chooser must come back once.
        std::function<void()> answer = [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* warning = QApplication::activeModalWidget();
            if (chooser == nullptr && warning != nullptr) {
                // The missing-folder warning: dismiss it.
                QTest::keyClick(warning, Qt::Key_Enter);
                QTimer::singleShot(0, answer);
                return;
            }
            if (chooser == nullptr) {
                QTimer::singleShot(10, answer);
                return;
            }
            ++dialogsSeen;
            seenFilters << chooser->selectedNameFilter();
            // The object name belongs to the edit inside Qt's own dialog; a native system chooser
            // has no such child.
            auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(dialogsSeen == 1 ? folder + QStringLiteral("/nowhere/grid")
                                           : folder + QStringLiteral("/grid"));
            // Queued, so that the next look is armed and this handler has returned before accept
            // runs. Confirming the first name leads to a warning, which waits in an event loop of
            // its own.
            QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
            if (dialogsSeen == 1)
                QTimer::singleShot(0, answer);
        };
        QTimer::singleShot(0, answer);
        const QString chosen = services.ChooseFile(nullptr, request);

        QCOMPARE(dialogsSeen, 2);
        QCOMPARE(seenFilters.value(0), QStringLiteral("NTv2 ASCII Grid File (*.asc)"));
        QCOMPARE(chosen, QDir::toNativeSeparators(folder + QStringLiteral("/grid.gsb")));
    }
};

QTEST_MAIN(HelpersTest)
#include "HelpersTest.moc"
