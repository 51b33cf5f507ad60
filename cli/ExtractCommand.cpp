#include "ExtractCommand.h"
#include "Utf8Path.h"

#include "DryRun.h"
#include "GridDrawing.h"
#include "Output.h"
#include "HemisphereText.h"

#include "ExtractRequest.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "Interrupts.h"
#include "OutputFile.h"
#include "PlanText.h"
#include "ProgressBar.h"
#include "ResultCodes.h"
#include "SubGridAdoption.h"
#include "TextOut.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

namespace {
constexpr auto kPollInterval = std::chrono::milliseconds(100);
#if defined(_WIN32)
constexpr char kNullDevice[] = "NUL";
#else
constexpr char kNullDevice[] = "/dev/null";
#endif

int usage(std::FILE* err, const std::string& reason) {
    std::fprintf(err, "tessel-cli: %s (see tessel-cli --help)\n", reason.c_str());
    return kUsageError;
}

// A refusal before anything is written: the code's message on err, after the file it is
// about (the system's reason added where the grid cannot be opened).
int refuse(std::FILE* err, const MessageTable messages, int code, const std::string& file) {
    reportFailure(err, file, code == kInputNotOpened ? gridReadFailure(file, code) : messages[code]);
    return code;
}

// The reader's sub-grid table of a record, released however the command ends.
class CHeaderRelease {
public:
    explicit CHeaderRelease(GridFileInfo* grid) : m_pGrid(grid) {}
    ~CHeaderRelease() { FreeGridFileHeader(m_pGrid); }
    CHeaderRelease(const CHeaderRelease&) = delete;
    CHeaderRelease& operator=(const CHeaderRelease&) = delete;

private:
    GridFileInfo* m_pGrid;
};

// An empty text named by the option it came from.
std::string emptyReason(RequestField field) {
    switch (field) {
    case RequestField::Grid:
        return "the grid file name is empty";
    case RequestField::NewGrid:
        return "the new grid file name is empty";
    case RequestField::North:
    case RequestField::South:
    case RequestField::East:
    case RequestField::West:
        return "an angle of --limits is empty";
    default:
        return "a value of --location is empty";
    }
}
// The plan of the run these inputs make, printed (and drawn) instead of the run.
int printDryRun(const CliCommand& command, const PreparedExtract& prepared,
                const GridFileInfo& parent, const ExtractOptions& options, std::FILE* out,
                std::FILE* err, const MessageTable messages) {
    const int outType = CGridEngine::GridFileType(extensionOf(prepared.newFile).c_str());
    if (outType == kTypeUnknown)
        return refuse(err, messages, kOutputTypeUnsupported, prepared.newFile);
    const NewLimits& l = prepared.limits;
    ExtractPlan plan;
    planExtraction(&parent, l.east, l.west, l.south, l.north, outType, plan, options);
    const bool southEast = liesSouthAndEast(parent);
    const std::string text =
        command.json ? dryRunJson(plan, {command.grid, prepared.newFile})
                     : dryRunText(plan, southEast);
    // "--svg -": the picture is the standard output's one document; why nothing would be
    // written still needs saying.
    if (!isStandardOutput(command.svgFile))
        std::fputs(text.c_str(), out);
    else if (plan.result != kSuccess)
        reportFailure(err, prepared.newFile, nothingToExtractLine(plan.reason));
    if (!command.svgFile.empty()) {
        DrawingScene scene;
        scene.grid = &parent;
        scene.plan = &plan;
        if (!command.limitsMode) {
            scene.location = true;
            scene.locationLatitude = prepared.latitude * kSecondsPerDegree;
            scene.locationLongitude = prepared.longitude * kSecondsPerDegree;
        }
        if (int drawn = writeScenePicture(scene, command.svgFile, out, err); drawn != kSuccess)
            return drawn;
    }
    return plan.result;
}
} // namespace

std::string agenciesAddress() {
    const char* setting = std::getenv("TESSEL_OBSOLETE_URL");
    return setting != nullptr && setting[0] != '\0' ? setting : kDefaultAgenciesAddress;
}

