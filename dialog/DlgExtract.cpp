// The extraction command: checks and conversions of the dialog's inputs, the worker thread
// that runs the engine, the progress shown meanwhile, and the outcome in the log and a box.
//
// The dialog's thread does not block while the worker runs: it keeps its event loop going
// with every command disabled, refreshes the progress every 100 ms, and reports only after
// the worker has cleared g_bExtracting.

#include "MainDlg.h"

#include "DialogTemplate.h"
#include "ExtractRequest.h"
#include "FileSelector.h"
#include "RegistryReader.h"
#include "Services.h"
#include "TextOut.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPalette>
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

const char* const kAbortedLine = "Grid extraction aborted.\n";
const char* const kViewLogQuestion = "Do you wish to view the log file?\n";
const char* const kWorkerNotStartedText =
    "The extraction could not be started: no worker thread is available.\n";

// After a program could not be started on the log: where the log is, to open it by hand.
const char* const kLogIsAtText = "No program could be started to show the log file.\n"
                                 "The log file is:\n";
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
        // The focused edit keeps the focus (so no focus handler, nor the extension warning's
        // box, runs in the middle of a run): it is made read-only and only painted as
        // disabled. Every other typed edit is disabled.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
            if (e->isReadOnly() || !e->isEnabled())
                continue;
            if (e->hasFocus()) {
                m_readOnly.push_back({e, e->palette()});
                QPalette looks = e->palette();
                for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text})
                    looks.setColor(QPalette::Active, role,
                                   looks.color(QPalette::Disabled, role == QPalette::Base
                                                                       ? QPalette::Window
                                                                       : QPalette::Text));
                looks.setColor(QPalette::Inactive, QPalette::Base,
                               looks.color(QPalette::Active, QPalette::Base));
                looks.setColor(QPalette::Inactive, QPalette::Text,
                               looks.color(QPalette::Active, QPalette::Text));
                e->setPalette(looks);
                e->setReadOnly(true);
            } else {
                e->setEnabled(false);
                m_disabled.push_back(e);
            }
        }
    }
    ~CCommandLock() {
        for (auto& w : m_disabled)
            if (w)
                w->setEnabled(true);
        for (auto& [e, palette] : m_readOnly)
            if (e) {
                e->setReadOnly(false);
                e->setPalette(palette);
            }
    }

private:
    std::vector<QPointer<QWidget>> m_disabled;
    std::vector<std::pair<QPointer<QLineEdit>, QPalette>> m_readOnly;
};
} // namespace

QString CMainDlg::MessageText(int code) const {
    // The table is filled at the first open; before that the fixed texts stand in.
    return QString::fromStdString(resultText(m_szMessages, code));
}

void CMainDlg::ShowError(const QString& caption, const QString& text) {
    Services().MessageBox(this, caption, text, CDialogServices::Icon::Exclamation,
                          CDialogServices::Buttons::Ok);
}

namespace {
// The caption of a refusal's box: the check that refused it.
const char* captionOfRefusal(const ExtractRefusal& refusal) {
    switch (refusal.field) {
    case RequestField::NewGrid:
        return kNamingCaption;
    case RequestField::Grid:
        return refusal.kind == ExtractRefusal::Kind::Code ? kPropertiesCaption : kErrorCaption;
    default:
        return kLimitCaption;
    }
}
} // namespace

void CMainDlg::OnExtract() {
    if (m_bExtractRunning)
        return; // never a second worker

    CommitFocusedAngle();
    m_strNewFile = Edit(kIdNewFile)->text();
    m_strRadius = Edit(kIdRadius)->text();

    ExtractRequest request;
    request.grid = m_strParentFile.toStdString();
    request.newGrid = m_strNewFile.toStdString();
    request.limitsMode = m_bNSEWLimits != 0;
    request.north = m_strNorthLimit.toStdString();
    request.south = m_strSouthLimit.toStdString();
    request.east = m_strEastLimit.toStdString();
    request.west = m_strWestLimit.toStdString();
    request.latitude = m_strLocationLat.toStdString();
    request.longitude = m_strLocationLong.toStdString();
    request.radius = m_strRadius.toStdString();
    request.signRule = AngleRule();
    const RequestCheck check = checkExtractRequest(request);

    const PreparedExtract& prepared = check.prepared;
    if (prepared.limitsComputed) {
        // Kept after a refusal of the limits as well.
        if (!request.limitsMode) {
            m_dRadius = prepared.radius;
            m_dLocationLat = prepared.latitude;
            m_dLocationLong = prepared.longitude;
        }
        m_dNorthLimit = prepared.limits.north;
        m_dSouthLimit = prepared.limits.south;
        m_dEastLimit = prepared.limits.east;
        m_dWestLimit = prepared.limits.west;
        m_eLimitSigns = prepared.signs;
        ShowLocationSquare();
    }
    if (!check.accepted()) {
        const ExtractRefusal& refusal = *check.refusal;
        if (refusal.kind == ExtractRefusal::Kind::Empty)
            return; // nothing typed yet: no word, the focus stays
        ShowError(captionOfRefusal(refusal),
                  refusal.kind == ExtractRefusal::Kind::Code
                      ? MessageText(refusal.code)
                      : QString::fromStdString(refusal.text));
        if (QLineEdit* edit = Edit(editOfField(refusal.field)); edit != nullptr && edit->isVisible())
            edit->setFocus(Qt::OtherFocusReason);
        return;
    }
    const std::string parentPath = request.grid;
    std::string newPath = request.newGrid;

    // The open grid, read again: it may have changed since it was opened.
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
                // The name without the blanks that pad it to eight characters.
                SetPaneText(0, QString("Extracting %1...")
                                   .arg(QString::fromStdString(m_engine.GetSubGridName())
                                            .trimmed()));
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
    const OutcomeLines lines = outcomeLines(m_szMessages, code, m_engine.GetFailureDetail());
    WriteLogText(QString::fromStdString(lines.log));
    QString msg = QString::fromStdString(lines.shown);
    if (code == kSuccess) {
        // Which file was written, and how large it is, before the offer to see the log.
        const QFileInfo written(m_strNewFile);
        msg += QString("%1 (%2 bytes)\n")
                   .arg(QDir::toNativeSeparators(written.absoluteFilePath()))
                   .arg(written.size());
    }
    msg += kViewLogQuestion;
    if (Services().MessageBox(this, kOutcomeCaption, msg, CDialogServices::Icon::Information,
                              CDialogServices::Buttons::YesNo) == CDialogServices::Answer::Yes)
        ViewLogFile();
}

int CMainDlg::ExtractThreadProc(CMainDlg* dialog) {
    CMainDlg& d = *dialog;
    d.m_engine.Extract(d.m_dEastLimit, d.m_dWestLimit, d.m_dSouthLimit, d.m_dNorthLimit,
                       d.m_pParentGrid, d.m_pNewGrid, d.m_pLogFile, &g_nExtractResult,
                       ExtractOptions(d.m_eLimitSigns));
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
    // A missing log (-1) shows nothing. Otherwise the user can still open the log by hand.
    if (started == 0)
        ShowError(kLaunchCaption,
                  QString("Could not load:  \"") + kEditorName + "\"\n\n" + kLogIsAtText +
                      QDir::toNativeSeparators(LogPath()) + "\n");
}
