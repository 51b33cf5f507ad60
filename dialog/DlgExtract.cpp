// The extraction command: checks and conversions of the dialog's inputs, the worker thread
// that runs the engine, the progress shown meanwhile, and the outcome in the log and a box.
//
// The dialog's thread does not block while the worker runs: it keeps its event loop going
// with every command disabled, refreshes the progress every 100 ms, and reports only after
// the worker has cleared g_bExtracting.

#include "MainDlg.h"

#include "DialogTemplate.h"
#include "ExtractInputs.h"
#include "FileSelector.h"
#include "RegistryReader.h"
#include "Services.h"
#include "TextOut.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

std::atomic<int> g_bExtracting{0};
int g_nExtractResult = 0;

namespace {
constexpr int kPollMilliseconds = 100;
constexpr int kProgressMaximum = 100;

const char* const kNamingCaption = "File Naming Error";
const char* const kLimitCaption = "Grid Limit Error";
const char* const kErrorCaption = "Error";
const char* const kPropertiesCaption = "Grid Properties";
const char* const kObsoleteCaption = "Obsolete File Format";
const char* const kOutcomeCaption = "Tessel";
const char* const kLaunchCaption = "Zelt";

const char* const kNoFileTypeText = "No Filetype specified";
const char* const kAbortedLine = "Grid extraction aborted.\n";
const char* const kViewLogQuestion = "Do you wish to view the log file?\n";
// Shown for a code the message table has no text for (after an extraction or a header read).
const char* const kUnknownResultText = "No message is known for result code %1.\n";
const char* const kWorkerNotStartedText =
    "The extraction could not be started: no worker thread is available.\n";

#if defined(Q_OS_WIN)
const char* const kEditorName = "notepad.exe";
#else
const char* const kEditorName = "xdg-open"; // the desktop's default program for text files
#endif

// Every enabled command and editable text of the dialog, switched off for the run and back.
class CCommandLock {
public:
    explicit CCommandLock(QWidget* dialog) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isEnabled()) {
                b->setEnabled(false);
                m_disabled.push_back(b);
            }
        for (QComboBox* c : dialog->findChildren<QComboBox*>())
            if (c->isEnabled()) {
                c->setEnabled(false);
                m_disabled.push_back(c);
            }
        // Edits stay enabled, so the focus stays where it is; they stop taking typing, and
        // the focus cannot move to another edit, whose focus handlers (and the extension
        // warning's box) must not run in the middle of a run.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (!e->isReadOnly()) {
                e->setReadOnly(true);
                m_readOnly.push_back({e, e->focusPolicy()});
                e->setFocusPolicy(Qt::NoFocus);
            }
    }
    ~CCommandLock() {
        for (auto& w : m_disabled)
            if (w)
                w->setEnabled(true);
        for (auto& [e, policy] : m_readOnly)
            if (e) {
                e->setReadOnly(false);
                e->setFocusPolicy(policy);
            }
    }

private:
    std::vector<QPointer<QWidget>> m_disabled;
    std::vector<std::pair<QPointer<QLineEdit>, Qt::FocusPolicy>> m_readOnly;
};
} // namespace

QString CMainDlg::MessageText(int code) const {
    if (code >= 0 && code < kMessageCount && m_szMessages[code][0] != '\0')
        return QString::fromUtf8(m_szMessages[code]);
    if (const char* fixed = resultMessage(code)) // the table is filled at the first open
        return QString::fromUtf8(fixed);
    return QString(kUnknownResultText).arg(code);
}

void CMainDlg::ShowError(const QString& caption, const QString& text) {
    Services().MessageBox(this, caption, text, CDialogServices::Icon::Exclamation,
                          CDialogServices::Buttons::Ok);
}