int runExtract(const CliCommand& typed, std::FILE* out, std::FILE* err) {
    MessageTable messages{};
    CGridEngine::LoadMessages(messages);

    CliCommand command = typed;
    // --subgrid NAME: its limits become the typed ones, as the dialog adopts them.
    if (!command.subGrid.empty()) {
        std::string reason;
        if (int adopted = adoptSubGridLimits(command, reason); adopted == kUsageError)
            return usage(err, reason);
        else if (adopted != kSuccess)
            return refuse(err, messages, adopted, command.grid);
    }
    const bool converting = command.action == CliAction::Convert;

    ExtractRequest request;
    request.grid = command.grid;
    request.newGrid = command.newGrid;
    request.limitsMode = command.limitsMode;
    request.north = command.north;
    request.south = command.south;
    request.east = command.east;
    request.west = command.west;
    request.latitude = command.latitude;
    request.longitude = command.longitude;
    request.radius = command.radius;
    request.boundingBox = command.boundingBox;
    request.wholeGrid = converting;
    const RequestCheck check = checkExtractRequest(request);
    if (!check.accepted()) {
        const ExtractRefusal& refusal = *check.refusal;
        switch (refusal.kind) {
        case ExtractRefusal::Kind::Empty:
            return usage(err, emptyReason(refusal.field));
        case ExtractRefusal::Kind::Code:
            return refuse(err, messages, refusal.code,
                          refusal.field == RequestField::NewGrid ? command.newGrid : command.grid);
        case ExtractRefusal::Kind::Text:
            if (refusal.field == RequestField::Grid)
                return usage(err, refusal.text + ": " + command.grid);
            if (!command.boundingBox.empty()) {
                std::fprintf(err, "tessel-cli: --bbox: %s", refusal.text.c_str());
                return kUsageError;
            }
            std::fprintf(err, "tessel-cli: %s", refusal.text.c_str());
            return kUsageError;
        }
    }
    const NewLimits& limits = check.prepared.limits;
    std::string newFile = command.newGrid;
    // An ASCII grid has no byte order: asking for one is a mistake, not a wish to ignore.
    if (command.bigEndian &&
        CGridEngine::GridFileType(extensionOf(check.prepared.newFile).c_str()) == kTypeAscii)
        return usage(err, "--byte-order big is for a binary NEWGRID, not " +
                              check.prepared.newFile);

    // Nor may a picture, nor the log: never over either grid, in any spelling.
    auto namesAGrid = [&](const std::string& side) {
        return namesOneFile(command.grid, side) || namesOneFile(command.newGrid, side) ||
               namesOneFile(check.prepared.newFile, side);
    };
    if (!command.svgFile.empty() && !isStandardOutput(command.svgFile) &&
        namesAGrid(command.svgFile))
        return usage(err, "the picture's file must be neither the grid nor the new grid");
    const bool ownLog = !command.logFile.empty();
    if (ownLog && namesAGrid(command.logFile))
        return usage(err, "the log file must be neither the grid nor the new grid");
    // Opening a pipe blocks until somebody reads it, and a device takes no file whole.
    if (ownLog) {
        const int path = checkOutputPath(command.logFile);
        if (path == kOutputNotRegular) {
            std::fprintf(err,
                         "tessel-cli: the log file %s is not a regular file: devices, pipes "
                         "and folders are refused\n",
                         command.logFile.c_str());
            return kLogNotCreated;
        }
        if (path == kOutputPathTooLong) {
            std::fprintf(err, "tessel-cli: the log file %s: %s", command.logFile.c_str(),
                         messages[path]);
            return kLogNotCreated;
        }
        if (checkReplaceable(command.logFile, command.force) != kSuccess) {
            std::fprintf(err,
                         "tessel-cli: the log file %s is write-protected: --force replaces "
                         "it\n",
                         command.logFile.c_str());
            return kLogNotCreated;
        }
    }

    // The open grid's header, read again as before every extraction.
    GridFileInfo parent{};
    int code = nameOpenGrid(command.grid, &parent);
    if (code != kSuccess)
        return refuse(err, messages, code, command.grid);
    CHeaderRelease release(&parent);
    ReadGridFileHeader(parent.szFileName, parent.szFileType, &parent, &code);
    if (code > 0)
        return refuse(err, messages, code, command.grid);
    // As the dialog refuses it on opening: nothing to cut from.
    if (!hasTopLevelSubGrid(parent))
        return refuse(err, messages, kGridHasErrors, command.grid);
    if (code == kObsoleteFormat && !command.quiet)
        std::fprintf(err, "tessel-cli: warning: %s\n",
                     obsoleteFormatText(agenciesAddress()).c_str());

    // Refused rather than cut short: 16 for the path, 10 for the extension, 17 for a device.
    GridFileInfo newGrid{};
    if (int named = nameNewGrid(newFile, &newGrid); named != kSuccess)
        return refuse(err, messages, named, newFile);
    // Checked as typed too: "/dev/stdout" must not become a new "/dev/stdout.gsb".
    if (int path = checkOutputPath(command.newGrid); path != kSuccess)
        return refuse(err, messages, path, command.newGrid);
    if (int path = checkOutputPath(newGrid.szFileName); path != kSuccess)
        return refuse(err, messages, path, newGrid.szFileName);
    if (int kept = checkReplaceable(newGrid.szFileName, command.force); kept != kSuccess) {
        refuse(err, messages, kept, newGrid.szFileName);
        std::fputs("tessel-cli: --force replaces it, keeping its mode\n", err);
        return kept;
    }
    ExtractOptions options(check.prepared.signs);
    options.byteOrder = command.bigEndian ? ByteOrder::Big : ByteOrder::Little;
    options.secondsHeader = command.secondsHeader;
    options.wholeGrid = converting;
    options.replaceProtected = command.force;

    if (command.dryRun)
        return printDryRun(command, check.prepared, parent, options, out, err, messages);

    // The log is written beside its name and put in place whole when the run ends, failed or
    // not: a run killed on its way leaves the earlier log as it was.
    removeTemporaryFileOnInterrupt();
    CReplacingFile logFile;
    std::FILE* log = nullptr;
    if (ownLog) {
        errno = 0;
        if (logFile.Open(command.logFile, command.force) == kSuccess)
            log = logFile.Stream();
    } else {
        log = openUtf8File(kNullDevice, "wb");
    }
    if (log == nullptr) {
        std::fprintf(err, "tessel-cli: the log file %s could not be opened for writing: %s\n",
                     command.logFile.c_str(), std::strerror(errno));
        return kLogNotCreated;
    }

    int result = kSuccess;
    std::string engineDetail;
    {
        CGridEngine engine;
        CProgressBar bar(err, !command.quiet && isTerminal(err));
        // The bar is refreshed every poll interval, but the wait ends as soon as the worker
        // does: a short extraction must not cost a whole interval.
        std::mutex doneLock;
        std::condition_variable doneSignal;
        bool extracting = true;
        try {
            std::thread worker([&] {
                engine.Extract(limits.east, limits.west, limits.south, limits.north, &parent,
                               &newGrid, log, &result, options);
                std::lock_guard<std::mutex> lock(doneLock);
                extracting = false;
                doneSignal.notify_one();
            });
            std::unique_lock<std::mutex> lock(doneLock);
            while (extracting) {
                doneSignal.wait_for(lock, kPollInterval, [&] { return !extracting; });
                bar.Show(engine.GetProgress(), engine.GetSubGridName());
            }
            lock.unlock();
            worker.join();
        } catch (const std::system_error& e) {
            // No worker, so nothing ran and nothing waits for a flag no one would clear.
            std::fprintf(err, "tessel-cli: the extraction could not be started: %s\n", e.what());
            if (!ownLog)
                std::fclose(log); // an own log's temporary file goes with logFile
            return kNoWorker;
        }
        bar.Finish();
        engineDetail = engine.GetFailureDetail();
    }

    // The outcome, as the dialog reports and logs it.
    const OutcomeLines lines = outcomeLines(messages, result, engineDetail);
    bool logged = writeText(log, lines.log) && std::fflush(log) == 0;
    if (ownLog && logged)
        logged = logFile.Commit() == kSuccess;
    else if (ownLog)
        logFile.Discard(); // a log cut short never replaces a whole one
    else
        logged = std::fclose(log) == 0 && logged;
    // -q: errors only. A failed run's lines start with the file they are about.
    if (result != kSuccess)
        reportFailure(err, newGrid.szFileName, lines.shown);
    else if (!command.quiet)
        std::fputs(lines.shown.c_str(), out);

    if (!logged && ownLog) {
        std::fprintf(err, "tessel-cli: the log file %s could not be written completely\n",
                     command.logFile.c_str());
        if (result == kSuccess)
            return kLogNotWritten;
    }
    return result;
}
