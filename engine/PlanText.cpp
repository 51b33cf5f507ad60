/*
 * Turns an extraction plan into lines of a table with fixed columns, followed by the dropped
 * children and a closing line with the count and size. One routine produces the lines and hands
 * them to a callback; the variant that returns a vector merely collects them, so both give the
 * same text. A plan with a non-zero result yields a single line with the reason instead of the
 * table.
 */
#include "PlanText.h"

#include "AngleText.h"
#include "Geodesy.h"
#include "HemisphereText.h"
#include "ResultCodes.h"

#include <cmath>

namespace {

constexpr std::size_t kNameColumn = 9;   // eight characters and a blank
constexpr std::size_t kAngleColumn = 15;  // "123° 45' 00" W" or "-123° 45' 00"" and a blank
constexpr std::size_t kSizeColumn = 13;
constexpr std::size_t kCountColumn = 10;

// Characters, not bytes: the degree sign takes two bytes of UTF-8 and one column.
std::size_t columns(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

std::string padded(std::string text, std::size_t width) {
    // Text wider than its column is kept whole: it pushes the rest of the line to the right rather
    // than lose digits.
    for (std::size_t n = columns(text); n < width; ++n)
        text += ' ';
    return text;
}

} // namespace

std::string planAngleText(double seconds, bool longitude, bool southEast) {
    if (!southEast) {
        const AngleAxis axis = longitude ? AngleAxis::Longitude : AngleAxis::Latitude;
        return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
    }
    // For example, -445500 seconds are -123.75 degrees, that is 123° 45' with a minus; the sign
    // goes for a longitude and stays for a latitude.
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedToDmsText(packedText(longitude ? std::fabs(packed) : packed));
}

std::string encodingName(bool ascii) {
    return ascii ? "ASCII" : "binary";
}

std::string nothingToExtractLine(const std::string& reason) {
    return "nothing to extract: " + reason;
}

std::vector<std::string> planLines(const ExtractPlan& plan, bool southEast) {
    std::vector<std::string> lines;
    eachPlanLine(plan, southEast, [&lines](const std::string& line) { lines.push_back(line); });
    return lines;
}

void eachPlanLine(const ExtractPlan& plan, bool southEast,
                  const std::function<void(const std::string&)>& take) {
    if (plan.result != 0) {
        // Other failures show the first line of their reason, since a plan line carries no line
        // end; a reason without '\n' gives npos, and substr then takes it whole.
        take(plan.result == kNoSubGridsInLimits
                 ? nothingToExtractLine(plan.reason)
                 : "cannot be written: " + plan.reason.substr(0, plan.reason.find('\n')));
        return;
    }
    take(padded("SUB_NAME", kNameColumn) + padded("PARENT", kNameColumn) +
         padded("N_LAT", kAngleColumn) + padded("S_LAT", kAngleColumn) +
         padded("E_LONG", kAngleColumn) + padded("W_LONG", kAngleColumn) +
         padded("ROWS x COLS", kSizeColumn) + padded("GS_COUNT", kCountColumn) + "OUTCOME");
    for (const PlanEntry& e : plan.entries) {
        const SubGridInfo& g = e.subGrid;
        take(padded(e.name(), kNameColumn) + padded(e.parent(), kNameColumn) +
             padded(planAngleText(g.N_LAT, false, southEast), kAngleColumn) +
             padded(planAngleText(g.S_LAT, false, southEast), kAngleColumn) +
             padded(planAngleText(g.E_LONG, true, southEast), kAngleColumn) +
             padded(planAngleText(g.W_LONG, true, southEast), kAngleColumn) +
             padded(std::to_string(e.rows) + " x " + std::to_string(e.columns), kSizeColumn) +
             padded(std::to_string(g.GS_COUNT), kCountColumn) + fateText(e.fate, e.clipped));
    }
    for (const DroppedChild& d : plan.droppedChildren)
        take(d.text);
    const std::size_t count = plan.entries.size();
    const std::string subGrids = std::to_string(count) + (count == 1 ? " sub-grid, " : " sub-grids, ");
    // Asked before asciiOut because this size is an upper bound, while the other two are stated as
    // exact.
    if (plan.gtgOut)
        take(subGrids + "at most " + std::to_string(plan.fileBytes) +
             " bytes as a GeoTIFF file (compressed: how much smaller depends on the values)");
    else
        take(subGrids + std::to_string(plan.fileBytes) + (plan.asciiOut ? " bytes as an " : " bytes as a ") +
             encodingName(plan.asciiOut) + " file");
}
