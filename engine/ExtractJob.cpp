#include "ExtractJob.h"

#include "ExtractInputs.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "OutputFile.h"
#include "PathNames.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(100);
const char* const kNoFileTypeText = "No Filetype specified";
} // namespace

std::time_t wallClock() {
    return std::time(nullptr);
}

CExtractJob::CExtractJob(JobRequest request, JobClock clock)
    : m_request(std::move(request)), m_clock(std::move(clock)) {}

CExtractJob::~CExtractJob() {
    {
        // A worker still running uses the records below.
        std::unique_lock<std::mutex> lock(m_lockRun);
        m_signalDone.wait(lock, [&] { return !m_bRunning; });
    }
    if (m_worker.joinable())
        m_worker.join();
    if (m_pOwned)
        FreeGridFileHeader(m_pOwned.get());
}

std::optional<ExtractRefusal> CExtractJob::CheckInputs() const {
    if (auto refused = checkNames(m_request.grid, m_request.newGrid))
        return refused;
    return checkLimitTexts(m_request.limits);
}

std::optional<ExtractRefusal> CExtractJob::ReadGrid() {
    if (m_pOwned)
        FreeGridFileHeader(m_pOwned.get());
    m_pOwned = std::make_unique<GridFileInfo>();
    m_pGrid = nullptr;
    m_bObsolete = false;
    GridFileInfo* grid = m_pOwned.get();
    // The content decides the encoding (the record's szFileType then names it); the extension
    // only picks the reader of a file that shows none. 16 for a path the record cannot hold.
    const std::string type = extensionOf(m_request.grid);
    int code = kSuccess;
    ReadGridFileHeader(m_request.grid.c_str(), type.c_str(), grid, &code);
    if (code == kInputTypeUnsupported && type.empty())
        return refusalByText(kNoFileTypeText, RequestField::Grid);
    if (code > 0)
        return refusalByCode(code, RequestField::Grid);
    // As the dialog refuses it on opening: nothing to cut from.
    if (!hasTopLevelSubGrid(*grid))
        return refusalByCode(kGridHasErrors, RequestField::Grid);
    m_bObsolete = code == kObsoleteFormat;
    m_pGrid = grid;
    return std::nullopt;
}

void CExtractJob::UseGrid(const GridFileInfo& grid) {
    if (m_pOwned) {
        FreeGridFileHeader(m_pOwned.get());
        m_pOwned.reset();
    }
    m_pGrid = &grid;
    m_bObsolete = false;
}

std::optional<ExtractRefusal> CExtractJob::ResolveLimits() {
    if (m_pGrid == nullptr)
        return refusalByCode(kInputNotOpened, RequestField::Grid);
    return ResolveLimits(*m_pGrid);
}

std::optional<ExtractRefusal> CExtractJob::ResolveLimits(const GridFileInfo& frame) {
    std::optional<ExtractRefusal> refused =
        resolveLimits(m_request.limits, signRuleOf(frame), &frame, m_limits);
    m_bResolved = !refused.has_value();
    return refused;
}

std::optional<ExtractRefusal> CExtractJob::NameNewGrid() {
    auto scratch = std::make_unique<GridFileInfo>();
    std::string newFile = m_request.newGrid;
    // Refused rather than cut short: 16 for the path, 10 for the extension.
    if (int named = nameNewGrid(newFile, scratch.get()); named != kSuccess)
        return refusalByCode(named, RequestField::NewGrid);
    // A device, pipe or folder, or a path longer than the system allows, as typed or named.
    for (const std::string& name : {m_request.newGrid, newFile})
        if (int path = checkOutputPath(name); path != kSuccess)
            return refusalByCode(path, RequestField::NewGrid);
    m_strNewFile = newFile;
    return std::nullopt;
}

int CExtractJob::OutputType() const {
    return gridFileType(extensionOf(m_strNewFile).c_str());
}

std::optional<ExtractRefusal> CExtractJob::Prepare() {
    if (auto refused = CheckInputs())
        return refused;
    if (auto refused = ReadGrid())
        return refused;
    if (auto refused = ResolveLimits())
        return refused;
    return NameNewGrid();
}

ExtractOptions CExtractJob::Options() const {
    // The limits are in the header's frame already (FrameLimits): taken as they are.
    ExtractOptions options(LimitSigns::Signed);
    options.byteOrder = m_request.byteOrder;
    options.secondsHeader = m_request.secondsHeader;
    options.replaceProtected = m_request.replaceProtected;
    options.gtg = m_request.gtg;
    options.headerEdits = m_request.headerEdits;
    options.wholeGrid = m_limits.wholeGrid;
    options.releaseTime = m_clock ? m_clock() : wallClock();
    return options;
}

