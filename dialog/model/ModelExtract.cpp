// The dialog model's extraction: the checks and boxes up to the run, the worker thread, the
// outcome in the log and a box; and the preview's plan from the same texts.
#include "DialogModel.h"

#include "DialogTexts.h"
#include "ExtractInputs.h"
#include "ExtractJob.h"
#include "PathNames.h"
#include "PlanText.h"
#include "TextOut.h"
#include "Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace {

const char* const kAbortedLine = "Grid extraction aborted.\n";
const char* const kViewLogQuestion = "Do you wish to view the log file?\n";
const char* const kWorkerNotStartedText =
    "The extraction could not be started: no worker thread is available.\n";
// After a program could not be started on the log: where the log is, to open it by hand.
const char* const kLogIsAtText = "No program could be started to show the log file.\n"
                                 "The log file is:\n";
#if defined(_WIN32)
const char* const kEditorName = "notepad.exe";
#else
const char* const kEditorName = "xdg-open"; // the desktop's default program for text files
#endif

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

std::string trimmedName(std::string name) {
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(utf8Path(path), error);
}

// What a refusal says: its code's text or its own, and how texts were read after 13 or 14.
std::string refusalText(const ExtractRefusal& refusal, const MessageTable& table) {
    std::string text = refusal.kind == ExtractRefusal::Kind::Code ? resultText(table, refusal.code)
                                                                  : refusal.text;
    return text + refusal.note;
}

// The codes of a run that failed at the new file rather than at the open grid.
bool failedAtNewFile(int code) {
    return code == kOutputNotOpened || code == kOutputWriteFailed || code == kOutputNotRegular;
}

} // namespace

JobRequest CDialogModel::Request(bool forPreview) const {
    JobRequest request;
    request.grid = m_strParentFile;
    if (m_bNSEWLimits != 0)
        request.limits = LimitTexts{CurrentAngleText(kIdNewNorth), CurrentAngleText(kIdNewSouth),
                                    CurrentAngleText(kIdNewEast), CurrentAngleText(kIdNewWest)};
    else
        request.limits = LocationRadius{CurrentAngleText(kIdLocationLat),
                                        CurrentAngleText(kIdLocationLong), Text(kIdRadius)};
    if (!forPreview) {
        request.newGrid = Text(kIdNewFile);
    } else {
        // The new file's name decides only the encoding here; a stand-in with its extension
        // keeps the name's own checks (Extract's, with their boxes) out of the preview.
        const std::string extension = extensionOf(Text(kIdNewFile));
        request.newGrid = extension.empty() ? "preview" : "preview." + extension;
    }
    return request;
}

