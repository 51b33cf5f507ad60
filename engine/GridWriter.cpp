// The writer wing's run: the new grid file and the log section, copying each kept sub-grid's
// window of shift records out of the parent's file.
#include "GridWriter.h"

#include "ExtractPlan.h"
#include "FileIdentity.h"
#include "FilePosition.h"
#include "GridGeometry.h"
#include "GridRecords.h"
#include "GtgTransfer.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "Selection.h"
#include "SignedDegrees.h"
#include "TextOut.h"
#include "Utf8Path.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {


constexpr char kFileSizeLimit[] = "The new file reached the file-size limit of this process.\n";

// The system's own words for a create, write or rename that failed ("No space left on
// device"), as both front ends show them after the outcome.
std::string systemReasonLine(int error) {
    if (error == 0)
        return {};
    return std::string("The system says: ") + std::strerror(error) + ".\n";
}

bool isDropped(const SubGridInfo& g) {
    return sameName(g.SUB_NAME, kDroppedName);
}

std::size_t outputHeaderSize(const GridFileInfo* grid, int index, bool ascii) {
    return ascii ? asciiSubGridHeaderText(grid, index).size() : kBinaryHeaderSize;
}

void logSubGrid(std::FILE* log, const SubGridInfo& e) {
    printText(log, "    SUB_NAME:%13s\n", e.SUB_NAME);
    printText(log, "    N_LAT: %sd\n", fixedText(e.N_LAT / kSecondsPerDegree, 15, 6).c_str());
    printText(log, "    S_LAT: %sd\n", fixedText(e.S_LAT / kSecondsPerDegree, 15, 6).c_str());
    // Degrees positive north and positive east: south latitudes carry their minus, and so do
    // west longitudes. East of Greenwich that is the magnitude, the log of a southern-eastern
    // grid as it always was.
    printText(log, "    W_LONG:%sd\n", fixedText(signedLongitudeDegrees(e.W_LONG), 15, 6).c_str());
    printText(log, "    E_LONG:%sd\n", fixedText(signedLongitudeDegrees(e.E_LONG), 15, 6).c_str());
    printText(log, "    LAT_INC:  %ss\n", fixedText(e.LAT_INC, 12, 0).c_str());
    printText(log, "    LONG_INC: %ss\n", fixedText(e.LONG_INC, 12, 0).c_str());
    printText(log, "    GSCOUNT:  %12d\n\n", static_cast<int>(e.GS_COUNT));
}

// A number text read back whatever the locale; NaN when it is none.
double numberOf(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    double value = std::nan("");
    if (first != std::string::npos)
        std::from_chars(text.data() + first, text.data() + text.size(), value);
    return value;
}

// A value as the ASCII header prints it, read back.
double printedBack(double value, int width, int decimals) {
    return numberOf(fixedText(value, width, decimals));
}

// What six decimals (three for the axes) of a grid converted from binary did not keep.
std::string roundedByAscii(const GridFileInfo* grid, const KeptRecords& kept, bool shifts) {
    std::string items;
    auto add = [&items](const std::string& item) { items += (items.empty() ? "" : ", ") + item; };
    const struct {
        const char* name;
        double value;
    } axes[] = {{"MAJOR_F", grid->MAJOR_F}, {"MINOR_F", grid->MINOR_F},
                {"MAJOR_T", grid->MAJOR_T}, {"MINOR_T", grid->MINOR_T}};
    for (const auto& a : axes)
        if (printedBack(a.value, 12, 3) != a.value)
            add(std::string(a.name) + " " + fixedText(a.value, 1, 9) + " as " +
                fixedText(a.value, 1, 3));
    const double unit = secondsPerAngleUnit(grid->GS_TYPE);
    int angles = 0;
    for (int i = 0; i < grid->NUM_FILE; ++i) {
        const SubGridInfo& g = grid->pSubGrids[i];
        if (isDropped(g))
            continue;
        for (double angle : {g.S_LAT, g.N_LAT, g.E_LONG, g.W_LONG, g.LAT_INC, g.LONG_INC})
            if (printedBack(angle / unit, 15, 6) != angle / unit) {
                ++angles;
                break;
            }
    }
    if (angles > 0)
        add("header angles of " + std::to_string(angles) + " sub-grid" + (angles > 1 ? "s" : ""));
    if (shifts)
        add("shift values with more than six decimals");
    const std::string end = asciiEndValueText(kept.endValue);
    if (numberOf(end) != kept.endValue)
        add("the END value as " + end);
    return items.empty() ? std::string()
                         : "ASCII holds six decimals (three for the axes): rounded are " + items +
                               ".\n";
}

} // namespace

