// Everything the main dialog decides, without a toolkit: which text each control of template
// 102 shows (the angle edits' two faces, the hemisphere forms), which controls are enabled and
// visible, opening a grid, adoption, naming with its WARNING, conflict and replace rules, what
// Extract runs and what the preview plans, and the status texts. A view (the Qt dialog, the
// Win32 dialog) builds its controls from the template, forwards the user's events here and
// paints the state back after each one; boxes and file choosers go through CModelServices.
#pragma once

#include "DialogTemplate.h"
#include "ExtractJob.h"
#include "ExtractPlan.h"
#include "ExtractRequest.h"
#include "FileIdentity.h"
#include "GridFileInfo.h"
#include "HemisphereText.h"
#include "ModelServices.h"
#include "ResultCodes.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the preview shows for the dialog's inputs now: the plan's lines and, when the inputs
// make a plan, the plan itself and the location's point.
struct PreviewState {
    std::vector<std::string> lines;
    bool hasPlan = false;
    ExtractPlan plan;
    bool location = false;
    double locationLatitude = 0.0;  // seconds, positive north
    double locationLongitude = 0.0; // seconds, positive west
};

class CDialogModel {
public:
    // services outlive the model; log is borrowed (never closed here); logPath is its path.
    CDialogModel(CModelServices& services, std::FILE* log, std::string logPath);
    ~CDialogModel();
    CDialogModel(const CDialogModel&) = delete;
    CDialogModel& operator=(const CDialogModel&) = delete;