NewLimits CExtractJob::FrameLimits() const {
    // The one place the south/east reading folds the signs: every limit -|value|.
    NewLimits l = m_limits.limits;
    if (m_limits.signs == LimitSigns::SouthEast) {
        l.north = -std::fabs(l.north);
        l.south = -std::fabs(l.south);
        l.east = -std::fabs(l.east);
        l.west = -std::fabs(l.west);
    }
    return l;
}

ExtractPlan CExtractJob::Plan() const {
    ExtractPlan plan;
    if (m_pGrid == nullptr) {
        plan.result = kInputNotOpened;
        return plan;
    }
    const NewLimits l = FrameLimits();
    planExtraction(m_pGrid, l.east, l.west, l.south, l.north, OutputType(), plan, Options());
    return plan;
}

JobOutcome CExtractJob::Run(std::FILE* log, CRunObserver* observer) {
    if (!Start(log))
        return JobOutcome{}; // no worker, so nothing ran
    // Progress is shown every poll interval, but the wait ends as soon as the worker does: a
    // short extraction must not cost a whole interval.
    std::unique_lock<std::mutex> lock(m_lockRun);
    while (m_bRunning) {
        m_signalDone.wait_for(lock, kPollInterval, [&] { return !m_bRunning; });
        if (observer != nullptr) {
            lock.unlock();
            Poll(*observer);
            lock.lock();
        }
    }
    lock.unlock();
    return Finish();
}

bool CExtractJob::Start(std::FILE* log) {
    std::unique_lock<std::mutex> lock(m_lockRun);
    if (m_bRunning)
        return false; // one run at a time
    if (m_worker.joinable())
        m_worker.join(); // an earlier run's, ended
    m_outcome = JobOutcome{};
    m_outcome.started = true;
    m_pEngine = std::make_unique<CGridEngine>();
    m_pEngine->SetCancelFlag(&m_bCancel);
    m_bCancel.store(false);
    if (m_pGrid == nullptr) {
        m_outcome.result = kInputNotOpened;
        return true; // ended before it began: Done at once
    }
    // The engine's records: the grid's as read (its table shared, never written) and the new
    // one named as NameNewGrid checked it.
    m_pRunParent = std::make_unique<GridFileInfo>(*m_pGrid);
    m_pRunNew = std::make_unique<GridFileInfo>();
    std::string newFile = m_strNewFile.empty() ? m_request.newGrid : m_strNewFile;
    if (int named = nameNewGrid(newFile, m_pRunNew.get()); named != kSuccess) {
        m_outcome.result = named;
        return true;
    }
    m_bRunning = true;
    lock.unlock();

    auto run = [this, log] { return RunEngine(log); };
    auto finished = [this](JobOutcome outcome) { Finished(std::move(outcome)); };
    bool launched = false;
    if (m_fnLaunch) {
        launched = m_fnLaunch(run, finished);
    } else {
        try {
            m_worker = std::thread([run, finished] { finished(run()); });
            launched = true;
        } catch (const std::system_error&) {
            launched = false;
        }
    }
    if (!launched) {
        // Nothing waits for a worker that will never end.
        lock.lock();
        m_bRunning = false;
        m_outcome.started = false;
    }
    return launched;
}

JobOutcome CExtractJob::RunEngine(std::FILE* log) {
    const NewLimits l = FrameLimits();
    JobOutcome outcome;
    outcome.started = true;
    m_pEngine->Extract(l.east, l.west, l.south, l.north, m_pRunParent.get(), m_pRunNew.get(),
                       log, &outcome.result, Options());
    outcome.detail = m_pEngine->GetFailureDetail();
    outcome.conversionNote = m_pEngine->GetConversionNote();
    return outcome;
}

void CExtractJob::Finished(JobOutcome outcome) {
    // Notified under the lock: the job may be gone as soon as it is released.
    std::lock_guard<std::mutex> lock(m_lockRun);
    m_outcome = std::move(outcome);
    m_outcome.started = true;
    m_bRunning = false;
    m_signalDone.notify_all();
}

void CExtractJob::Poll(CRunObserver& observer) const {
    if (m_pEngine == nullptr)
        return;
    observer.Progress(m_pEngine->GetProgress(), m_pEngine->GetSubGridName());
}

bool CExtractJob::Done() const {
    std::lock_guard<std::mutex> lock(m_lockRun);
    return !m_bRunning;
}

JobOutcome CExtractJob::Finish() {
    std::unique_lock<std::mutex> lock(m_lockRun);
    m_signalDone.wait(lock, [&] { return !m_bRunning; });
    JobOutcome outcome = m_outcome;
    lock.unlock();
    if (m_worker.joinable())
        m_worker.join(); // it has handed its outcome over, so this returns at once
    return outcome;
}

OutcomeLines CExtractJob::Outcome(const MessageTable& table, const JobOutcome& outcome) const {
    return std::holds_alternative<WholeGrid>(m_request.limits)
               ? conversionOutcomeLines(table, outcome.result, outcome.detail)
               : outcomeLines(table, outcome.result, outcome.detail);
}
