// NTv2 ASCII records: the header lines, the shift lines and the end line.
//
//   NUM_OREC 11          "%8s%3d"      overview integers (NUM_OREC, NUM_SREC, NUM_FILE)
//   GS_TYPE SECONDS      "%8s%-8s"     texts (GS_TYPE, VERSION, SYSTEM_F/T, SUB_NAME, ...)
//   MAJOR_F  6378160.000 "%8s%12.3f"   ellipsoid axes
//   S_LAT    129600.000000  "%8s%15.6f" sub-grid angles, in the grid's GS_TYPE unit
//   GS_COUNT   169       "%8s%6ld"
// A wider value widens its field. Lines end CR LF whatever the host.
#include "GridWriter.h"
#include "GridGeometry.h"
#include "GridRecords.h"
#include "ShiftRecords.h"
#include "HeaderFields.h"
#include "NumberText.h"
#include "ResultCodes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kOverviewIntegerWidth = 3;
constexpr int kTextWidth = 8;
constexpr int kAxisWidth = 12;
constexpr int kAxisDecimals = 3;
constexpr int kAngleWidth = 15;
constexpr int kAngleDecimals = 6;
constexpr int kCountWidth = 6;
constexpr double kMinutesSeconds = 60.0;
// A second of arc along a great circle of the earth's mean radius (6,371 km).
constexpr double kMetresPerSecond = 6371000.0 / kSecondsPerRadian;

void integerLine(std::string& text, const char* keyword, std::int64_t value, int width) {
    text += keyword;
    appendInteger(text, value, width);
    text += kLineEnd;
}

void textLine(std::string& text, const char* keyword, const char* held) {
    text += keyword;
    appendLeft(text, held, kTextWidth);
    text += kLineEnd;
}

void realLine(std::string& text, const char* keyword, double value, int width, int decimals) {
    text += keyword;
    appendFixed(text, value, width, decimals);
    text += kLineEnd;
}

bool writeAll(std::FILE* out, const void* bytes, std::size_t size) {
    return out != nullptr && std::fwrite(bytes, 1, size, out) == size;
}

} // namespace

std::string asciiEndValueText(double value) {
    // Three exponent digits, as the END line has always been written.
    char text[32];
    std::snprintf(text, sizeof text, "%.2e", value);
    std::string printed = text;
    const auto e = printed.find_first_of("eE");
    if (e != std::string::npos && printed.size() - e == 4)
        printed.insert(e + 2, "0");
    return printed;
}

std::string asciiOverviewText(const GridFileInfo* grid, const KeptRecords* kept) {
    std::string text;
    integerLine(text, "NUM_OREC", grid->NUM_OREC, kOverviewIntegerWidth);
    integerLine(text, "NUM_SREC", grid->NUM_SREC, kOverviewIntegerWidth);
    integerLine(text, "NUM_FILE", grid->NUM_FILE, kOverviewIntegerWidth);
    textLine(text, "GS_TYPE ", grid->GS_TYPE);
    textLine(text, "VERSION ", grid->VERSION);
    textLine(text, kept != nullptr ? kept->systemF : "SYSTEM_F", grid->SYSTEM_F);
    textLine(text, kept != nullptr ? kept->systemT : "SYSTEM_T", grid->SYSTEM_T);
    realLine(text, "MAJOR_F ", grid->MAJOR_F, kAxisWidth, kAxisDecimals);
    realLine(text, "MINOR_F ", grid->MINOR_F, kAxisWidth, kAxisDecimals);
    realLine(text, "MAJOR_T ", grid->MAJOR_T, kAxisWidth, kAxisDecimals);
    realLine(text, "MINOR_T ", grid->MINOR_T, kAxisWidth, kAxisDecimals);
    return text;
}

bool headerAnglesReadBack(const GridFileInfo* grid, int index, bool ascii) {
    SubGridInfo printed = grid->pSubGrids[index];
    const double unit = secondsPerAngleUnit(grid->GS_TYPE);
    for (double* angle : {&printed.S_LAT, &printed.N_LAT, &printed.E_LONG, &printed.W_LONG,
                          &printed.LAT_INC, &printed.LONG_INC}) {
        *angle /= unit;
        if (!ascii)
            continue; // a binary header holds the double itself
        const std::string text = fixedText(*angle, kAngleWidth, kAngleDecimals);
        const char* first = text.c_str() + text.find_first_not_of(' ');
        if (std::from_chars(first, text.c_str() + text.size(), *angle).ec != std::errc())
            return false;
    }
    // The reader's own check, on the angles in the file's unit.
    return finishSubGrid(printed, grid->GS_TYPE) == kSuccess;
}