    // --- events in ---------------------------------------------------------------------------
    // Start-up: the command line's grid when given, else the machine's default grid.
    void Initialise(const std::string& startupGrid);
    // The text of a typed edit changed (by the user, or by the view painting this state).
    void TextChanged(int id, const std::string& text);
    void FocusEntered(int id);
    // dialogActive: the focus moved on inside the dialog, not to another window or a box.
    void FocusLeft(int id, bool dialogActive);
    void LimitsModeChosen(bool nsewLimits);
    void SubGridChosen(int index);
    void AdoptChosen(int entry);
    void BrowsePressed();
    // A grid dropped on the window or chosen from the recent files: opened as Browse opens
    // the chosen file.
    void OpenPressed(const std::string& path);
    // The grid files opened last (Browse, a drop, the recent files, the command line), newest
    // first, kept in the user's settings; RecentRevision changes with the list.
    const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }
    unsigned RecentRevision() const { return m_nRecentRevision; }
    void SaveAsPressed();
    // Help: the page found (empty when none) and the places it was looked for.
    void HelpPressed(const std::string& page, const std::vector<std::string>& places);
    // Escape, Exit or Close: whether the dialog may close now. Escape with a typed text not
    // yet taken asks first; nothing closes while an extraction runs.
    bool CloseRequested(bool byEscape);
    // After the dialog has closed: frees both grid records (the view's program owns them).
    void ReleaseGrids();

    // The map (MapModel.h): limits drawn there (seconds, positive north and west, snapped
    // already) are stored and shown in the open grid's own form, as adoption stores a
    // sub-grid's; a location clicked there and a radius dragged from it, likewise.
    void LimitsDrawn(const PlanLimits& seconds);
    void LocationDrawn(double latitudeSeconds, double longitudeSeconds);
    void RadiusDrawn(double metres);

    // --- the extraction ----------------------------------------------------------------------
    // Extract pressed: every check and box up to the run. True when a run is prepared; the
    // view then locks its commands, calls StartWorker, polls (PollWorker, then showing
    // Progress and PaneText(0)) until WorkerDone and ends with FinishExtract.
    bool BeginExtract();
    // Starts the prepared job's run; false when no worker could be started.
    bool StartWorker();
    bool WorkerDone() const { return m_pJob == nullptr || m_pJob->Done(); }
    // The percent and running text of the last poll.
    int Progress() const { return m_runStatus.percent; }
    // Asks the job how far its run is: Progress and the running text, refreshed.
    void PollWorker();
    // Waits for the run's end (it has ended when WorkerDone) and reports the outcome.
    void FinishExtract(bool started);
    bool ExtractionRunning() const { return m_bExtractRunning; }
    // How the job starts its worker, when set (tests hold or refuse it).
    WorkerLaunch m_fnLaunchWorker;

    // --- state out ---------------------------------------------------------------------------
    const std::string& Text(int id) const;
    bool Enabled(int id) const { return m_disabled.count(id) == 0; }
    bool Visible(int id) const;
    // A combo box's entries and selected entry (-1: none).
    const std::vector<std::string>& Entries(int comboId) const;
    int Selected(int comboId) const;
    // Changes whenever a combo's entries change, so a view refills only then.
    unsigned EntriesRevision() const { return m_nEntriesRevision; }
    // The control the view should move the focus to now, once; kIdNone when none.
    int TakeFocusRequest();
    // The angle edits show hemisphere letters (the open grid is not wholly south and east).
    bool HemisphereForms() const { return !m_bSouthEastGrid; }
    // The VERSION the new grid gets from an Extract now (the open grid's, stamped with the
    // month and year), shown before the run; empty without an open grid.
    std::string NewVersionText() const;
    // The open grid's GS_TYPE, shown beside its File type ("GS_TYPE SECONDS"); empty without one.
    const std::string& GridUnitText() const { return m_strGridUnit; }
    // The clock the new VERSION is stamped from, when set (tests fix it).
    JobClock m_fnClock;
    // The lines of the location mode's square (what Extract would use), or none.
    const std::vector<std::string>& LocationSquareLines() const { return m_locationSquare; }
    bool HasStatusBar() const { return m_bStatusBar; }
    bool HasToolTips() const { return m_bToolTips; }
    const std::string& PaneText(int pane) const { return m_paneTexts[pane == 0 ? 0 : 1]; }
    bool PaneBordered() const { return m_bPaneBordered; }
    // The edits whose text the user has typed and not yet given to the model (they show the
    // packed face). Empty when nothing is pending.
    bool HasUntakenText() const;
    // Changes with every change of state above, so a view repaints only then.
    unsigned Revision() const { return m_nRevision; }
    // Changes whenever another grid's header is read (the preview copies the grid only then).
    unsigned GridRevision() const { return m_nGridRevision; }

    // The preview's state for the inputs as they are now (the focused edit's text in place of
    // its stored text), from the engine's own selection.
    void Preview(PreviewState& out) const;

    // Called after each change of state, and before each box, so a view can paint.
    std::function<void()> m_fnChanged;

    static bool IsAngleEdit(int id);

    // --- members (the dialog's data) ---------------------------------------------------------
    // The open grid's header, allocated with new GridFileInfo{} (zero-filled) and freed by
    // ReleaseGrids after the dialog has closed. Extract's job reads the grid again for its run.
    GridFileInfo* m_pParentGrid = nullptr;
    // The limits the last accepted (or order-refused) Extract read.
    double m_dNorthLimit = 0.0;
    double m_dSouthLimit = 0.0;
    double m_dEastLimit = 0.0;
    double m_dWestLimit = 0.0;
    std::FILE* m_pLogFile = nullptr;
    std::string m_strLocationLat;
    std::string m_strLocationLong;
    std::string m_strRadius;
    int m_bNSEWLimits = 1;
    std::string m_strEastLimit;
    std::string m_strNorthLimit;
    std::string m_strSouthLimit;
    std::string m_strWestLimit;
    std::string m_strParentFile;
    std::string m_strNewFile;
    int m_bCurrentFormat = 1;
    int m_nSubGrid = -1;
    MessageTable m_szMessages{};
    // The open grid lies wholly south and east (or none is open): angles show and read
    // unsigned, as south latitudes and east longitudes; otherwise with hemisphere letters.
    bool m_bSouthEastGrid = true;
    // How the last Extract's limits were read: each -|value| (south and east) or as signed.
    LimitSigns m_eLimitSigns = LimitSigns::SouthEast;
    // The user agreed to replace a write-protected earlier file for this run.
    bool m_bReplaceProtected = false;

    // The text of a result code: the message table's, else a fixed one.
    std::string MessageText(int code) const;
    // The caption of a box without one of its own: the program's name.
    std::string m_strAppName = "tessel";

    // The sign rule of the open grid for texts without a letter.
    SignRule AngleRule() const { return m_bSouthEastGrid ? SignRule::SouthEast : SignRule::Signed; }

    // Reads a grid's header into m_pParentGrid, as Browse and Extract do; the reader's code.
    int OpenGrid(const std::string& path);
    // Shows the limits of sub-grid m_nSubGrid in the Grid Limits group.
    void ShowSubGridLimits();
    // The stored packed text of an angle edit, or nullptr for any other id.
    const std::string* StoredAngleText(int id) const;

