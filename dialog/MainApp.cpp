/*
 * Runs one session of the program: sets the C formats, builds the dialog, opens the log, lends it
 * to the dialog's model and shows the dialog. Once the dialog ends, the grids are released and the
 * log is closed. The application object owns the log handle; the model only holds a copy of the
 * pointer.
 */
#include "MainApp.h"

#include "MainDlg.h"
#include "QtServices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <clocale>

CMainApp theApp;

namespace {
#if defined(_WIN32)
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif
} // namespace

void useClassicFormats() {
    // QApplication takes the user's locale for the C library; these two must stay "C".
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
}

CMainApp::~CMainApp() {
    CloseLogFile();
}

QString CMainApp::LogFilePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Tessel.log"));
}

bool CMainApp::OpenLogFile() {
    CloseLogFile();
    m_strLogPath = LogFilePath();
    // fopen creates no folders, so a user's first run needs this.
    QDir().mkpath(QFileInfo(m_strLogPath).absolutePath());
#if defined(_WIN32)
    // The user's folder may hold any letters: open it by its wide name.
    m_pLogFile = _wfopen(reinterpret_cast<const wchar_t*>(m_strLogPath.utf16()), L"wb");
#else
    m_pLogFile = std::fopen(QFile::encodeName(m_strLogPath).constData(), "wb");
#endif
    if (m_pLogFile != nullptr)
        return true;
    std::fprintf(stderr, "tessel: the log file %s could not be created; no log is kept.\n",
                 QFile::encodeName(m_strLogPath).constData());
    m_pLogFile = std::fopen(kNullDevice, "wb");
    return false;
}

void CMainApp::CloseLogFile() {
    if (m_pLogFile != nullptr)
        std::fclose(m_pLogFile);
    // The reset lets InitInstance, OpenLogFile and the destructor all call this without closing a
    // handle twice.
    m_pLogFile = nullptr;
}

bool CMainApp::InitInstance() {
    useClassicFormats();
    // Declared before the dialog, which keeps a reference to it, and so destroyed after it.
    CQtServices services;
    {
        CMainDlg dialog(services, nullptr, LogFilePath());
        OpenLogFile();
        dialog.Model().m_pLogFile = m_pLogFile;
        dialog.m_strStartupGrid = m_strStartupGrid;
        dialog.DoModal();

        // Before the close, while the model's copy of the log pointer is still valid.
        dialog.Model().ReleaseGrids();
        CloseLogFile();
    }
    return false;
}