NodeDisplacement asciiNodeDisplacement(const SubGridInfo& from, const GridFileInfo* grid,
                                       int index) {
    NodeDisplacement moved;
    const double unit = secondsPerAngleUnit(grid->GS_TYPE);
    if (unit <= kMinutesSeconds)
        return moved;
    const SubGridInfo& g = grid->pSubGrids[index];
    // An angle as an ASCII header gives it back, in seconds.
    auto printed = [unit](double seconds) {
        const std::string text = fixedText(seconds / unit, kAngleWidth, kAngleDecimals);
        const char* first = text.c_str() + text.find_first_not_of(' ');
        double value = 0.0;
        std::from_chars(first, text.c_str() + text.size(), value);
        return value * unit;
    };
    // Node k of the new sub-grid is node skip + k of the input's, both at origin + k x
    // interval: the difference grows along the axis, so one end moves most.
    auto farthest = [&](double origin, double interval, double fromOrigin, double fromInterval,
                        std::int64_t steps) {
        const double skip = static_cast<double>(wholeSteps(origin - fromOrigin, fromInterval, unit));
        const double first = printed(origin) - (fromOrigin + skip * fromInterval);
        const double last = first + static_cast<double>(steps) *
                                        (printed(interval) - fromInterval);
        return std::fmax(std::fabs(first), std::fabs(last));
    };
    const double latitude = farthest(g.S_LAT, g.LAT_INC, from.S_LAT, from.LAT_INC,
                                     rowSteps(g, unit));
    const double longitude = farthest(g.E_LONG, g.LONG_INC, from.E_LONG, from.LONG_INC,
                                      columnSteps(g, unit));
    const double nearestEquator =
        g.S_LAT <= 0.0 && g.N_LAT >= 0.0 ? 0.0 : std::fmin(std::fabs(g.S_LAT), std::fabs(g.N_LAT));
    const double shrink = std::cos(nearestEquator / kSecondsPerRadian);
    moved.seconds = std::fmax(latitude, longitude);
    moved.metres = std::fmax(latitude, longitude * shrink) * kMetresPerSecond;
    moved.beyondTolerance = moved.seconds > kSixDecimals * unit;
    return moved;
}

std::string asciiSubGridHeaderText(const GridFileInfo* grid, int index) {
    const SubGridInfo& g = grid->pSubGrids[index];
    // Held in seconds; the file carries the unit its GS_TYPE names.
    const double unit = secondsPerAngleUnit(grid->GS_TYPE);
    std::string text;
    textLine(text, "SUB_NAME", g.SUB_NAME);
    textLine(text, "PARENT  ", g.PARENT);
    textLine(text, "CREATED ", g.CREATED);
    textLine(text, "UPDATED ", g.UPDATED);
    realLine(text, "S_LAT   ", g.S_LAT / unit, kAngleWidth, kAngleDecimals);
    realLine(text, "N_LAT   ", g.N_LAT / unit, kAngleWidth, kAngleDecimals);
    realLine(text, "E_LONG  ", g.E_LONG / unit, kAngleWidth, kAngleDecimals);
    realLine(text, "W_LONG  ", g.W_LONG / unit, kAngleWidth, kAngleDecimals);
    realLine(text, "LAT_INC ", g.LAT_INC / unit, kAngleWidth, kAngleDecimals);
    realLine(text, "LONG_INC", g.LONG_INC / unit, kAngleWidth, kAngleDecimals);
    integerLine(text, "GS_COUNT", g.GS_COUNT, kCountWidth);
    return text;
}

bool CGridWriter::WriteAsciiOverview(std::FILE* out, const GridFileInfo* grid,
                                     const KeptRecords* kept) {
    std::string text = asciiOverviewText(grid, kept);
    return writeAll(out, text.data(), text.size());
}

bool CGridWriter::WriteAsciiSubGridHeader(std::FILE* out, const GridFileInfo* grid, int index) {
    std::string text = asciiSubGridHeaderText(grid, index);
    return writeAll(out, text.data(), text.size());
}

bool CGridWriter::WriteAsciiEnd(std::FILE* out, const KeptRecords* kept) {
    if (kept != nullptr) {
        const std::string line = "END      " + asciiEndValueText(kept->endValue) + kLineEnd;
        return writeAll(out, line.data(), line.size());
    }
    return writeAll(out, kAsciiEndLine, sizeof kAsciiEndLine - 1);
}

int readAsciiShift(std::FILE* in, float values[4]) {
    char line[kAsciiReadLineMax + 1];
    if (in == nullptr || std::fgets(line, sizeof line, in) == nullptr)
        return kAsciiShiftReadFailed;
    std::size_t length = std::strlen(line);
    if (length == 0 || line[length - 1] != '\n') {
        // Longer than any shift line, or cut off by the end of the file.
        if (!std::feof(in) || length == 0)
            return kAsciiShiftReadFailed;
    } else {
        --length;
    }
    if (length > 0 && line[length - 1] == '\r')
        --length;
    if (!parseAsciiShift(std::string_view(line, length), values))
        return kAsciiShiftReadFailed;
    return kSuccess;
}

bool writeAsciiShift(std::FILE* out, const float values[4]) {
    char line[kAsciiShiftLineMax];
    return writeAll(out, line, formatAsciiShift(values, line));
}
