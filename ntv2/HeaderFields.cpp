#include "HeaderFields.h"

#include "GridGeometry.h"
#include "ResultCodes.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
constexpr double kMaxAxisMetres = 1e12;
constexpr double kMaxAngleSeconds = 360.0 * kSecondsPerDegree;

} // namespace

std::int64_t nodesAlong(double span, double interval, double unit) {
    const std::int64_t steps = wholeSteps(span, interval, unit);
    if (steps < 0)
        return -1;
    const double tolerance = latticeTolerance(span, interval, unit);
    if (std::fabs(span - static_cast<double>(steps) * interval) > tolerance)
        return -1;
    return steps + 1;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool recordValue(std::string_view line, const Keyword& keyword, std::string_view& value) {
    std::size_t used = 0;
    if (!startsWithKeyword(line, keyword, &used))
        return false;
    std::string_view rest = line.substr(used);
    if (used < kKeywordSize && !rest.empty() && !isBlank(rest.front()))
        return false;
    value = trimmed(rest);
    return true;
}

bool probeBinaryLayout(const unsigned char* bytes, std::size_t count, BinaryLayout& layout) {
    layout = BinaryLayout{};
    if (count < std::size_t(kValueOffset + 4) || !isBinaryKeyword(bytes, kw::numOrec))
        return false;
    const bool little = getUint32(bytes + kValueOffset, ByteOrder::Little) == kOverviewRecords;
    const bool big = getUint32(bytes + kValueOffset, ByteOrder::Big) == kOverviewRecords;
    if (!little && big)
        layout.order = ByteOrder::Big;
    // In the obsolete layout the second keyword follows the first value directly.
    layout.obsolete = count >= std::size_t(kUnpaddedIntegerRecord + kKeywordSize) &&
                      isBinaryKeyword(bytes + kUnpaddedIntegerRecord, kw::numSrec);
    layout.integerRecord = layout.obsolete ? kUnpaddedIntegerRecord : kPaddedIntegerRecord;
    return little || big;
}

bool startsWithKeyword(std::string_view text, const Keyword& keyword, std::size_t* used) {
    for (std::string_view name : {keyword.name, keyword.alias}) {
        if (name.empty() || text.size() < name.size())
            continue;
        if (sameTextIgnoringCase(text.substr(0, name.size()), name)) {
            *used = name.size();
            return true;
        }
    }
    return false;
}

bool isBinaryKeyword(const unsigned char* bytes, const Keyword& keyword) {
    std::string_view text(reinterpret_cast<const char*>(bytes), kKeywordSize);
    std::size_t used = 0;
    if (!startsWithKeyword(text, keyword, &used))
        return false;
    for (std::size_t i = used; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\0')
            return false;
    return true;
}

void holdText(char* field, const char* bytes, std::size_t count) {
    std::memset(field, ' ', kTextSize);
    std::memcpy(field, bytes, count < std::size_t(kTextSize) ? count : std::size_t(kTextSize));
    for (int i = kTextSize - 1; i >= 0 && (field[i] == '\0' || field[i] == ' '); --i)
        field[i] = ' ';
    field[kTextSize] = '\0';
}

bool isPlainText(const char* field) {
    for (int i = 0; i < kTextSize; ++i)
        if ((static_cast<unsigned char>(field[i]) < ' ' && field[i] != '\0') || field[i] == '\x7f')
            return false;
    return true;
}

bool hasInnerNul(const char* field) {
    return std::memchr(field, '\0', kTextSize) != nullptr;
}

void copyOverview(GridFileInfo& to, const GridFileInfo& from) {
    copyName(to.GS_TYPE, from.GS_TYPE);
    copyName(to.VERSION, from.VERSION);
    copyName(to.SYSTEM_F, from.SYSTEM_F);
    copyName(to.SYSTEM_T, from.SYSTEM_T);
    to.MAJOR_F = from.MAJOR_F;
    to.MAJOR_T = from.MAJOR_T;
    to.MINOR_F = from.MINOR_F;
    to.MINOR_T = from.MINOR_T;
    to.NUM_OREC = from.NUM_OREC;
    to.NUM_SREC = from.NUM_SREC;
    to.NUM_FILE = from.NUM_FILE;
    to.byteOrder = from.byteOrder;
}

int checkOverview(const GridFileInfo& overview, std::int64_t maxSubGrids) {
    // Every record sits at a fixed place, so other counts mean a layout we cannot place.
    if (overview.NUM_OREC != kOverviewRecords || overview.NUM_SREC != kSubGridRecords)
        return kGridCorrupt;
    if (overview.NUM_FILE <= 0 || overview.NUM_FILE > maxSubGrids)
        return kGridCorrupt;
    // No ellipsoid comes near the bound; a value beyond it printed in an ASCII grid would
    // make a header line longer than any reader takes.
    for (double axis : {overview.MAJOR_F, overview.MINOR_F, overview.MAJOR_T, overview.MINOR_T})
        if (!std::isfinite(axis) || std::fabs(axis) > kMaxAxisMetres)
            return kGridHasErrors;
    return kSuccess;
}

int finishSubGrid(SubGridInfo& grid, const char* gsType) {
    // The engine marks dropped entries with NULL, and NONE is every top-level sub-grid's
    // PARENT: a sub-grid of either name would be cut and written wrongly.
    if (sameName(grid.SUB_NAME, kDroppedName) || sameName(grid.SUB_NAME, kTopLevelParent))
        return kReservedSubGridName;
    // A name with a NUL inside is two names to a reader that stops at the NUL: a PARENT would
    // find the wrong sub-grid, and a copy would rename it.
    if (hasInnerNul(grid.SUB_NAME) || hasInnerNul(grid.PARENT))
        return kGridHasErrors;
    const double unit = secondsPerAngleUnit(gsType);
    for (double* angle :
         {&grid.S_LAT, &grid.N_LAT, &grid.E_LONG, &grid.W_LONG, &grid.LAT_INC, &grid.LONG_INC}) {
        *angle *= unit;
        // A whole turn and more is no angle of a grid on the earth (and would print wider
        // than an ASCII header line may be).
        if (!std::isfinite(*angle) || std::fabs(*angle) > kMaxAngleSeconds)
            return kGridHasErrors;
    }
    // Positive west: the east limit is the smaller number.
    if (grid.LAT_INC <= 0.0 || grid.LONG_INC <= 0.0 || grid.S_LAT >= grid.N_LAT ||
        grid.E_LONG >= grid.W_LONG)
        return kGridHasErrors;
    std::int64_t rows = nodesAlong(grid.N_LAT - grid.S_LAT, grid.LAT_INC, unit);
    std::int64_t columns = nodesAlong(grid.W_LONG - grid.E_LONG, grid.LONG_INC, unit);
    if (rows < 0 || columns < 0 || rows * columns != grid.GS_COUNT)
        return kGridHasErrors;
    return kSuccess;
}

std::int64_t fileLength(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return positionOf(file);
}

bool readAt(std::FILE* file, std::int64_t offset, void* buffer, std::size_t count) {
    return seekTo(file, offset) && std::fread(buffer, 1, count, file) == count;
}