bool CDialogModel::BeginExtract() {
    if (m_bExtractRunning)
        return false; // never a second worker

    CommitFocusedAngle();
    m_strNewFile = Text(kIdNewFile);
    m_strRadius = Text(kIdRadius);
    auto job = std::make_unique<CExtractJob>(Request(false));
    const JobRequest& request = job->Request();
    // The job's own checks, in its order: the names (the new one no device either), the
    // texts, the limits in the open grid's frame, the names fitting the records.
    std::optional<ExtractRefusal> refused = job->CheckInputs();
    auto keepLimits = [this, &job] {
        const ResolvedLimits& read = job->Limits();
        if (!read.computed)
            return;
        // Kept after a refusal of the limits as well.
        m_dNorthLimit = read.limits.north;
        m_dSouthLimit = read.limits.south;
        m_dEastLimit = read.limits.east;
        m_dWestLimit = read.limits.west;
        m_eLimitSigns = read.signs;
        ShowLocationSquare();
    };
    if (!refused && m_pParentGrid != nullptr) {
        refused = job->ResolveLimits(*m_pParentGrid);
        keepLimits();
    }
    if (!refused)
        refused = checkRecordNames(request.grid, request.newGrid);
    if (refused) {
        const ExtractRefusal& refusal = *refused;
        if (refusal.kind == ExtractRefusal::Kind::Missing) {
            Changed();
            return false; // nothing typed yet: no word, the focus stays
        }
        ShowError(captionOfRefusal(refusal), refusalText(refusal, m_szMessages));
        if (const int edit = editOfField(refusal.field); edit != kIdNone && Visible(edit))
            RequestFocus(edit);
        Changed();
        return false;
    }

    // The open grid, read again by the job for its run: it may have changed since it was
    // opened. A grid that cannot be read now is open no more.
    if (std::optional<ExtractRefusal> unread = job->ReadGrid()) {
        ShowError(captionOfRefusal(*unread), refusalText(*unread, m_szMessages));
        DisableGridControls();
        Changed();
        return false;
    }
    if (m_pParentGrid == nullptr) {
        // Only a direct call reaches this without an open grid: the limits in the read one's.
        if (std::optional<ExtractRefusal> limits = job->ResolveLimits()) {
            keepLimits();
            ShowError(captionOfRefusal(*limits), refusalText(*limits, m_szMessages));
            Changed();
            return false;
        }
        keepLimits();
    }
    if (job->Obsolete()) {
        std::string url;
        if (m_services.ReadMachineSetting(kFileLocationsKey, kObsoleteUrlValueName, url) !=
                CModelServices::Setting::Found ||
            url.empty())
            url = kDefaultAgenciesAddress;
        // then the extraction goes on
        ShowError(kObsoleteCaption, obsoleteFormatText(url));
    }

    if (std::optional<ExtractRefusal> unnamed = job->NameNewGrid()) {
        // Refused rather than cut short: 16 for the path, 10 for the extension.
        ShowError(kNamingCaption, refusalText(*unnamed, m_szMessages));
        RequestFocus(kIdNewFile);
        Changed();
        return false;
    }
    const std::string newPath = job->NewFile();
    m_strNewFile = newPath; // the edit keeps what the user typed
    // An earlier file of the new name is replaced only when the user says so: a name typed,
    // left from an earlier run or kept over another grid is asked about here; one agreed to
    // in Save As since is not asked twice.
    m_bReplaceProtected = false;
    if (newPath == m_strReplaceAgreed) {
        m_bReplaceProtected = m_bReplaceAgreedProtected;
    } else if (!AskReplace(newPath, m_bReplaceProtected)) {
        RequestFocus(kIdNewFile);
        Changed();
        return false;
    }
    job->SetReplaceProtected(m_bReplaceProtected); // asked and agreed to
    m_pJob = std::move(job);
    return true;
}

void CDialogModel::RunStatus::Progress(int done, const std::string& subGrid) {
    percent = done;
    // The name without the blanks that pad it to eight characters.
    running = "Extracting " + trimmedName(subGrid) + "...";
}

bool CDialogModel::StartWorker() {
    m_bExtractRunning = true;
    if (m_bStatusBar)
        m_bPaneBordered = true; // stays bordered after the run
    m_runStatus = RunStatus{};
    bool started = false;
    if (m_pJob != nullptr) {
        if (m_fnLaunchWorker)
            m_pJob->SetWorkerLaunch(m_fnLaunchWorker);
        started = m_pJob->Start(m_pLogFile);
    }
    Changed();
    return started;
}

void CDialogModel::PollWorker() {
    if (m_pJob == nullptr)
        return;
    m_pJob->Poll(m_runStatus);
    if (m_bStatusBar && m_paneTexts[0] != m_runStatus.running) {
        m_paneTexts[0] = m_runStatus.running;
        ++m_nRevision;
    }
}

void CDialogModel::FinishExtract(bool started) {
    JobOutcome outcome;
    if (started && m_pJob != nullptr)
        outcome = m_pJob->Finish(); // it has ended, so this returns at once
    m_paneTexts[0] = stringResource(kStringStatusPane0);
    m_bExtractRunning = false;
    // The name is now the file this run wrote (or kept): a next run asks again.
    m_strReplaceAgreed.clear();
    if (outcome.started) {
        ReportOutcome(outcome);
    } else {
        WriteLog(std::string(kWorkerNotStartedText) + kAbortedLine + "\n\n");
        ShowError(kErrorCaption, kWorkerNotStartedText);
    }
    m_pJob.reset();
    // The run cut the grid as it is now. Rewritten or replaced since it was opened, it is
    // shown so too: the properties, the preview and the plan follow the file that was cut.
    if (m_pParentGrid != nullptr && GridFileChanged()) {
        if (OpenGrid(m_strParentFile) > 0)
            DisableGridControls();
        else
            ShowGridProperties();
    }
    Changed();
}