private:
    // grid properties
    void OpenChosenGrid(const std::string& path);
    // True when the open grid's file is no longer the one read (rewritten or replaced since).
    bool GridFileChanged() const;
    void LoadStartupGrid(bool named);
    void ShowGridProperties();
    void DisableGridControls();
    void EnableGridControls();
    void WriteLogHeader();
    // limits
    std::string* StoredAngleText(int id);
    std::string AngleDisplay(int id, const std::string& stored) const;
    void RefreshAngleDisplays();
    void ShowLocationSquare();
    std::string CurrentAngleText(int id) const;
    void CommitFocusedAngle();
    // naming
    void OnKillFocusNewFile(bool dialogActive);
    // Asks before an earlier file of path is replaced; writeProtected tells whether it is a
    // write-protected one (a Yes then replaces it all the same). True when nothing stands
    // there or the user said Yes.
    bool AskReplace(const std::string& path, bool& writeProtected);
    // the user's settings
    void LoadRecentFiles();
    void RememberOpened(const std::string& path);
    void RememberFolder(const std::string& chosen);
    // Browse's and Save As's chooser, opened on path's folder (else the last one) and name,
    // with the filter of extension's kind preselected.
    CModelServices::FileRequest GridFileRequest(const std::string& path,
                                                const std::string& extension,
                                                const char* filter) const;
    // extraction
    // The request the texts make now; for the preview, with a stand-in new name.
    JobRequest Request(bool forPreview) const;
    void ReportOutcome(const JobOutcome& outcome);
    void ViewLogFile();
    void WriteLog(const std::string& text);
    void ShowError(const std::string& caption, const std::string& text);
    CModelServices::Answer Ask(const std::string& caption, const std::string& text,
                               CModelServices::Icon icon, CModelServices::Buttons buttons);

    void SetText(int id, const std::string& text);
    void Changed();
    void RequestFocus(int id) { m_nFocusRequest = id; }

    CModelServices& m_services;
    std::string m_logPath;
    std::map<int, std::string> m_texts;
    std::set<int> m_disabled;
    std::vector<std::string> m_subGridEntries;
    std::vector<std::string> m_adoptEntries;
    int m_nAdoptSelected = -1;
    unsigned m_nEntriesRevision = 0;
    unsigned m_nRevision = 0;
    unsigned m_nGridRevision = 0;
    std::optional<FileIdentity> m_openedIdentity; // of the file OpenGrid read, where known
    int m_nFocusRequest = kIdNone;
    // The angle edits that show their packed text (they have the focus); only these store
    // their text when they lose it.
    std::set<int> m_packedFaceEdits;
    std::vector<std::string> m_locationSquare;
    bool m_bStatusBar = false;
    bool m_bToolTips = false;
    bool m_bPaneBordered = false;
    std::string m_paneTexts[2];
    // The new name the user has agreed to replace (in the file chooser's question): Extract
    // asks no more for it until the name is typed again or another grid is opened.
    std::string m_strReplaceAgreed;
    bool m_bReplaceAgreedProtected = false;
    std::string m_strGridUnit;
    std::vector<std::string> m_recentFiles;
    unsigned m_nRecentRevision = 0;
    bool m_bExtractRunning = false;
    // The job Extract prepared, from BeginExtract to FinishExtract.
    std::unique_ptr<CExtractJob> m_pJob;
    // Told the run's progress at each poll.
    struct RunStatus : CRunObserver {
        void Progress(int done, const std::string& subGrid) override;
        int percent = 0;
        std::string running; // the status pane's text while the run lasts
    } m_runStatus;
};