void CMainDlg::OnExtract() {
    if (m_bExtractRunning)
        return; // never a second worker

    m_strNewFile = Edit(kIdNewFile)->text();
    m_strRadius = Edit(kIdRadius)->text();
    if (m_strParentFile.isEmpty() || m_strNewFile.isEmpty())
        return;

    const std::string parentPath = m_strParentFile.toStdString();
    std::string newPath = m_strNewFile.toStdString();
    // Any letter case, any spelling of the same file, and the name the extension default
    // makes of it: none of them may overwrite the grid being read.
    const std::string writtenPath = finalNewName(newPath);
    auto isGrid = [&](const std::string& name) {
        return sameTextIgnoringCase(parentPath, name) || sameFile(parentPath, name);
    };
    if (isGrid(newPath) || isGrid(writtenPath)) {
        ShowError(kNamingCaption, MessageText(kSameInputAndOutput));
        Edit(kIdNewFile)->setFocus();
        return;
    }

    if (m_bNSEWLimits != 0) {
        if (m_strNorthLimit.isEmpty() || m_strSouthLimit.isEmpty() || m_strEastLimit.isEmpty() ||
            m_strWestLimit.isEmpty())
            return;
    } else if (m_strLocationLat.isEmpty() || m_strLocationLong.isEmpty() || m_strRadius.isEmpty()) {
        return;
    }

    NewLimits limits;
    if (m_bNSEWLimits != 0) {
        limits.east = angleFromText(m_strEastLimit.toStdString());
        limits.north = angleFromText(m_strNorthLimit.toStdString());
        limits.south = angleFromText(m_strSouthLimit.toStdString());
        limits.west = angleFromText(m_strWestLimit.toStdString());
    } else {
        m_dRadius = leadingNumber(m_strRadius.toStdString());
        m_dLocationLat = angleFromText(m_strLocationLat.toStdString());
        m_dLocationLong = angleFromText(m_strLocationLong.toStdString());
        limits = limitsFromLocation(m_dLocationLat, m_dLocationLong, m_dRadius);
    }
    // Kept after a refusal as well.
    m_dNorthLimit = limits.north;
    m_dSouthLimit = limits.south;
    m_dEastLimit = limits.east;
    m_dWestLimit = limits.west;
    if (int order = checkLimitOrder(limits); order != kSuccess) {
        ShowError(kLimitCaption, MessageText(order));
        Edit(order == kNorthSouthOfSouth ? kIdNewNorth : kIdNewWest)->setFocus();
        return;
    }

    // The open grid, read again: it may have changed since it was opened.
    const std::string parentType = extensionOf(parentPath);
    if (parentType.empty()) {
        ShowError(kErrorCaption, kNoFileTypeText);
        return;
    }
    if (m_pParentGrid == nullptr)
        m_pParentGrid = new GridFileInfo{};
    if (int stored = nameOpenGrid(parentPath, m_pParentGrid); stored != kSuccess) {
        ShowError(kPropertiesCaption, MessageText(stored));
        return;
    }
    if (int code = OpenGrid(QString::fromUtf8(m_pParentGrid->szFileName),
                            QString::fromUtf8(m_pParentGrid->szFileType));
        code > 0) {
        ShowError(kPropertiesCaption, MessageText(code));
        DisableGridControls();
        return;
    }
    if (m_bCurrentFormat == 0) {
        // Read without CRegistryReader's box: a missing key only means the default address.
        QString url;
        if (Services().ReadMachineSetting(kFileLocationsKey, kObsoleteUrlValueName, url) !=
                CDialogServices::Setting::Found ||
            url.isEmpty())
            url = kDefaultAgenciesAddress;
        // then the extraction goes on
        ShowError(kObsoleteCaption, QString::fromStdString(obsoleteFormatText(url.toStdString())));
    }

    if (m_pNewGrid == nullptr)
        m_pNewGrid = new GridFileInfo{};
    if (int named = nameNewGrid(newPath, m_pNewGrid); named != kSuccess) {
        // Refused rather than cut short: 16 for the path, 10 for the extension.
        ShowError(kNamingCaption, MessageText(named));
        Edit(kIdNewFile)->setFocus();
        return;
    }
    m_strNewFile = QString::fromStdString(newPath); // the edit keeps what the user typed

    if (RunWorker()) {
        ReportOutcome(g_nExtractResult);
    } else {
        WriteLogText(QString(kWorkerNotStartedText) + kAbortedLine + "\n\n");
        ShowError(kErrorCaption, kWorkerNotStartedText);
    }
}

