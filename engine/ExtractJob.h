// One extraction from request to outcome, the sequence every front end runs: the checks
// (the new name's place included), the grid's header read again, the limits read in that
// grid's frame, the new grid's name, then the plan or the run. A front end fills one
// JobRequest and shows what comes back: boxes and focus in the dialog, lines and an exit
// status in tessel-cli. No Qt here.
//
//   CExtractJob job(request);                       // JobRequest: names, limits, options
//   if (auto refused = job.Prepare()) ...           // or CheckInputs, ReadGrid, ResolveLimits,
//   if (job.Obsolete()) ...warn...                  //   NameNewGrid one at a time
//   ExtractPlan plan = job.Plan();                  // what a run would write, or
//   JobOutcome outcome = job.Run(log, &observer);   // the run on a worker, polled every 100 ms
//
// A front end with an event loop of its own (a window) cannot wait in Run: it calls the
// pieces Run is made of, Start, then Poll from its timer until Done, then Finish.
#pragma once

#include "ExtractPlan.h"
#include "ExtractRequest.h"
#include "GridFileInfo.h"
#include "GtgWriter.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CGridEngine;

// The moment a job stamps its new grid's VERSION with (local month and year).
using JobClock = std::function<std::time_t()>;
std::time_t wallClock();

struct JobRequest {
    std::string grid;    // path of the grid to read
    std::string newGrid; // name of the grid to write, as typed (".gsb" is added when bare)
    LimitsInput limits = LimitTexts{};
    ByteOrder byteOrder = ByteOrder::Little; // of a binary new grid
    bool secondsHeader = false;              // the new header's angles in SECONDS
    bool replaceProtected = false;           // a write-protected earlier file is replaced
    GtgWriteOptions gtg{};                   // of a .tif new grid
    HeaderEdits headerEdits{};               // VERSION given or kept, SYSTEM_F ... set
};

// Told what a run does, on the thread that called Run, about every 100 ms and once at its end.
class CRunObserver {
public:
    virtual ~CRunObserver() = default;
    // percent 0 to 100; subGrid the name of the sub-grid being written.
    virtual void Progress(int percent, const std::string& subGrid) = 0;
};

struct JobOutcome {
    bool started = false;   // false: no worker thread could be started, nothing was written
    int result = kSuccess;  // the result code of the run
    std::string detail;     // the lines that explain a failure beyond its code
    // After a conversion into ASCII: what its six decimals could not keep, or "".
    std::string conversionNote;
};

// How a job starts its worker: given the run and what to hand its outcome to, true when a
// worker will call finished(run()). The default starts a thread; tests hold or refuse it.
using WorkerLaunch = std::function<bool(std::function<JobOutcome()> run,
                                        std::function<void(JobOutcome)> finished)>;

class CExtractJob {
public:
    explicit CExtractJob(JobRequest request, JobClock clock = wallClock);
    ~CExtractJob();
    CExtractJob(const CExtractJob&) = delete;
    CExtractJob& operator=(const CExtractJob&) = delete;

    const JobRequest& Request() const { return m_request; }
    // A write-protected earlier file may be replaced: the user agreed to it after the checks.
    void SetReplaceProtected(bool replace) { m_request.replaceProtected = replace; }

    // The checks that need no file read: names given, the new name not the grid (any case,
    // any spelling, also with ".gsb" added) nor a device, pipe or folder, the limit texts
    // given and well formed.
    std::optional<ExtractRefusal> CheckInputs() const;
    // Reads the grid's header again into a record the job owns, in the encoding its content
    // shows: a path too long for the record (16), the reader's code ("No Filetype specified"
    // for a 2 on a name without extension), 4 for a grid without a top-level sub-grid.
    // Obsolete() then tells the old binary layout.
    std::optional<ExtractRefusal> ReadGrid();
    // Or works on a header the caller holds (the preview's), which must outlive the job.
    void UseGrid(const GridFileInfo& grid);
    bool HasGrid() const { return m_pGrid != nullptr; }
    const GridFileInfo& Grid() const { return *m_pGrid; }
    bool Obsolete() const { return m_bObsolete; }

    // The limits, read in the frame of the job's grid: texts without a letter south and east
    // on a grid wholly south and east, by their sign on any other. Limits() keeps what was
    // read also after a refusal of the square or the order.
    std::optional<ExtractRefusal> ResolveLimits();
    // The same in the frame of another grid (the dialog's open one, before the re-read).
    std::optional<ExtractRefusal> ResolveLimits(const GridFileInfo& frame);
    const ResolvedLimits& Limits() const { return m_limits; }

    // The new grid's name and type: ".gsb" added to a name without extension; 16 or 10 when
    // they do not fit the header record.
    std::optional<ExtractRefusal> NameNewGrid();
    const std::string& NewFile() const { return m_strNewFile; }
    int OutputType() const; // kTypeAscii, kTypeBinary or kTypeUnknown

    // CheckInputs, ReadGrid, ResolveLimits and NameNewGrid, in that order.
    std::optional<ExtractRefusal> Prepare();

    // The options the engine is handed, limits in the header's frame (seconds = degrees x 3600).
    ExtractOptions Options() const;
    // The limits in decimal degrees in the header's frame, as the selection takes them.
    NewLimits FrameLimits() const;

    // What a run would write, from the header alone.
    ExtractPlan Plan() const;
    // Runs the extraction on a worker thread and waits for it, telling observer (may be null)
    // the progress. log receives the engine's log section (not the outcome lines).
    JobOutcome Run(std::FILE* log, CRunObserver* observer);

    // Run in pieces. Start begins the run and returns at once: false when no worker could be
    // started (nothing was written, nothing to wait for). Then Poll tells observer the
    // progress now, Done whether the worker has ended, and Finish waits for it and gives the
    // outcome. A job destroyed while its worker runs waits for it first.
    bool Start(std::FILE* log);
    void Poll(CRunObserver& observer) const;
    bool Done() const;
    JobOutcome Finish();
    // Replaces how Start starts its worker (tests).
    void SetWorkerLaunch(WorkerLaunch launch) { m_fnLaunch = std::move(launch); }
    // Asks a running Run to stop (from the observer or any thread): it ends with 25 and an
    // earlier file of the new name is left as it was.
    void Cancel() { m_bCancel.store(true); }

    // The outcome lines for the log and the user: a conversion's success has words of its own.
    OutcomeLines Outcome(const MessageTable& table, const JobOutcome& outcome) const;

private:
    JobRequest m_request;
    JobClock m_clock;
    std::unique_ptr<GridFileInfo> m_pOwned; // a header ReadGrid read (its table freed with it)
    const GridFileInfo* m_pGrid = nullptr;
    bool m_bObsolete = false;
    ResolvedLimits m_limits;
    bool m_bResolved = false;
    std::string m_strNewFile;
    std::atomic<bool> m_bCancel{false};

    // The run under way, from Start to Finish.
    JobOutcome RunEngine(std::FILE* log);
    void Finished(JobOutcome outcome);
    std::unique_ptr<CGridEngine> m_pEngine;
    std::unique_ptr<GridFileInfo> m_pRunParent; // the engine's records of the run
    std::unique_ptr<GridFileInfo> m_pRunNew;
    WorkerLaunch m_fnLaunch;
    std::thread m_worker; // the default launch's thread
    mutable std::mutex m_lockRun;
    std::condition_variable m_signalDone;
    bool m_bRunning = false; // guarded by m_lockRun: started and not yet finished
    JobOutcome m_outcome;    // guarded by m_lockRun
};
