// The application object: opens the log, runs the dialog, and frees what the dialog leaves.
#pragma once

#include <QString>

#include <cstdio>

class CMainApp {
public:
    CMainApp() = default;
    ~CMainApp();
    CMainApp(const CMainApp&) = delete;
    CMainApp& operator=(const CMainApp&) = delete;

    // Runs the program once a QApplication exists; returns false, so the program ends.
    bool InitInstance();

    // The log's fixed place for this user: Tessel.log in the application data folder
    // (on Linux ~/.local/share/tessel/, after $XDG_DATA_HOME).
    static QString LogFilePath();
    // Empties and opens the log; when it cannot be created the log goes to the null device,
    // so that later writes do no harm. Returns whether the real file is open.
    bool OpenLogFile();
    void CloseLogFile();

    std::FILE* m_pLogFile = nullptr;
    QString m_strLogPath;
    // The grid named on the command line, opened in place of the machine's default grid.
    QString m_strStartupGrid;
};

extern CMainApp theApp;

// Dates and numbers in the log and the packed angle texts are written the same on every
// machine: the C locale's names, and a point as decimal separator.
void useClassicFormats();
