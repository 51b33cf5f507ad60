// NTv2 binary records: 16 bytes each, little-endian whatever the host, or big-endian when the
// grid's byteOrder asks for it (every number; keywords and texts are bytes either way).
//
//   00000000  4e 55 4d 5f 4f 52 45 43  0b 00 00 00 00 00 00 00  |NUM_OREC........|
//   00000010  4e 55 4d 5f 53 52 45 43  0b 00 00 00 00 00 00 00  |NUM_SREC........|
//   00000020  4e 55 4d 5f 46 49 4c 45  04 00 00 00 00 00 00 00  |NUM_FILE........|
//   00000030  47 53 5f 54 59 50 45 20  53 45 43 4f 4e 44 53 20  |GS_TYPE SECONDS |
//   ...
//   00000070  4d 41 4a 4f 52 5f 46 20  00 00 00 00 ac 54 58 41  |MAJOR_F .....TXA|
// Integers: int32 then four zero bytes; reals: IEEE double; texts: eight characters.
// A shift record is four float32; the end record is "END     " + 3.33e+32.
#include "GridWriter.h"
#include "GridRecords.h"
#include "ShiftRecords.h"
#include "ByteOrder.h"
#include "ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace {


// Eleven header records assembled in memory and written in one call.
class HeaderBlock {
public:
    explicit HeaderBlock(ByteOrder order) : m_order(order) {}
    void integer(const char* keyword, std::int32_t value) {
        unsigned char* record = next(keyword);
        putInt32(record, value, m_order);
        std::memset(record + 4, 0, 4);
    }
    void real(const char* keyword, double value) { putDouble(next(keyword), value, m_order); }
    void text(const char* keyword, const char* held) {
        // The held bytes as they are, a NUL inside included; trailing NULs (a held text that
        // ends early) become the blanks of the ASCII "%-8s".
        unsigned char* record = next(keyword);
        std::memcpy(record, held, kKeywordSize);
        for (int i = kKeywordSize - 1; i >= 0 && (record[i] == '\0' || record[i] == ' '); --i)
            record[i] = ' ';
    }
    bool writeTo(std::FILE* out) const {
        return out != nullptr && m_used == sizeof m_bytes &&
               std::fwrite(m_bytes, 1, sizeof m_bytes, out) == sizeof m_bytes;
    }

private:
    unsigned char* next(const char* keyword) {
        unsigned char* record = m_bytes + m_used;
        std::memcpy(record, keyword, kKeywordSize);
        m_used += kBinaryRecordSize;
        return record + kKeywordSize;
    }

    ByteOrder m_order;
    unsigned char m_bytes[kBinaryHeaderSize] = {};
    std::size_t m_used = 0;
};

} // namespace

void encodeBinaryShift(const float values[kShiftValueCount], unsigned char* record,
                       ByteOrder order) {
    for (std::size_t k = 0; k < kShiftValueCount; ++k)
        putFloat(record + 4 * k, values[k], order);
}

void decodeBinaryShift(const unsigned char* record, float values[kShiftValueCount],
                       ByteOrder order) {
    for (std::size_t k = 0; k < kShiftValueCount; ++k)
        values[k] = getFloat(record + 4 * k, order);
}

void encodeBinaryEnd(unsigned char record[kBinaryRecordSize], ByteOrder order) {
    std::memcpy(record, kBinaryEndRecord, kBinaryRecordSize);
    if (order == ByteOrder::Big)
        std::reverse(record + kKeywordSize, record + kBinaryRecordSize);
}

bool CGridWriter::WriteBinaryOverview(std::FILE* out, const GridFileInfo* grid,
                                      const KeptRecords* kept) {
    HeaderBlock block(grid->byteOrder);
    block.integer("NUM_OREC", grid->NUM_OREC);
    block.integer("NUM_SREC", grid->NUM_SREC);
    block.integer("NUM_FILE", grid->NUM_FILE);
    block.text("GS_TYPE ", grid->GS_TYPE);
    block.text("VERSION ", grid->VERSION);
    block.text(kept != nullptr ? kept->systemF : "SYSTEM_F", grid->SYSTEM_F);
    block.text(kept != nullptr ? kept->systemT : "SYSTEM_T", grid->SYSTEM_T);
    block.real("MAJOR_F ", grid->MAJOR_F);
    block.real("MINOR_F ", grid->MINOR_F);
    block.real("MAJOR_T ", grid->MAJOR_T);
    block.real("MINOR_T ", grid->MINOR_T);
    return block.writeTo(out);
}

bool CGridWriter::WriteBinarySubGridHeader(std::FILE* out, const GridFileInfo* grid, int index) {
    const SubGridInfo& g = grid->pSubGrids[index];
    // Held in seconds; the file carries the unit its GS_TYPE names.
    const double unit = secondsPerAngleUnit(grid->GS_TYPE);
    HeaderBlock block(grid->byteOrder);
    block.text("SUB_NAME", g.SUB_NAME);
    block.text("PARENT  ", g.PARENT);
    block.text("CREATED ", g.CREATED);
    block.text("UPDATED ", g.UPDATED);
    block.real("S_LAT   ", g.S_LAT / unit);
    block.real("N_LAT   ", g.N_LAT / unit);
    block.real("E_LONG  ", g.E_LONG / unit);
    block.real("W_LONG  ", g.W_LONG / unit);
    block.real("LAT_INC ", g.LAT_INC / unit);
    block.real("LONG_INC", g.LONG_INC / unit);
    block.integer("GS_COUNT", g.GS_COUNT);
    return block.writeTo(out);
}

bool CGridWriter::WriteBinaryEnd(std::FILE* out, ByteOrder order, const KeptRecords* kept) {
    unsigned char record[kBinaryRecordSize];
    encodeBinaryEnd(record, order);
    if (kept != nullptr)
        putDouble(record + kKeywordSize, kept->endValue, order);
    return out != nullptr && std::fwrite(record, 1, sizeof record, out) == sizeof record;
}

int readBinaryShift(std::FILE* in, float values[4]) {
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        unsigned char bytes[4];
        if (in == nullptr || std::fread(bytes, 1, sizeof bytes, in) != sizeof bytes)
            return kBinaryShiftReadFailed;
        values[k] = getFloat(bytes);
    }
    return kSuccess;
}

bool CGridWriter::WriteBinaryShift(std::FILE* out, float latShift, float longShift, float latAcc,
                                   float longAcc) {
    const float values[kShiftValueCount] = {latShift, longShift, latAcc, longAcc};
    unsigned char record[kBinaryRecordSize];
    encodeBinaryShift(values, record);
    return out != nullptr && std::fwrite(record, 1, sizeof record, out) == sizeof record;
}