ReadWindow CGridWriter::ComputeReadWindow(const SubGridInfo* parentTable,
                                          const SubGridInfo* newTable, int index,
                                          double unitSeconds) {
    const SubGridInfo& g = parentTable[index];
    const SubGridInfo& e = newTable[index];
    ReadWindow window;
    window.rowSkip = wholeSteps(e.S_LAT - g.S_LAT, g.LAT_INC, unitSeconds);
    window.columnSkip = wholeSteps(e.E_LONG - g.E_LONG, g.LONG_INC, unitSeconds);
    window.inputColumns = columnSteps(g, unitSeconds) + 1;
    window.start = window.rowSkip * window.inputColumns + window.columnSkip + 1;
    return window;
}

CGridWriter::CGridWriter() : m_strSubGridName(" ") {}

int CGridWriter::Progress() const {
    std::lock_guard<std::mutex> lock(m_lockProgress);
    return static_cast<int>(m_dProgress);
}

std::string CGridWriter::SubGridName() const {
    std::lock_guard<std::mutex> lock(m_lockProgress);
    return m_strSubGridName;
}

void CGridWriter::SetProgress(double percent) {
    // A shift value too wide for its ten ASCII columns makes the file longer than expected.
    if (percent > 100.0)
        percent = 100.0;
    std::lock_guard<std::mutex> lock(m_lockProgress);
    m_dProgress = percent;
}

void CGridWriter::SetSubGridName(const char* name) {
    std::string copy(name);
    std::lock_guard<std::mutex> lock(m_lockProgress);
    m_strSubGridName.swap(copy);
}