bool CMainDlg::RunWorker() {
    m_bExtractRunning = true;
    // Disabling the focused button or combo would push the focus along the tab chain: leave
    // it nowhere for the run and give it back afterwards. An edit keeps it (edits are only
    // made read-only), so no focus notification runs in the middle of a run.
    QPointer<QWidget> focused = focusWidget();
    if (qobject_cast<QLineEdit*>(focused) != nullptr)
        focused = nullptr;
    if (focused)
        focused->clearFocus();
    auto lock = std::make_unique<CCommandLock>(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QProgressBar* progress = nullptr;
    if (m_wndStatusBar != nullptr) {
        progress = new QProgressBar(m_wndStatusBar);
        progress->setRange(0, kProgressMaximum);
        progress->setTextVisible(false);
        if (QLabel* pane = StatusPane(1)) {
            progress->setGeometry(pane->geometry());
            pane->setFrameStyle(QFrame::Panel | QFrame::Sunken); // stays bordered after the run
        }
        progress->show();
    }

    g_bExtracting = 1;
    const bool started = StartWorker();
    if (!started) {
        g_bExtracting = 0; // no worker will clear it, so there is nothing to wait for
    } else {
        // The display gets one more update after the poll that sees the flag clear.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            const bool done = g_bExtracting.load() == 0;
            if (progress != nullptr)
                progress->setValue(m_engine.GetProgress());
            if (m_wndStatusBar != nullptr)
                SetPaneText(0, QString("Extracting %1...")
                                   .arg(QString::fromStdString(m_engine.GetSubGridName())));
            update();
            if (done)
                loop.quit();
        });
        poll.start();
        loop.exec();
        if (m_worker.joinable())
            m_worker.join(); // it has cleared the flag, so this returns at once
    }

    delete progress;
    QApplication::restoreOverrideCursor();
    SetPaneText(0, stringResource(kStringStatusPane0));
    lock.reset();
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    m_bExtractRunning = false;
    return started;
}

bool CMainDlg::StartWorker() {
    if (m_fnStartWorker)
        return m_fnStartWorker();
    try {
        m_worker = std::thread([this] { ExtractThreadProc(this); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CMainDlg::WriteLogText(const QString& text) {
    if (m_pLogFile == nullptr)
        return; // a log that could not be created loses its lines, nothing else
    writeText(m_pLogFile, text.toStdString());
    std::fflush(m_pLogFile);
}

void CMainDlg::ReportOutcome(int code) {
    QString msg = MessageText(code);
    WriteLogText(msg + "\n\n");
    if (code != kSuccess) {
        msg += kAbortedLine;
        WriteLogText(msg + "\n\n");
    }
    msg += kViewLogQuestion;
    if (Services().MessageBox(this, kOutcomeCaption, msg, CDialogServices::Icon::Information,
                              CDialogServices::Buttons::YesNo) == CDialogServices::Answer::Yes)
        ViewLogFile();
}

int CMainDlg::ExtractThreadProc(CMainDlg* dialog) {
    CMainDlg& d = *dialog;
    d.m_engine.Extract(d.m_dEastLimit, d.m_dWestLimit, d.m_dSouthLimit, d.m_dNorthLimit,
                       d.m_pParentGrid, d.m_pNewGrid, d.m_pLogFile, &g_nExtractResult);
    g_bExtracting = 0; // last: publishes the result, the log writes and both records
    return 0;
}

void CMainDlg::ViewLogFile() {
#if defined(Q_OS_WIN)
    const int started = CFileSelector(Services(), this).LaunchWithFile(LogPath(), kEditorName);
#else
    const int started = !CFileSelector::FileExists(LogPath())          ? -1
                        : Services().OpenWithDefaultProgram(LogPath()) ? 1
                                                                       : 0;
#endif
    // A missing log (-1) shows nothing.
    if (started == 0)
        ShowError(kLaunchCaption, QString("Could not load:  \"") + kEditorName +
                                      "\"\n\nPlease check that the file has not been\nmoved "
                                      "or deleted.\n");
}
