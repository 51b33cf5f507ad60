// One run of the dialog as the application makes it: scripted services, a log file opened
// as CMainApp opens it, the dialog, and at the end the header records freed as CMainApp
// frees them.
#pragma once

#include "DialogGrids.h"
#include "Geodesy.h"
#include "MainDlg.h"
#include "ScriptedServices.h"

#include <QString>

#include <cstdio>
#include <memory>

struct CDialogRun {
    CScriptedServices services;
    QString folder;
    QString logPath;
    std::FILE* log = nullptr;
    std::unique_ptr<CMainDlg> dialog;

    explicit CDialogRun(const QString& name) {
        folder = dialogGrids::scratchFolder(name);
        logPath = folder + QStringLiteral("/Tessel.log");
        log = std::fopen(QFile::encodeName(logPath).constData(), "wb");
        dialog = std::make_unique<CMainDlg>(services, log, logPath);
    }
    ~CDialogRun() {
        if (dialog) {
            if (dialog->Model().m_pParentGrid != nullptr)
                FreeGridFileHeader(dialog->Model().m_pParentGrid);
            delete dialog->Model().m_pParentGrid;
            dialog.reset();
        }
        if (log != nullptr)
            std::fclose(log);
    }
    CDialogRun(const CDialogRun&) = delete;
    CDialogRun& operator=(const CDialogRun&) = delete;

    // The default grid the settings name; a null text leaves the key out.
    void setDefaultGrid(const QString& value) {
        if (!value.isNull())
            services.setSetting(kDefaultGridKey, kDefaultGridValue, value);
    }
    QByteArray logBytes() {
        std::fflush(log);
        return dialogGrids::readAll(logPath);
    }
};
