// The extraction engine: sub-grid selection, NTv2 record readers and writers, and the
// extraction run that writes a new grid file and its log section.
//
// Failures are reported as result codes (ResultCodes.h), never as exceptions.
// One worker thread runs Extract while another thread polls GetProgress / GetSubGridName.
#pragma once

#include "ExtractOptions.h"
#include "GridFileInfo.h"
#include "GtgWriter.h"
#include "ResultCodes.h"
#include "Selection.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

struct KeptRecords; // GridRecords.h: what a conversion keeps of its input's records

// Where a kept sub-grid's window lies inside its input sub-grid.
struct ReadWindow {
    std::int64_t rowSkip;      // input rows south of the window
    std::int64_t columnSkip;   // input columns east of the window
    std::int64_t inputColumns; // records per input row
    std::int64_t start;        // record number (from 1) of the window's south-east node
};

class CGridEngine {
public:
    CGridEngine();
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
    // options' signs, byte order and header unit. The plan of a dry run calls it too.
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
                                        double unitSeconds = 1.0);

    int CopyAsciiToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                         const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyBinaryToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                           const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyAsciiToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyBinaryToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1);

    // --- records (formats) ----------------------------------------------------------------
    // Writers return false when the stream did not take every byte.
    static bool WriteAsciiOverview(std::FILE* out, const GridFileInfo* grid,
                                   const KeptRecords* kept = nullptr);
    static bool WriteAsciiSubGridHeader(std::FILE* out, const GridFileInfo* grid, int index);
    static bool WriteBinaryOverview(std::FILE* out, const GridFileInfo* grid,
                                    const KeptRecords* kept = nullptr);
    static bool WriteBinarySubGridHeader(std::FILE* out, const GridFileInfo* grid, int index);
    static bool WriteAsciiEnd(std::FILE* out, const KeptRecords* kept = nullptr);
    static bool WriteBinaryEnd(std::FILE* out, ByteOrder order = ByteOrder::Little,
                               const KeptRecords* kept = nullptr);
    static bool WriteBinaryShift(std::FILE* out, float latShift, float longShift, float latAcc,
                                 float longAcc);

    // --- progress, read from another thread -----------------------------------------------
    int GetProgress() const;
    std::string GetSubGridName() const;
    // After a failed run, the lines that explain it beyond its code: the sub-grid and value
    // that failed it, that an earlier file of the new name is unchanged; "" after success.
    // Read once the run has ended.
    std::string GetFailureDetail() const;
    // After a conversion into ASCII: one line naming what its six decimals could not keep
    // (header values, shift values, the END value), or "" when it kept everything.
    std::string GetConversionNote() const { return m_strConversionNote; }

    // A flag another thread may set to stop a run (it then ends with 25); nullptr for none.
    // Must outlive the runs it is set for.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_pCancel = flag; }

private:
    bool Cancelled() const { return m_pCancel != nullptr && m_pCancel->load(); }
    void SetProgress(double percent);
    void SetSubGridName(const char* name);
    // The transfer scheme shared by the four Copy operations.
    int CopyShifts(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                   const GridFileInfo* newGrid, int index, int columns1, int rows1,
                   bool asciiIn, bool asciiOut);

    std::int64_t m_nExpectedBytes = 0; // expected size of the new file, progress denominator
    std::int64_t m_nWrittenBytes = 0;  // output written so far: counted, never asked of the
                                       // stream, which cannot tell it for a pipe
    double m_dProgress = 0.0;          // percent; guarded by m_lockProgress
    std::string m_strSubGridName;      // guarded by m_lockProgress
    mutable std::mutex m_lockProgress;
    std::string m_strFailureDetail; // the worker's own until the run has ended
    GtgWriteOptions m_gtgOptions;   // of the run under way
    const std::atomic<bool>* m_pCancel = nullptr;
    bool m_bReplaceProtected = false; // from the options of the run under way
    bool m_bWholeGrid = false;        // a conversion: the input's own records are kept
    bool m_bShiftsRounded = false;    // a binary shift value lost digits to ASCII
    std::string m_strConversionNote;  // what a conversion to ASCII could not keep
    std::vector<DroppedChild> m_droppedChildren; // of the last PrepareNewGrid: the log says them
};
