// Header records of an NTv2 grid file and of one of its sub-grids.
//
// Angles are held in seconds of arc whatever GS_TYPE says: latitudes positive north,
// longitudes positive west (NTv2), so for every sub-grid E_LONG < W_LONG and S_LAT < N_LAT.
// Eight-character texts are held blank-padded with a terminating NUL and compared as whole
// nine-byte texts, so trailing blanks matter.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Sizes of the text fields, terminator included.
inline constexpr int kFileNameSize = 601; // at most 600 characters of path
inline constexpr int kFileTypeSize = 4;   // at most 3 characters of extension
inline constexpr int kNameSize = 9;       // 8 characters of an NTv2 text field

// Whole padded texts that mark special entries.
inline constexpr char kTopLevelParent[kNameSize] = "NONE    ";
inline constexpr char kDroppedName[kNameSize] = "NULL    ";
inline constexpr char kBlankName[kNameSize] = "        ";
inline constexpr char kRadiansType[kNameSize] = "RADIANS ";
inline constexpr char kSecondsType[kNameSize] = "SECONDS ";

// Byte order of a binary grid file's numbers: read from the file by the header reader, and
// chosen for a new grid by its writer's caller. ASCII grids and new grids by default: Little.
enum class ByteOrder : unsigned char { Little = 0, Big = 1 };

struct SubGridInfo {
    char SUB_NAME[kNameSize];
    char PARENT[kNameSize]; // kTopLevelParent for a top-level sub-grid
    char CREATED[kNameSize];
    char UPDATED[kNameSize];
    double S_LAT;    // seconds, positive north
    double N_LAT;    // seconds, positive north
    double E_LONG;   // seconds, positive west
    double W_LONG;   // seconds, positive west
    double LAT_INC;  // seconds
    double LONG_INC; // seconds
    std::int32_t GS_COUNT;
    // Position of the first shift record in the parent's file: only the one that fits the
    // file's encoding is meaningful, and only in the parent's table.
    std::int64_t lBinaryOffset;
    std::int64_t posAsciiStart;
};

struct GridFileInfo {
    SubGridInfo* pSubGrids; // NUM_FILE entries; see ReadGridFileHeader for who owns it
    char szFileName[kFileNameSize];
    char szFileType[kFileTypeSize];
    char GS_TYPE[kNameSize];
    char VERSION[kNameSize];
    char SYSTEM_F[kNameSize];
    char SYSTEM_T[kNameSize];
    // Held in this order; the files carry MAJOR_F, MINOR_F, MAJOR_T, MINOR_T.
    double MAJOR_F;
    double MAJOR_T;
    double MINOR_F;
    double MINOR_T;
    unsigned char reserved1[32]; // the header reader's; passed through untouched
    std::int32_t NUM_OREC;
    std::int32_t NUM_SREC;
    std::int32_t NUM_FILE;
    ByteOrder byteOrder;         // of the binary file; a zero-filled record is Little
    unsigned char reserved2[11]; // the header reader's; passed through untouched
};

// True when a held nine-byte text equals the given padded text.
inline bool sameName(const char* held, const char* padded) {
    return std::memcmp(held, padded, kNameSize) == 0;
}
// A held header text as shown: up to its terminator, at most eight characters, without the
// padding blanks.
inline std::string trimmedName(const char* held) {
    std::string name(held, strnlen(held, kNameSize - 1));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}
// Copies a whole nine-byte padded text (8 characters and the NUL).
inline void copyName(char* dst, const char* src) {
    std::memcpy(dst, src, kNameSize);
}

// A grid without a top-level sub-grid has nothing a cut could start from: both front ends
// refuse it (the dialog's "Grid File Error").
inline bool hasTopLevelSubGrid(const GridFileInfo& grid) {
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i)
        if (sameName(grid.pSubGrids[i].PARENT, kTopLevelParent))
            return true;
    return false;
}

inline constexpr double kSecondsPerDegree = 3600.0;
inline constexpr double kSecondsPerRadian = 206264.80624708277;

// Seconds of arc per unit of the file's header angles, by GS_TYPE. The reader multiplies by
// it and the writers divide by it, so a grid keeps its own unit. Any unknown text is seconds.
// Inline, so that the header reader needs only the engine's headers.
inline double secondsPerAngleUnit(const char* gsType) {
    if (sameName(gsType, kRadiansType))
        return kSecondsPerRadian;
    if (sameName(gsType, "MINUTES "))
        return 60.0;
    if (sameName(gsType, "DEGREES "))
        return kSecondsPerDegree;
    return 1.0;
}
