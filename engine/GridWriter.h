// The writer wing: a selected new grid written as a file. The records of both encodings, the
// new file built beside its name and renamed over it only once whole, each kept sub-grid's
// window of shift records copied out of the parent's file, and the parent's identity checked
// at the end (a grid changed under the run fails it). One run at a time; another thread may
// read the progress and set the cancel flag while it runs.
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

class CGridWriter {
public:
    CGridWriter();
    CGridWriter(const CGridWriter&) = delete;
    CGridWriter& operator=(const CGridWriter&) = delete;

    // Writes newGrid (its header selected from parent's) as its szFileName, copying the
    // shift records out of parent's file, and its log section; the result code. dropped are
    // the children the selection left out, named in the log. Options used: replaceProtected,
    // wholeGrid (a conversion keeps the input's records) and gtg.
    int Write(const GridFileInfo* parent, GridFileInfo* newGrid, std::FILE* log,
              const ExtractOptions& options = {},
              const std::vector<DroppedChild>& dropped = {});

    // After a failed Write, the lines that explain it beyond its code (the sub-grid and value
    // that failed it, the system's reason); "" after success. Read once the run has ended.
    const std::string& FailureDetail() const { return m_strFailureDetail; }
    // After a conversion into ASCII: what its six decimals could not keep, or "".
    const std::string& ConversionNote() const { return m_strConversionNote; }

    // Read from another thread while Write runs.
    int Progress() const;
    std::string SubGridName() const;
    // A flag another thread may set to stop a run (it then ends with 25); nullptr for none.
    void SetCancelFlag(const std::atomic<bool>* flag) { m_pCancel = flag; }

    // unitSeconds: seconds per unit of the parent's header angles (secondsPerAngleUnit).
    static ReadWindow ComputeReadWindow(const SubGridInfo* parentTable,
                                        const SubGridInfo* newTable, int index,
                                        double unitSeconds = 1.0);

    // The four transfers of one kept sub-grid's window (columns1, rows1: its columns and rows
    // less one); a result code.
    int CopyAsciiToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                         const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyBinaryToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                           const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyAsciiToBinary(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1);
    int CopyBinaryToAscii(std::FILE* in, std::FILE* out, const GridFileInfo* parent,
                          const GridFileInfo* newGrid, int index, int columns1, int rows1);

    // The records; each returns false when the stream did not take every byte.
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

private:
    bool Cancelled() const { return m_pCancel != nullptr && m_pCancel->load(); }
    void SetProgress(double percent);
    void SetSubGridName(const char* name);
    // The transfer scheme the four share (ShiftCopy.cpp).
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
    const std::atomic<bool>* m_pCancel = nullptr;
    bool m_bShiftsRounded = false;   // a binary shift value lost digits to ASCII
    std::string m_strConversionNote; // what a conversion to ASCII could not keep
};
