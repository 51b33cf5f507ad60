// Drives the real dialog on one fixture grid, as a user would: the grid is the default grid
// of the settings store, the dialog is shown and active, text is typed with QTest and the
// focus moved by the keyboard, so every focus notification runs as it does for a person.
#pragma once

#include "DialogTemplate.h"
#include "FixtureGrids.h"
#include "Geodesy.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "ScriptedServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QtTest>

#include <cstdio>
#include <memory>

class CDialogDriver {
public:
    // tmp: this test's own folder; grid: the fixture's file name inside it (its extension
    // chooses the encoding), or empty for a dialog without a default grid.
    CDialogDriver(const QString& tmp, const QString& grid) : m_dir(tmp) {
        useClassicFormats();
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        if (!grid.isEmpty()) {
            m_gridPath = path(grid);
            writeFixtureGrid(m_gridPath.toStdString(), FixtureKind::Nested);
            services.setSetting(kDefaultGridKey, kDefaultGridValue, m_gridPath);
        } else {
            services.setSetting(kDefaultGridKey, kDefaultGridValue, "no_grid_specified");
        }
        m_logPath = path("Tessel.log");
        m_log = std::fopen(QFile::encodeName(m_logPath).constData(), "wb");
        dialog = std::make_unique<CMainDlg>(services, m_log, m_logPath);
        dialog->OnInitDialog();
        dialog->show();
        dialog->activateWindow();
    }
    ~CDialogDriver() {
        // What CMainApp frees after the dialog has closed.
        if (dialog->Model().m_pParentGrid != nullptr) {
            FreeGridFileHeader(dialog->Model().m_pParentGrid);
            delete dialog->Model().m_pParentGrid;
        }
        dialog.reset();
        if (m_log != nullptr)
            std::fclose(m_log);
    }
    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;

    bool active() { return QTest::qWaitForWindowActive(dialog.get()); }

    QString path(const QString& name) const { return QDir(m_dir).filePath(name); }
    const QString& gridPath() const { return m_gridPath; }
    const QString& logPath() const { return m_logPath; }
    QByteArray logText() const {
        std::fflush(m_log);
        QFile file(m_logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QLineEdit* edit(int id) const { return dialog->Edit(id); }

    // Gives an edit the focus as the Tab key would.
    void enter(int id) { dialog->Edit(id)->setFocus(Qt::TabFocusReason); }
    // Takes the focus away to the sub-grid combo, which has no focus handler of its own.
    void leave() { dialog->Combo(kIdSubGrid)->setFocus(Qt::TabFocusReason); }
    // Enters the edit, replaces its text by typing, and leaves it.
    void type(int id, const QString& text) {
        enter(id);
        QLineEdit* e = dialog->Edit(id);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        leave();
    }
    void typeLimits(const QString& north, const QString& south, const QString& east,
                    const QString& west) {
        type(kIdNewNorth, north);
        type(kIdNewSouth, south);
        type(kIdNewEast, east);
        type(kIdNewWest, west);
    }
    void chooseLocationMode() {
        QTest::mouseClick(dialog->Radio(kIdLocationRadio), Qt::LeftButton);
    }
    void chooseLimitsMode() { QTest::mouseClick(dialog->Radio(kIdNsewRadio), Qt::LeftButton); }
    // Picks an entry of "Adopt Limits from:" as the keyboard does (the signal of a user's pick).
    void adopt(int entry) {
        QComboBox* combo = dialog->Combo(kIdAdoptLimits);
        combo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
    }
    // Presses "&Extract" without moving the focus, like the Enter key on the default button.
    void extract() { dialog->Button(kIdExtract)->click(); }

    QScrollArea* scroll() const {
        return dialog->findChild<QScrollArea*>(QStringLiteral("templateScroll"));
    }
    // The part of widget that the scroll area's viewport shows.
    QRect shownPart(QWidget* widget) const {
        QWidget* viewport = scroll()->viewport();
        const QRect place(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        return place.intersected(viewport->rect());
    }

    CScriptedServices services;
    std::unique_ptr<CMainDlg> dialog;

private:
    QString m_dir;
    QString m_gridPath;
    QString m_logPath;
    std::FILE* m_log = nullptr;
};

// A suite whose every test starts on a fresh dialog over the nested fixture grid, shown and
// active; the dialog is gone again after each test.
class CNestedGridSuite : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<CDialogDriver> m_ui;

private slots:
    void init() {
        m_ui = std::make_unique<CDialogDriver>(TESSEL_TEST_TMP, "nested.gsb");
        QVERIFY(m_ui->active());
    }
    void cleanup() { m_ui.reset(); }
};
