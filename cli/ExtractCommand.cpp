#include "ExtractCommand.h"
#include "Utf8Path.h"

#include "DryRun.h"
#include "GridDrawing.h"
#include "Output.h"
#include "HemisphereText.h"

#include "ExtractJob.h"
#include "ExtractRequest.h"
#include "Geodesy.h"
#include "GridEngine.h"
#include "GtgReader.h"
#include "Interrupts.h"
#include "OutputFile.h"
#include "PlanText.h"
#include "ProgressBar.h"
#include "ResultCodes.h"
#include "TextOut.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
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
// The request the command line makes: one form of limits, the options of the new file.
JobRequest jobRequestOf(const CliCommand& command) {
    JobRequest request;
    request.grid = command.gridPath.empty() ? command.grid : command.gridPath;
    request.newGrid = command.newGrid;
    if (command.action == CliAction::Convert)
        request.limits = WholeGrid{};
    else if (!command.subGrid.empty())
        request.limits = SubGridLimits{command.subGrid};
    else if (!command.limitsMode)
        request.limits = LocationRadius{command.latitude, command.longitude, command.radius};
    else if (!command.boundingBox.empty())
        request.limits = BoundingBox{command.boundingBox};
    else
        request.limits = LimitTexts{command.north, command.south, command.east, command.west};
    request.byteOrder = command.bigEndian ? ByteOrder::Big : ByteOrder::Little;
    request.secondsHeader = command.secondsHeader;
    request.replaceProtected = command.force;
    request.headerEdits = command.headerEdits;
    request.gtg.sourceEpsg = command.sourceEpsg;
    request.gtg.targetEpsg = command.targetEpsg;
    request.gtg.copyright = command.copyright;
    request.gtg.areaOfUse = command.areaOfUse;
    request.gtg.accuracies = !command.noAccuracy;
    request.gtg.accuracyUnit = command.accuracyMetre ? AccuracyUnit::Metre : AccuracyUnit::ArcSecond;
    return request;
}

// A refusal of the job, as the command line says it: an empty text or a malformed one is a
// usage error, a code is its message (and the note on how angles are read), exit its code.
int showRefusal(const ExtractRefusal& refusal, const CliCommand& command, std::FILE* err,
                const MessageTable& messages) {
    switch (refusal.kind) {
    case ExtractRefusal::Kind::Missing:
        return usage(err, emptyReason(refusal.field));
    case ExtractRefusal::Kind::Code: {
        const std::string& file =
            refusal.field == RequestField::NewGrid ? command.newGrid : command.grid;
        if (refusal.code == kInputNotOpened)
            reportFailure(err, file, gridReadFailure(file, refusal.code));
        else
            reportFailure(err, file, resultText(messages, refusal.code) + refusal.note);
        return refusal.code;
    }
    case ExtractRefusal::Kind::Text:
        if (refusal.field == RequestField::Grid)
            return usage(err, refusal.text + ": " + command.grid);
        if (refusal.field == RequestField::None) // a sub-grid name the grid does not hold
            return usage(err, refusal.text);
        if (!command.boundingBox.empty()) {
            std::fprintf(err, "tessel-cli: --bbox: %s", refusal.text.c_str());
            return kUsageError;
        }
        std::fprintf(err, "tessel-cli: %s", refusal.text.c_str());
        return kUsageError;
    }
    return kUsageError;
}

// The plan of the run these inputs make, printed (and drawn) instead of the run.
int printDryRun(const CliCommand& command, const CExtractJob& job, std::FILE* out,
                std::FILE* err, const MessageTable messages) {
    if (job.OutputType() == kTypeUnknown)
        return refuse(err, messages, kOutputTypeUnsupported, job.NewFile());
    const ExtractPlan plan = job.Plan();
    const GridFileInfo& parent = job.Grid();
    // "--svg -": the picture is the standard output's one document; why nothing would be
    // written still needs saying.
    if (!isStandardOutput(command.svgFile)) {
        const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
        if (command.json)
            writeDryRunJson(plan, {command.grid, job.NewFile()}, print);
        else
            writeDryRunText(plan, liesSouthAndEast(parent), print);
    } else if (plan.result != kSuccess)
        reportFailure(err, job.NewFile(), nothingToExtractLine(plan.reason));
    if (!command.svgFile.empty()) {
        DrawingScene scene;
        scene.grid = &parent;
        scene.plan = &plan;
        if (job.Limits().location) {
            scene.location = true;
            scene.locationLatitude = job.Limits().latitude * kSecondsPerDegree;
            scene.locationLongitude = job.Limits().longitude * kSecondsPerDegree;
        }
        if (int drawn = writeScenePicture(scene, command.svgFile, out, err); drawn != kSuccess)
            return drawn;
    }
    return plan.result;
}

// The progress bar, told by the job.
class CBarObserver : public CRunObserver {
public:
    explicit CBarObserver(CProgressBar& bar) : m_bar(bar) {}
    void Progress(int percent, const std::string& subGrid) override { m_bar.Show(percent, subGrid); }

private:
    CProgressBar& m_bar;
};
} // namespace

