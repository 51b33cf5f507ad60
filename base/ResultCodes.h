// Result codes shared by the header reader, the engine and the front ends' own checks.
// 0 is success; the reader's -2 (obsolete binary layout) and any value <= 0 count as success.
// 15 (a write that failed), 16 (a path longer than the header record holds), 17 (an output
// path that is no regular file), 18 (a shift value the new grid cannot hold), 19 (a
// sub-grid named as a dropped entry) and 20 (header angles that, as written, would not read
// back on their node lines) are ours.
#pragma once

enum ResultCode : int {
    kObsoleteFormat = -2,
    kSuccess = 0,
    kInputNotOpened = 1,
    kInputTypeUnsupported = 2,
    kGridCorrupt = 3,
    kGridHasErrors = 4,
    kAsciiPositionFailed = 5,
    kBinaryPositionFailed = 6,
    kAsciiShiftReadFailed = 7,
    kBinaryShiftReadFailed = 8,
    kOutputNotOpened = 9,
    kOutputTypeUnsupported = 10,
    kSameInputAndOutput = 11,
    kNoSubGridsInLimits = 12,
    kNorthSouthOfSouth = 13,
    kWestEastOfEast = 14,
    kOutputWriteFailed = 15,
    kFileNameTooLong = 16,
    kOutputNotRegular = 17,
    kShiftValueUnfit = 18,
    kReservedSubGridName = 19,
    kAnglesUnfit = 20,
    kOutputWriteProtected = 21,
    kOutputInUse = 22,
    kOutputPathTooLong = 23,
    kInputChanged = 24,        // the grid file changed while a run read it
    kExtractionCancelled = 25, // a run asked to stop
};

inline constexpr int kMessageCount = 26;      // entries of a front end's message table
inline constexpr int kMessageSize = 101;      // 100 characters and the terminator
inline constexpr int kLastMessageCode = 25;   // entries 0..25 carry texts, the rest stay empty

using MessageTable = char[kMessageCount][kMessageSize];

// The fixed text of a code, or nullptr for a value that has none.
const char* resultMessage(int code);
