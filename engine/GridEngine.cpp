/*
 * Puts the selection functions and the grid writer behind one class, turning degrees into seconds
 * and pointers into references on the way. Extract is the whole run: it lends the new grid a
 * zeroed sub-grid table, has PrepareNewGrid fill it, lets m_writer write the file and takes the
 * table back. The children dropped by the last PrepareNewGrid stay in m_droppedChildren for the
 * writer, so WriteGrid belongs after the PrepareNewGrid of the same grid. The selection methods
 * and Extract dereference parent and newGrid, so neither may be null.
 */
#include "GridEngine.h"

#include "ExtractRequest.h"
#include "ExtractPlan.h"
#include "LocalTime.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "Selection.h"
#include "TextCompare.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// The buffer size FormatTime counts on, closing zero included.
constexpr int kTimeBufferSize = 100;
constexpr char kEarlierFileUnchanged[] = "An earlier file of that name is unchanged.\n";
} // namespace

void CGridEngine::PrepareNewHeader(double east, double west, double south, double north,
                                   const GridFileInfo* parent, GridFileInfo* newGrid) {
    // Every latitude is south and every longitude east, whatever sign the caller gave. The
    // sign flip is exact, so the seconds are those of |value| x -3600 bit for bit.
    PrepareNewHeaderSigned(-std::fabs(east), -std::fabs(west), -std::fabs(south),
                           -std::fabs(north), parent, newGrid);
}

void CGridEngine::PrepareNewHeaderSigned(double east, double west, double south, double north,
                                         const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectNewGrid(*parent, secondsOf(east, west, south, north), std::time(nullptr), *newGrid);
}

void CGridEngine::PrepareWholeGrid(const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectWholeGrid(*parent, *newGrid);
}

void CGridEngine::SelectSubGrids(double e, double w, double s, double n,
                                 const GridFileInfo* parent, GridFileInfo* newGrid) {
    selectSubGrids(e, w, s, n, *parent, *newGrid);
}

void CGridEngine::SnapLimits(double& e, double& w, double& s, double& n,
                             const GridFileInfo* parent, int index) {
    snapLimits(e, w, s, n, *parent, index);
}

void CGridEngine::PromoteEqualChildren(GridFileInfo* newGrid, int count) {
    promoteEqualChildren(*newGrid, count);
}

void CGridEngine::FormatTime(char* buffer, const char* pattern) {
    // Cut to 99 characters, so that with the closing zero copied below at most 100 bytes are
    // written.
    const std::string formatted = localTimeText(pattern).substr(0, kTimeBufferSize - 1);
    std::memcpy(buffer, formatted.c_str(), formatted.size() + 1);
}

void CGridEngine::LoadMessages(MessageTable messages) {
    loadMessages(messages);
}

int CGridEngine::GridFileType(const char* fileType) {
    return gridFileType(fileType);
}

int gridFileType(const char* fileType) {
    // A null type gets the same answer as a text that matches none of the known types.
    if (fileType == nullptr)
        return kTypeUnknown;
    auto same = [](const char* a, const char* b) { return sameTextIgnoringCase(a, b); };
    if (same(fileType, "asc"))
        return kTypeAscii;
    if (same(fileType, "gsb"))
        return kTypeBinary;
    if (isGtgType(fileType))
        return kTypeGtg;
    return kTypeUnknown;
}

void CGridEngine::PrepareNewGrid(double east, double west, double south, double north,
                                 const GridFileInfo* parent, GridFileInfo* newGrid,
                                 const ExtractOptions& options) {
    // Replaces the list of the previous call, so the log names only this selection's dropped
    // children.
    m_droppedChildren =
        prepareNewGrid(*parent,
                       secondsOf(east, west, south, north, options.signs == LimitSigns::SouthEast),
                       options, *newGrid);
}

int CGridEngine::WriteGrid(GridFileInfo* parent, GridFileInfo* newGrid, std::FILE* log) {
    // Writes with default options, whatever options the grid was prepared with; Extract passes its
    // own on.
    const int code = m_writer.Write(parent, newGrid, log, ExtractOptions(), m_droppedChildren);
    m_strFailureDetail = m_writer.FailureDetail();
    m_strConversionNote = m_writer.ConversionNote();
    return code;
}

bool CGridEngine::Extract(double east, double west, double south, double north,
                          GridFileInfo* parent, GridFileInfo* newGrid, std::FILE* log,
                          int* result, const ExtractOptions& options) {
    // One entry for each of the parent's sub-grids, and at least one: calloc may return null for
    // zero bytes, which would look like a lack of memory.
    const std::size_t entries =
        parent->NUM_FILE > 0 ? static_cast<std::size_t>(parent->NUM_FILE) : 1;
    auto* table = static_cast<SubGridInfo*>(std::calloc(entries, sizeof(SubGridInfo)));
    // Cleared first, because a run that ends before the writer is called would otherwise still
    // show the texts of the run before.
    m_strFailureDetail.clear();
    m_strConversionNote.clear();
    // Whatever fails from here on, a file that stands under the new name now stays as it is.
    const bool earlier = isRegularFile(replacedFileOf(newGrid->szFileName));
    int code;
    if (table == nullptr) {
        // Nothing can be written without the table; nothing has been opened.
        code = kOutputNotOpened;
    } else {
        newGrid->pSubGrids = table;
        PrepareNewGrid(east, west, south, north, parent, newGrid, options);
        // The writer is not called for an empty selection, so no output is begun.
        if (newGrid->NUM_FILE <= 0) {
            code = kNoSubGridsInLimits;
        } else {
            code = m_writer.Write(parent, newGrid, log, options, m_droppedChildren);
            m_strFailureDetail = m_writer.FailureDetail();
            m_strConversionNote = m_writer.ConversionNote();
        }
        std::free(table);
    }
    // The table is gone, so the pointer must not survive it. The other fields stay filled, and
    // NUM_FILE may still be positive: callers must not reach for the sub-grids after this.
    newGrid->pSubGrids = nullptr;
    // earlier was determined before the writer ran, so it speaks of a file that was there
    // beforehand and not of one this run made.
    if (code != kSuccess && earlier)
        m_strFailureDetail += kEarlierFileUnchanged;
    *result = code;
    // True means failure, the reverse of the usual sense.
    return code != kSuccess;
}