std::string agenciesAddress() {
    const char* setting = std::getenv("TESSEL_OBSOLETE_URL");
    return setting != nullptr && setting[0] != '\0' ? setting : kDefaultAgenciesAddress;
}

int runExtract(const CliCommand& command, std::FILE* out, std::FILE* err) {
    MessageTable messages{};
    CGridEngine::LoadMessages(messages);

    CExtractJob job(jobRequestOf(command));
    if (auto refused = job.CheckInputs())
        return showRefusal(*refused, command, err, messages);
    const std::string newFile = finalNewName(command.newGrid);
    // An ASCII grid has no byte order: asking for one is a mistake, not a wish to ignore.
    if (command.bigEndian && gridFileType(extensionOf(newFile).c_str()) == kTypeAscii)
        return usage(err, "--byte-order big is for a binary NEWGRID, not " + newFile);

    // Nor may a picture, nor the log: never over either grid, in any spelling.
    auto namesAGrid = [&](const std::string& side) {
        return namesOneFile(command.grid, side) || namesOneFile(command.newGrid, side) ||
               namesOneFile(newFile, side);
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
    const std::optional<ExtractRefusal> unread = job.ReadGrid();
    // A GeoTIFF grid (its content says so) tells which IFD and tag failed, and which NTv2
    // fields it lacks.
    if (unread && !lastGtgHeaderDetail().empty())
        std::fprintf(err, "tessel-cli: %s: %s\n", command.grid.c_str(), lastGtgHeaderDetail().c_str());
    if (!unread && !command.quiet && gridFileType(job.Grid().szFileType) == kTypeGtg)
        for (const std::string& warning : lastGtgHeaderWarnings())
            std::fprintf(err, "tessel-cli: warning: %s: %s\n", command.grid.c_str(), warning.c_str());
    if (unread)
        return showRefusal(*unread, command, err, messages);
    if (job.Obsolete() && !command.quiet)
        std::fprintf(err, "tessel-cli: warning: %s\n",
                     obsoleteFormatText(agenciesAddress()).c_str());
    if (auto refused = job.ResolveLimits())
        return showRefusal(*refused, command, err, messages);
    if (auto refused = job.NameNewGrid())
        return showRefusal(*refused, command, err, messages);
    if (int kept = checkReplaceable(job.NewFile(), command.force); kept != kSuccess) {
        refuse(err, messages, kept, job.NewFile());
        std::fputs("tessel-cli: --force replaces it, keeping its mode\n", err);
        return kept;
    }

    // --set SUBNAME:FIELD names a sub-grid the new grid holds.
    if (std::any_of(command.headerEdits.texts.begin(), command.headerEdits.texts.end(),
                    [](const HeaderTextEdit& e) { return !e.subGrid.empty(); })) {
        const ExtractPlan plan = job.Plan();
        for (const HeaderTextEdit& edit : command.headerEdits.texts) {
            if (edit.subGrid.empty() || plan.result != kSuccess)
                continue;
            if (std::none_of(plan.entries.begin(), plan.entries.end(),
                             [&edit](const PlanEntry& e) { return e.name() == edit.subGrid; }))
                return usage(err, "--set " + edit.subGrid + ":" + edit.field + ": the new grid " +
                                      "holds no sub-grid " + edit.subGrid);
        }
    }

    if (command.dryRun)
        return printDryRun(command, job, out, err, messages);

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

    JobOutcome outcome;
    {
        CProgressBar bar(err, !command.quiet && isTerminal(err));
        CBarObserver observer(bar);
        outcome = job.Run(log, &observer);
        if (!outcome.started) {
            std::fprintf(err, "tessel-cli: the extraction could not be started: no worker thread\n");
            if (!ownLog)
                std::fclose(log); // an own log's temporary file goes with logFile
            return kNoWorker;
        }
        bar.Finish();
    }

    // The outcome, as the dialog reports and logs it.
    const OutcomeLines lines = job.Outcome(messages, outcome);
    bool logged = writeText(log, lines.log) && std::fflush(log) == 0;
    if (ownLog && logged)
        logged = logFile.Commit() == kSuccess;
    else if (ownLog)
        logFile.Discard(); // a log cut short never replaces a whole one
    else
        logged = std::fclose(log) == 0 && logged;
    // -q: errors only. A failed run's lines start with the file they are about.
    if (outcome.result != kSuccess)
        reportFailure(err, job.NewFile(), lines.shown);
    else if (!command.quiet)
        std::fputs(lines.shown.c_str(), out);
    if (outcome.result == kSuccess && !outcome.conversionNote.empty() && !command.quiet)
        std::fprintf(err, "tessel-cli: warning: %s", outcome.conversionNote.c_str());

    if (!logged && ownLog) {
        std::fprintf(err, "tessel-cli: the log file %s could not be written completely\n",
                     command.logFile.c_str());
        if (outcome.result == kSuccess)
            return kLogNotWritten;
    }
    return outcome.result;
}
