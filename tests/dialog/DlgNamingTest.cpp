// New grid file naming on the real dialog: what Save As proposes, the "Filename Conflict"
// loop, and the "WARNING" box when the user leaves the name edit.
#include "DialogDriver.h"

namespace {
const QString kTitle = QStringLiteral("Select the NTv2 distortion grid file...");
// The two NTv2 filters first, then the Geodetic TIFF grids a new grid may also be.
const QString kFilter =
    QStringLiteral("NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc|"
                   "Geodetic TIFF Grid File (*.tif)|*.tif;*.tiff||");
const QString kConflictText =
    QStringLiteral("The new grid filename can not be the same as the original grid file.\n"
                   "\t     Please specify a new filename.");
const QString kWarningText = QStringLiteral(
    "The file extension you have entered is an\nunrecognised Distortion Grid filetype.");
} // namespace

class DlgNamingTest : public CNestedGridSuite {
    Q_OBJECT

private slots:
    void saveAsProposal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("filter");
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "gsb" << 1;
        QTest::newRow("ascii name") << "/grids/new.asc"
                                    << "/grids"
                                    << "new.asc"
                                    << "asc" << 2;
        QTest::newRow("no extension") << "/grids/new"
                                      << "/grids"
                                      << "new"
                                      << "gsb" << 1;
        QTest::newRow("bare name") << "new.gsb"
                                   << ""
                                   << ""
                                   << "gsb" << 1;
        QTest::newRow("upper-case GSB") << "/grids/new.GSB"
                                        << "/grids"
                                        << "new.GSB"
                                        << "GSB" << 2;
        // The extension is the last name's own: none here, so ".gsb" as for "/grids/new".
        QTest::newRow("point in a folder") << "/my.grids/new"
                                           << "/my.grids"
                                           << "new"
                                           << "gsb" << 1;
        QTest::newRow("GeoTIFF") << "/grids/new.tif"
                                 << "/grids"
                                 << "new.tif"
                                 << "tif" << 3;
    }
    void saveAsProposal() {
        QFETCH(QString, text);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(int, filter);
        m_ui->edit(kIdNewFile)->setText(text);
        m_ui->dialog->Button(kIdSaveAs)->click(); // cancelled: nothing changes
        QCOMPARE(m_ui->services.fileRequests.size(), 1);
        const CDialogServices::FileRequest& r = m_ui->services.fileRequests[0];
        QVERIFY(r.save);
        QCOMPARE(r.title, kTitle);
        QCOMPARE(r.filter, kFilter);
        QCOMPARE(r.folder, folder);
        QCOMPARE(r.name, name);
        QCOMPARE(r.defaultExtension, extension);
        QCOMPARE(r.selectedFilter, filter);
        QCOMPARE(m_ui->edit(kIdNewFile)->text(), text);
        QVERIFY(m_ui->services.boxes.isEmpty());
    }

    // Each choice of the open grid's own file is refused with a box and the same proposal
    // again, until another name is chosen or the dialog is cancelled.
    void saveAsConflict_data() {
        QTest::addColumn<QStringList>("answers"); // "GRID" stands for the open grid's path
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<QString>("result"); // the edit afterwards; "GRID" as above
        QTest::newRow("twice the grid, then another")
            << QStringList{"GRID", "GRID", "/grids/new.asc"} << 2 << "/grids/new.asc";
        QTest::newRow("the grid, then cancel") << QStringList{"GRID", ""} << 1 << "/old/name.gsb";
        QTest::newRow("the grid in other letter case")
            << QStringList{"GRID-UPPER"} << 0 << "GRID-UPPER";
        QTest::newRow("an unrecognised type, no warning")
            << QStringList{"/grids/new.txt"} << 0 << "/grids/new.txt";
    }
    void saveAsConflict() {
        QFETCH(QStringList, answers);
        QFETCH(int, conflicts);
        QFETCH(QString, result);
        const QString grid = m_ui->gridPath();
        const QString upper = QFileInfo(grid).path() + "/NESTED.GSB";
        auto expand = [&](QString s) { return s == "GRID" ? grid : s == "GRID-UPPER" ? upper : s; };
        for (const QString& a : answers)
            m_ui->services.fileAnswers.append(expand(a));
        m_ui->edit(kIdNewFile)->setText("/old/name.gsb");

        m_ui->dialog->Button(kIdSaveAs)->click();

        QCOMPARE(m_ui->edit(kIdNewFile)->text(), expand(result));
        QCOMPARE(m_ui->services.boxes.size(), conflicts);
        for (const CScriptedServices::Box& box : m_ui->services.boxes) {
            QCOMPARE(box.caption, QStringLiteral("Filename Conflict"));
            QCOMPARE(box.text, kConflictText);
            QCOMPARE(box.icon, CDialogServices::Icon::Exclamation);
            QCOMPARE(box.buttons, CDialogServices::Buttons::Ok);
        }
        QCOMPARE(m_ui->services.fileRequests.size(), answers.size());
        for (const CDialogServices::FileRequest& r : m_ui->services.fileRequests) {
            QCOMPARE(r.folder, QStringLiteral("/old"));
            QCOMPARE(r.name, QStringLiteral("name.gsb"));
        }
        QVERIFY(m_ui->dialog->Model().m_strNewFile.empty()); // Save As writes the edit only
    }

    void leavingTheName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("warned");
        QTest::newRow("gsb") << "/grids/new.gsb" << false;
        QTest::newRow("asc") << "/grids/new.asc" << false;
        QTest::newRow("no extension") << "/grids/new" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("upper-case GSB") << "/grids/new.GSB" << true;
        QTest::newRow("mixed-case Asc") << "/grids/new.Asc" << true;
        QTest::newRow("txt") << "/grids/new.txt" << true;
        QTest::newRow("point in a folder") << "/my.grids/new" << false;
    }
    void leavingTheName() {
        QFETCH(QString, typed);
        QFETCH(bool, warned);
        m_ui->type(kIdNewFile, typed);
        QCOMPARE(QString::fromStdString(m_ui->dialog->Model().m_strNewFile), typed);
        QCOMPARE(m_ui->edit(kIdNewFile)->text(), typed); // accepted as typed in any case
        QCOMPARE(m_ui->services.boxes.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("WARNING"));
            QCOMPARE(m_ui->services.boxes[0].text, kWarningText);
            QCOMPARE(m_ui->services.boxes[0].icon, CDialogServices::Icon::Exclamation);
        }
    }

    // Another window taking the focus (a message box, another program) is not leaving the
    // edit: the name is copied, but the warning waits until the user moves on in the dialog.
    void noWarningWhenAnotherWindowTakesTheFocus() {
        CMainDlg& d = *m_ui->dialog;
        m_ui->enter(kIdNewFile);
        QTest::keyClicks(d.Edit(kIdNewFile), "/grids/new.txt");
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(QString::fromStdString(d.Model().m_strNewFile), QStringLiteral("/grids/new.txt"));
        QVERIFY(m_ui->services.boxes.isEmpty());

        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.focusWidget(), d.Control(kIdNewFile));
        m_ui->leave();
        QCOMPARE(m_ui->services.boxes.size(), 1);
        QCOMPARE(m_ui->services.boxes[0].caption, QStringLiteral("WARNING"));
    }
};

QTEST_MAIN(DlgNamingTest)
#include "DlgNamingTest.moc"
