// The NTv2 layouts, every size and place once. Binary (.gsb): the first 352 bytes of nzgd2kgrid0005.gsb (Debian proj-data):
// the overview header, then the header of the first sub-grid.
//
//   00000000: 4e55 4d5f 4f52 4543 0b00 0000 0000 0000  NUM_OREC........
//   00000010: 4e55 4d5f 5352 4543 0b00 0000 0000 0000  NUM_SREC........
//   00000020: 4e55 4d5f 4649 4c45 0100 0000 0000 0000  NUM_FILE........
//   00000030: 4753 5f54 5950 4520 5345 434f 4e44 5320  GS_TYPE SECONDS
//   00000040: 5645 5253 494f 4e20 4e5a 5631 2e30 2020  VERSION NZV1.0
//   00000050: 5359 5354 454d 5f46 4e5a 4744 3439 2020  SYSTEM_FNZGD49
//   00000060: 5359 5354 454d 5f54 4e5a 4744 3230 3030  SYSTEM_TNZGD2000
//   00000070: 4d41 4a4f 525f 4620 0000 0000 e554 5841  MAJOR_F .....TXA
//   00000080: 4d49 4e4f 525f 4620 9643 8bfc eb3f 5841  MINOR_F .C...?XA
//   00000090: 4d41 4a4f 525f 5420 0000 0040 a654 5841  MAJOR_T ...@.TXA
//   000000a0: 4d49 4e4f 525f 5420 7593 1814 c43f 5841  MINOR_T u....?XA
//   000000b0: 5355 425f 4e41 4d45 4e5a 4e41 5420 2020  SUB_NAMENZNAT
//   000000c0: 5041 5245 4e54 2020 4e4f 4e45 2020 2020  PARENT  NONE
//   000000d0: 4352 4541 5445 4420 3230 3131 3139 3939  CREATED 20111999
//   000000e0: 5550 4441 5445 4420 3230 3131 3139 3939  UPDATED 20111999
//   000000f0: 535f 4c41 5420 2020 0000 0000 0018 05c1  S_LAT   ........
//   00000100: 4e5f 4c41 5420 2020 0000 0000 00e2 fdc0  N_LAT   ........
//   00000110: 455f 4c4f 4e47 2020 0000 0000 80c6 23c1  E_LONG  ......#.
//   00000120: 575f 4c4f 4e47 2020 0000 0000 c03c 22c1  W_LONG  .....<".
//   00000130: 4c41 545f 494e 4320 0000 0000 0080 7640  LAT_INC ......v@
//   00000140: 4c4f 4e47 5f49 4e43 0000 0000 0080 7640  LONG_INC......v@
//   00000150: 4753 5f43 4f55 4e54 a94d 0000 0000 0000  GS_COUNT.M......
//
// Every record is an 8-byte keyword and 8 value bytes, little-endian: int32 + 4 pad bytes,
// 8 text bytes, or an IEEE double. Angles are in GS_TYPE units (here seconds), longitudes
// positive west, so E_LONG (-648000 = 180E) is below W_LONG (-597600 = 166E). GS_COUNT shift
// records of 16 bytes follow each sub-grid header, and an "END     " record ends the file.
//
// The obsolete Australian layout is the same except that the four integer records
// (NUM_OREC, NUM_SREC, NUM_FILE, GS_COUNT) are 12 bytes: no pad after the int32, so
// "NUM_SREC" starts at byte 12 instead of 16.
//
// The byte order is decided once, from NUM_OREC's value (11 in every NTv2 file), as PROJ and
// GDAL do: a file whose 11 reads only big-endian has every number big-endian (keywords and
// texts are bytes either way). The obsolete layout exists little-endian only.
//
// ASCII (.asc): the same records, one "KEYWORD value" per line, as the engine writes them:
//
//   NUM_OREC 11
//   GS_TYPE SECONDS
//   MAJOR_F  6378160.000
//   SUB_NAMEAUSTRALI
//   S_LAT     162000.000000
//   GS_COUNT 12345
//    -0.123456  1.234567  0.010000  0.010000      <- shift lines, 40 characters + CR LF
//   END      3.33e+032
#pragma once

#include "ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int kOverviewRecords = 11; // NUM_OREC of every layout we can place
inline constexpr int kSubGridRecords = 11;  // NUM_SREC likewise
inline constexpr int kKeywordSize = 8;
inline constexpr int kTextSize = 8; // value bytes of a text record

// Binary records.
inline constexpr int kRecordSize = 16;
inline constexpr int kValueOffset = 8;            // value bytes follow the 8-byte keyword
inline constexpr int kPaddedIntegerRecord = 16;   // int32 + 4 pad bytes
inline constexpr int kUnpaddedIntegerRecord = 12; // obsolete layout: int32, no pad
inline constexpr int kShiftRecordSize = 16;       // four floats, in both layouts
inline constexpr int kProbeSize = kPaddedIntegerRecord + kKeywordSize; // tells the layouts apart
inline constexpr int kOverviewIntegers = 3; // NUM_OREC, NUM_SREC, NUM_FILE
inline constexpr int kSubGridIntegers = 1;  // GS_COUNT
inline constexpr int kMaxHeaderBlock = kOverviewRecords * kRecordSize;
inline constexpr std::size_t kBinaryRecordSize = kRecordSize;
inline constexpr std::size_t kBinaryHeaderSize = kOverviewRecords * kBinaryRecordSize; // 176

constexpr int overviewSize(int integerRecord) {
    return kOverviewIntegers * integerRecord + (kOverviewRecords - kOverviewIntegers) * kRecordSize;
}
constexpr int subGridHeaderSize(int integerRecord) {
    return kSubGridIntegers * integerRecord + (kSubGridRecords - kSubGridIntegers) * kRecordSize;
}

// The END record's value as writers put it; readers take any value (PROJ writes 0).
inline constexpr double kEndValue = 3.33e32;
// "END     " + 3.33e+32, little-endian.
inline constexpr unsigned char kBinaryEndRecord[kBinaryRecordSize] = {
    'E', 'N', 'D', ' ', ' ', ' ', ' ', ' ', 0xA6, 0xEB, 0xFA, 0x07, 0x0D, 0x6B, 0xB0, 0x46};

// ASCII lines.
inline constexpr std::size_t kShiftValueCount = 4;
inline constexpr std::size_t kAsciiShiftColumn = 10;
inline constexpr std::size_t kAsciiShiftText = kShiftValueCount * kAsciiShiftColumn; // 40
inline constexpr std::size_t kAsciiShiftLine = kAsciiShiftText + 2;                  // 42, CR LF
inline constexpr char kAsciiEndLine[] = "END      3.33e+032\r\n";
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A binary file's layout, decided once from its first kProbeSize bytes: the byte order from
// NUM_OREC's value (11 in every NTv2 file), as PROJ and GDAL decide it, and the obsolete
// layout from where NUM_SREC's keyword stands.
struct BinaryLayout {
    ByteOrder order = ByteOrder::Little;
    bool obsolete = false;
    int integerRecord = kPaddedIntegerRecord; // 16, or 12 in the obsolete layout
};

// True when bytes begin with a NUM_OREC record whose value reads 11 in either order.
bool probeBinaryLayout(const unsigned char* bytes, std::size_t count, BinaryLayout& layout);
