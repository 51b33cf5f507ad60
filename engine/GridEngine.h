// The extraction engine as one facade: the selection (Selection.h, a pure function) and the
// writer wing (GridWriter.h: records, the new file beside its name, the copy loops, the
// input's identity) behind the engine's own operations, for the tests and tools that call
// them by these names. Front ends run extractions through CExtractJob (ExtractJob.h).
//
// Failures are reported as result codes (ResultCodes.h), never as exceptions.
// One worker thread runs Extract while another thread polls GetProgress / GetSubGridName.
#pragma once

#include "ExtractOptions.h"
#include "GridFileInfo.h"
#include "GridWriter.h"
#include "ResultCodes.h"
#include "Selection.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

class CGridEngine {
public:
    CGridEngine() = default;
    CGridEngine(const CGridEngine&) = delete;
    CGridEngine& operator=(const CGridEngine&) = delete;

    // --- selection ------------------------------------------------------------------------
    // Limits in decimal degrees, in this order; their signs are ignored (south, east).
    void PrepareNewHeader(double east, double west, double south, double north,
                          const GridFileInfo* parent, GridFileInfo* newGrid);
    // Limits in decimal degrees, positive north and positive west, taken as they are:
    // seconds = degrees x 3600. PrepareNewHeader is this with -|value| for each limit.
    void PrepareNewHeaderSigned(double east, double west, double south, double north,
                                const GridFileInfo* parent, GridFileInfo* newGrid);
    // The new grid's record as the parent's own: its overview and every sub-grid, unchanged.
    void PrepareWholeGrid(const GridFileInfo* parent, GridFileInfo* newGrid);
    // Limits in seconds, already converted.
    void SelectSubGrids(double e, double w, double s, double n, const GridFileInfo* parent,
                        GridFileInfo* newGrid);
    void SnapLimits(double& e, double& w, double& s, double& n, const GridFileInfo* parent,
                    int index);
    void PromoteEqualChildren(GridFileInfo* newGrid, int count);

    // Current local time through a strftime pattern; buffer holds at least 100 characters.
    static void FormatTime(char* buffer, const char* pattern);
    // Fills entries 0..kLastMessageCode of a message table.
    static void LoadMessages(MessageTable messages);

    // The new grid's record as Extract fills it before writing: the selection with the
    // options' signs, byte order and header unit (prepareNewGrid, as the plan of a dry run).
    void PrepareNewGrid(double east, double west, double south, double north,
                        const GridFileInfo* parent, GridFileInfo* newGrid,
                        const ExtractOptions& options = {});

    // --- extraction run -------------------------------------------------------------------
    // Returns true when *result is not 0.
    bool Extract(double east, double west, double south, double north, GridFileInfo* parent,
                 GridFileInfo* newGrid, std::FILE* log, int* result,
                 const ExtractOptions& options = {});
    int WriteGrid(GridFileInfo* parent, GridFileInfo* newGrid, std::FILE* log);
    static int GridFileType(const char* fileType);
    // unitSeconds: seconds per unit of the parent's header angles (secondsPerAngleUnit).
    static ReadWindow ComputeReadWindow(const SubGridInfo* parentTable,
                                        const SubGridInfo* newTable, int index,
                                        double unitSeconds = 1.0) {
        return CGridWriter::ComputeReadWindow(parentTable, newTable, index, unitSeconds);
    }

    int CopyAsciiToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                         const GridFileInfo* newGrid, int index, int columns1, int rows1) {
        return m_writer.CopyAsciiToAscii(in, out, parent, newGrid, index, columns1, rows1);
    }
    int CopyBinaryToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                           const GridFileInfo* newGrid, int index, int columns1, int rows1) {
        return m_writer.CopyBinaryToBinary(in, out, parent, newGrid, index, columns1, rows1);
    }
    int CopyAsciiToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1) {
        return m_writer.CopyAsciiToBinary(in, out, parent, newGrid, index, columns1, rows1);
    }
    int CopyBinaryToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1) {
        return m_writer.CopyBinaryToAscii(in, out, parent, newGrid, index, columns1, rows1);
    }

    // --- records (formats) ----------------------------------------------------------------
    // Writers return false when the stream did not take every byte.
    static bool WriteAsciiOverview(std::FILE* out, const GridFileInfo* grid,
                                   const KeptRecords* kept = nullptr) {
        return CGridWriter::WriteAsciiOverview(out, grid, kept);
    }
    static bool WriteAsciiSubGridHeader(std::FILE* out, const GridFileInfo* grid, int index) {
        return CGridWriter::WriteAsciiSubGridHeader(out, grid, index);
    }
    static bool WriteBinaryOverview(std::FILE* out, const GridFileInfo* grid,
                                    const KeptRecords* kept = nullptr) {
        return CGridWriter::WriteBinaryOverview(out, grid, kept);
    }
    static bool WriteBinarySubGridHeader(std::FILE* out, const GridFileInfo* grid, int index) {
        return CGridWriter::WriteBinarySubGridHeader(out, grid, index);
    }
    static bool WriteAsciiEnd(std::FILE* out, const KeptRecords* kept = nullptr) {
        return CGridWriter::WriteAsciiEnd(out, kept);
    }
    static bool WriteBinaryEnd(std::FILE* out, ByteOrder order = ByteOrder::Little,
                               const KeptRecords* kept = nullptr) {
        return CGridWriter::WriteBinaryEnd(out, order, kept);
    }
    static bool WriteBinaryShift(std::FILE* out, float latShift, float longShift, float latAcc,
                                 float longAcc) {
        return CGridWriter::WriteBinaryShift(out, latShift, longShift, latAcc, longAcc);
    }

    // --- progress, read from another thread -----------------------------------------------
    int GetProgress() const { return m_writer.Progress(); }
    std::string GetSubGridName() const { return m_writer.SubGridName(); }
    // After a failed run, the lines that explain it beyond its code: the sub-grid and value
    // that failed it, that an earlier file of the new name is unchanged; "" after success.
    // Read once the run has ended.
    std::string GetFailureDetail() const { return m_strFailureDetail; }
    // After a conversion into ASCII: one line naming what its six decimals could not keep
    // (header values, shift values, the END value), or "" when it kept everything.
    std::string GetConversionNote() const { return m_strConversionNote; }

    // A flag another thread may set to stop a run (it then ends with 25); nullptr for none.
    // Must outlive the runs it is set for.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_writer.SetCancelFlag(flag); }

private:
    CGridWriter m_writer;
    std::string m_strFailureDetail; // the worker's own until the run has ended
    std::string m_strConversionNote;
    std::vector<DroppedChild> m_droppedChildren; // of the last PrepareNewGrid: the log says them
};