void CDialogModel::WriteLog(const std::string& text) {
    if (m_pLogFile == nullptr)
        return; // a log that could not be created loses its lines, nothing else
    writeText(m_pLogFile, text);
    std::fflush(m_pLogFile);
}

void CDialogModel::ReportOutcome(const JobOutcome& outcome) {
    const int code = outcome.result;
    const OutcomeLines lines = m_pJob->Outcome(m_szMessages, outcome);
    WriteLog(lines.log);
    std::string msg = lines.shown;
    const std::string written = absoluteNativePath(m_strNewFile);
    if (code == kSuccess) {
        // Which file was written, and how large it is, before the offer to see the log.
        std::error_code error;
        const auto size = std::filesystem::file_size(utf8Path(m_strNewFile), error);
        msg += written + " (" + std::to_string(error ? 0 : size) + " bytes)\n";
    } else if (failedAtNewFile(code)) {
        // Which file, and what the system says of its folder.
        msg += "\nThe new grid file:\n" + written + "\n";
        if (const std::string reason = folderWriteProblem(m_strNewFile); !reason.empty())
            msg += "The system says: " + reason + "\n";
        msg += "\n";
    }
    msg += kViewLogQuestion;
    // A failure is a warning, with its question; success is news.
    if (Ask(kOutcomeCaption, msg,
            code == kSuccess ? CModelServices::Icon::Information
                             : CModelServices::Icon::Exclamation,
            CModelServices::Buttons::YesNo) == CModelServices::Answer::Yes)
        ViewLogFile();
}

void CDialogModel::ViewLogFile() {
#if defined(_WIN32)
    const int started = !fileExists(m_logPath)                            ? -1
                        : m_services.StartDetached(kEditorName, {m_logPath}) ? 1
                                                                           : 0;
#else
    const int started = !fileExists(m_logPath)                          ? -1
                        : m_services.OpenWithDefaultProgram(m_logPath) ? 1
                                                                       : 0;
#endif
    // A missing log (-1) shows nothing. Otherwise the user can still open the log by hand.
    if (started == 0)
        ShowError(kProgramCaption, std::string("Could not load:  \"") + kEditorName + "\"\n\n" +
                                       kLogIsAtText + absoluteNativePath(m_logPath) + "\n");
}

// --- the preview ---------------------------------------------------------------------------

void CDialogModel::Preview(PreviewState& out) const {
    out.lines.clear();
    out.hasPlan = false;
    out.location = false;
    const GridFileInfo* open = m_pParentGrid;
    if (open == nullptr || open->pSubGrids == nullptr || open->NUM_FILE <= 0 ||
        m_strParentFile.empty() || !Enabled(kIdExtract)) {
        out.lines = {"No grid is open."};
        return;
    }
    // The job Extract runs, on the header the dialog holds: nothing is read for it.
    CExtractJob job(Request(true));
    job.UseGrid(*open);
    std::optional<ExtractRefusal> refused = job.CheckInputs();
    if (!refused)
        refused = job.ResolveLimits();
    if (!refused)
        refused = job.NameNewGrid();
    if (refused) {
        const ExtractRefusal& refusal = *refused;
        std::string line;
        if (refusal.kind == ExtractRefusal::Kind::Missing)
            line = std::string(fieldLabel(refusal.field)) + " is not given yet.";
        else if (refusal.kind == ExtractRefusal::Kind::Code)
            line = MessageText(refusal.code);
        else
            line = refusal.text;
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        std::size_t start = 0;
        for (std::size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1)
            out.lines.push_back(line.substr(start, end - start));
        out.lines.push_back(line.substr(start));
        return;
    }
    if (job.OutputType() == kTypeUnknown) {
        std::string line = MessageText(kOutputTypeUnsupported);
        while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        out.lines = {line};
        return;
    }
    out.plan = job.Plan();
    out.hasPlan = true;
    const ResolvedLimits& read = job.Limits();
    if (read.location) {
        out.location = true;
        out.locationLatitude = read.latitude * kSecondsPerDegree;
        out.locationLongitude = read.longitude * kSecondsPerDegree;
    }
    // In the letters tessel-cli prints, for every grid: one form for a kind of value.
    out.lines = planLines(out.plan, false);
}