int CGridWriter::Write(const GridFileInfo* parent, GridFileInfo* newGrid, std::FILE* log,
                       const ExtractOptions& options,
                       const std::vector<DroppedChild>& dropped) {
    m_strFailureDetail.clear();
    m_strConversionNote.clear();
    const bool wholeGrid = options.wholeGrid;
    const int inType = gridFileType(parent->szFileType);
    const int outType = gridFileType(newGrid->szFileType);
    if (inType == kTypeUnknown)
        return kInputTypeUnsupported;
    if (outType == kTypeUnknown)
        return kOutputTypeUnsupported;
    // Opening the output empties it: it must never be the input under another name.
    if (sameFile(parent->szFileName, newGrid->szFileName))
        return kSameInputAndOutput;
    const bool asciiIn = inType == kTypeAscii;
    const bool asciiOut = outType == kTypeAscii;
    const bool gtgIn = inType == kTypeGtg;
    const bool gtgOut = outType == kTypeGtg;

    // A device, a pipe or a folder is refused before anything is opened: opening a pipe blocks
    // until somebody reads it.
    if (int code = checkOutputPath(newGrid->szFileName); code != kSuccess)
        return code;

    // Both encodings are opened as bytes: line ends are CR LF on every host.
    std::FILE* in = openUtf8File(parent->szFileName, "rb");
    if (in == nullptr)
        return kInputNotOpened;
    // The copy loops read whole rows into their own blocks: a stream buffer would only split
    // each row's read in several and read ahead past the window.
    std::setvbuf(in, nullptr, _IONBF, 0);
    FileIdentity inputBefore;
    const bool identified = identityOf(in, inputBefore);
    // Written beside the new name and renamed over it only once whole: an earlier file of
    // that name survives every failure.
    CReplacingFile file;
    errno = 0;
    if (int code = file.Open(newGrid->szFileName, options.replaceProtected); code != kSuccess) {
        const int error = errno;
        std::fclose(in);
        if (code == kOutputNotOpened)
            m_strFailureDetail += systemReasonLine(error);
        return code;
    }
    std::FILE* out = file.Stream();
    SetProgress(0.0);

    const double unit = secondsPerAngleUnit(parent->GS_TYPE);
    int result = kSuccess;
    CGtgReader gtgReader;
    if (gtgIn && !gtgOut && (result = gtgReader.Open(parent->szFileName)) != kSuccess)
        m_strFailureDetail = gtgReader.Detail() + "\n";
    // A conversion keeps the input's datum keywords and END value; an extraction writes its own.
    // A .tif carries them in items of its own.
    KeptRecords kept;
    const KeptRecords* keep = nullptr;
    GtgWriteOptions gtgOptions = options.gtg;
    if (wholeGrid) {
        if (gtgIn && result == kSuccess)
            keptFromGtg(gtgReader.WrittenWith(), kept);
        else if (!gtgIn)
            readKeptRecords(parent, kept);
        keep = &kept;
        if (gtgOut && !gtgIn)
            keptIntoGtg(kept, gtgOptions);
    }
    m_bShiftsRounded = false;
    bool written = gtgOut || (asciiOut ? WriteAsciiOverview(out, newGrid, keep)
                                       : WriteBinaryOverview(out, newGrid, keep));
    if (!written)
        result = kOutputWriteFailed;
    m_nWrittenBytes = asciiOut ? static_cast<std::int64_t>(asciiOverviewText(newGrid).size())
                               : static_cast<std::int64_t>(kBinaryHeaderSize);

    printText(log, "Beginning new Extraction.\n");
    printText(log, "NTv2 Grid file:    %s\n", parent->szFileName);
    printText(log, "Extract to file:   %s\n\n", newGrid->szFileName);
    printText(log, "Extracting sub grids...\n\n");

    const int count = parent->NUM_FILE;
    SubGridInfo* table = newGrid->pSubGrids;
    // Counted as the plan counts them, so a dry run names the very GS_COUNTs written here.
    m_nExpectedBytes = countNewGrid(newGrid, count, unit, asciiOut);
    if (const int unfit = firstUnfitAngles(newGrid, count, asciiOut, parent); unfit >= 0) {
        m_strFailureDetail = anglesUnfitText(newGrid, unfit, asciiOut, parent);
        result = kAnglesUnfit;
    }
    for (int i = 0; i < count; ++i)
        if (!isDropped(table[i]))
            logSubGrid(log, table[i]);
    for (const DroppedChild& d : dropped)
        printText(log, "    %s\n\n", d.text.c_str());

    if (gtgOut && result == kSuccess) {
        result = writeGtgFromParent(in, out, parent, newGrid, gtgOptions,
                                    [this](double done) { SetProgress(done * 100.0); },
                                    m_strFailureDetail);
        if (result != kSuccess && !m_strFailureDetail.empty())
            m_strFailureDetail += "\n";
    }
    for (int i = 0; i < count && result == kSuccess && !gtgOut; ++i) {
        const SubGridInfo& e = table[i];
        if (isDropped(e))
            continue;
        if (Cancelled()) {
            result = kExtractionCancelled;
            break;
        }
        SetSubGridName(e.SUB_NAME);
        written = asciiOut ? WriteAsciiSubGridHeader(out, newGrid, i)
                           : WriteBinarySubGridHeader(out, newGrid, i);
        if (!written) {
            result = kOutputWriteFailed;
            break;
        }
        m_nWrittenBytes += static_cast<std::int64_t>(outputHeaderSize(newGrid, i, asciiOut));
        const int columns1 = static_cast<int>(columnSteps(e, unit));
        const int rows1 = static_cast<int>(rowSteps(e, unit));
        if (gtgIn) {
            result = copyGtgToRecords(gtgReader, out, parent, newGrid, i, asciiOut,
                                      m_nWrittenBytes, m_strFailureDetail);
            SetProgress(static_cast<double>(m_nWrittenBytes) / static_cast<double>(m_nExpectedBytes) * 100.0);
        } else if (asciiIn && asciiOut)
            result = CopyAsciiToAscii(in, out, parent, newGrid, i, columns1, rows1);
        else if (!asciiIn && !asciiOut)
            result = CopyBinaryToBinary(in, out, parent, newGrid, i, columns1, rows1);
        else if (asciiIn)
            result = CopyAsciiToBinary(in, out, parent, newGrid, i, columns1, rows1);
        else
            result = CopyBinaryToAscii(in, out, parent, newGrid, i, columns1, rows1);
    }

    if (result == kSuccess && !gtgOut &&
        !(asciiOut ? WriteAsciiEnd(out, keep) : WriteBinaryEnd(out, newGrid->byteOrder, keep)))
        result = kOutputWriteFailed;
    if (result == kSuccess && wholeGrid && asciiOut && !asciiIn)
        m_strConversionNote = roundedByAscii(newGrid, kept, m_bShiftsRounded);
    // The same bytes all along, or the copy mixed two versions of the input: rewritten in
    // place (same size, other content), replaced under its name or cut during the run. A read
    // or a positioning that failed on such an input failed for that reason, and says so.
    const bool readFailed = result == kAsciiPositionFailed || result == kBinaryPositionFailed ||
                            result == kAsciiShiftReadFailed || result == kBinaryShiftReadFailed;
    if ((result == kSuccess || readFailed) && identified) {
        FileIdentity atEnd, byName;
        if (!identityOf(in, atEnd) || !identityOf(std::string(parent->szFileName), byName) ||
            atEnd != inputBefore || byName != inputBefore)
            result = kInputChanged;
    }
    // Taken before the discard, whose own calls may set errno again.
    int writeError = result == kOutputWriteFailed ? errno : 0;
    std::fclose(in);
    if (result == kSuccess) {
        errno = 0;
        result = file.Commit();
        writeError = result == kOutputWriteFailed || result == kOutputNotOpened ? errno : 0;
    } else {
        file.Discard();
    }
    // The write that passed the limit fails with EFBIG (SIGXFSZ is ignored), and so does the
    // flush of what was left.
    if (result == kOutputWriteFailed && (errno == EFBIG || writeError == EFBIG))
        m_strFailureDetail += kFileSizeLimit;
    else if (result == kOutputWriteFailed || result == kOutputNotOpened)
        m_strFailureDetail += systemReasonLine(writeError);
    return result;
}
