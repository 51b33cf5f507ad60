// tessel-cli shift GRID LAT LON [--json]: what the grid gives at one point.
#include "CommandLine.h"
#include "ValuesCommands.h"

#include "Output.h"

#include "GridFileInfo.h"
#include "HeaderText.h"
#include "HemisphereText.h"
#include "NumberParse.h"
#include "PointQuery.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"

#include "Geodesy.h"

#include <cmath>
#include <optional>
#include <string>

namespace {
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "the shift as JSON");
}

bool finish(const CLI::App&, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    return takePositionals("shift", positional, {&command.grid, &command.latitude,
                                                 &command.longitude},
                           "GRID, LAT and LON", error);
}

// A point's angle: D.MMSS with its hemisphere letter ("41.1700S", "174.46E"), or signed
// decimal degrees without one (north and east positive). Degrees north or east, or nothing
// with the reason.
std::optional<double> pointAngle(const std::string& text, AngleAxis axis, std::string& problem) {
    const char* name = axis == AngleAxis::Latitude ? "latitude" : "longitude";
    // Longitudes may run to 360 either way, so both the -180 to 180 and the 0 to 360 conventions
    // are taken.
    const double limit = axis == AngleAxis::Latitude ? 90.0 : 360.0;
    const HemisphereText split = splitHemisphere(text);
    std::string letterProblem = hemisphereProblem(text, axis);
    if (!letterProblem.empty()) {
        problem = std::string(name) + " '" + text + "': " + letterProblem;
        // Drops the message's last character, because runShift prints its own ending after the
        // text.
        problem.pop_back();
        return std::nullopt;
    }
    double value = 0.0;
    // NaN has to be refused here: it compares false with everything, so the limit check below
    // would let it through.
    if (!parseNumber(split.number, value) || !std::isfinite(value)) {
        problem = std::string(name) + " '" + text +
                  "' is neither D.MMSS with a hemisphere letter nor signed decimal degrees";
        return std::nullopt;
    }
    if (split.letter != 0) {
        // Minutes and seconds are the two pairs of digits after the point.
        const double minutes = std::floor(value * 100.0 + 1e-9) - std::floor(value) * 100.0;
        const double seconds = value * 10000.0 - std::floor(value * 100.0 + 1e-9) * 100.0;
        if (minutes >= 60.0 || seconds >= 60.0 + 1e-6) {
            problem = std::string(name) + " '" + text + "': minutes and seconds go up to 59";
            return std::nullopt;
        }
        // The sign comes from the letter after unpacking: 41.1700S becomes 41.283333 and then
        // -41.283333, the same value the signed form gives.
        value = PackedDmsToDegrees(value);
        if (split.letter == 'S' || split.letter == 'W')
            value = -value;
    }
    // Applies to both forms, after the letter's sign is in; exactly 90 or 360 is accepted.
    if (std::fabs(value) > limit) {
        problem = std::string(name) + " '" + text + "' lies beyond " +
                  (axis == AngleAxis::Latitude ? "90 degrees" : "360 degrees");
        return std::nullopt;
    }
    return value;
}

std::string seconds(double value) {
    return fixedDecimals(value, 6);
}

// A length that is not finite is shown as a missing ellipsoid; the JSON output gives null for the
// same value.
std::string metres(double value) {
    return std::isfinite(value) ? fixedDecimals(value, 4) + " m" : std::string("(no ellipsoid)");
}

std::string dms(double degrees, AngleAxis axis) {
    const char letter = axis == AngleAxis::Latitude ? (degrees < 0 ? 'S' : 'N')
                                                    : (degrees < 0 ? 'W' : 'E');
    // Rounding to a thousandth of a second comes before the split, so that it carries into minutes
    // and degrees. 41.99999999 is 151199.999964 seconds, rounds to 151200 and prints as 42° 00'
    // 00.000"; rounding the seconds last would print 60.000.
    double total = std::round(std::fabs(degrees) * 3600.0 * 1000.0) / 1000.0;
    const int d = static_cast<int>(total / 3600.0);
    total -= d * 3600.0;
    const int m = static_cast<int>(total / 60.0);
    total -= m * 60.0;
    char text[64];
    std::snprintf(text, sizeof text, "%d\u00b0 %02d' %06.3f\" %c", d, m, total, letter);
    return text;
}
} // namespace

const SubcommandLine kShiftLine = {
    "shift",
    CliAction::Shift,
    "shift GRID LAT LON [--json]",
    "the shifts and accuracies GRID gives at one point, and the sub-grid and cell.",
    "LAT and LON are D.MMSS with a hemisphere letter (41.1700S 174.46E) or signed decimal\n"
    "degrees, north and east positive (-41.283333 174.766667). Shifts and accuracies are in\n"
    "seconds of arc, the latitude shift positive north and the longitude shift positive west\n"
    "as NTv2 holds it, with metres on the grid's source ellipsoid beside them.\n",
    define,
    finish,
};

int runShift(const CliCommand& command, std::FILE* out, std::FILE* err) {
    std::string problem;
    const std::optional<double> lat = pointAngle(command.latitude, AngleAxis::Latitude, problem);
    // The longitude is parsed only when the latitude was good, so problem holds the first fault
    // found.
    const std::optional<double> lon =
        lat ? pointAngle(command.longitude, AngleAxis::Longitude, problem) : std::nullopt;
    if (!lat || !lon) {
        std::fprintf(err, "tessel-cli: %s (see tessel-cli --help)\n", problem.c_str());
        return kUsageError;
    }
    // gridPath, when set, is what gets opened, while messages and output go on naming the grid as
    // command.grid has it.
    CPointQuery query(command.gridPath.empty() ? command.grid : command.gridPath);
    if (query.code() > 0)
        return gridRefused(command.grid, query.code(), err);
    PointShift shift;
    const PointStatus status = query.shiftAt(*lat, *lon, shift);
    // A failed read returns the reader's own code with two lines on err; a point outside every
    // sub-grid is a different outcome and returns 1.
    if (status == PointStatus::ReadFailed) {
        reportFailure(err, command.grid, resultMessage(query.readError()));
        reportProblem(err, query.readProblem());
        return query.readError();
    }
    if (status != PointStatus::Inside) {
        reportFailure(err, command.grid,
                      "the point " + dms(*lat, AngleAxis::Latitude) + ", " +
                          dms(*lon, AngleAxis::Longitude) + " lies outside every sub-grid");
        return 1;
    }
    const SubGridInfo& g = query.grid().pSubGrids[shift.subGrid];
    // Records of the cell's four nodes, from 1 in the sub-grid's file order.
    const std::int64_t width = query.shape(shift.subGrid).columns;
    // Records run from the south-east node westward along a row, then on to the next row north.
    // With 10 columns, row 2 and column 3 (both from 0), se is 24 and the cell's records are 24,
    // 25, 34 and 35.
    const std::int64_t se = shift.row * width + shift.column + 1;
    const std::int64_t records[4] = {se, se + 1, se + width, se + width + 1};
    const double southLat = signedLatitudeDegrees(g.S_LAT + shift.row * g.LAT_INC);
    // Columns are counted from the east limit and the record's longitudes are positive west, so
    // the increment is added to move west.
    const double eastLon = signedLongitudeDegrees(g.E_LONG + shift.column * g.LONG_INC);
    const std::string name = trimmedHeaderFieldText(g.SUB_NAME);
    if (command.json) {
        JsonWriter json([out](const std::string& piece) { std::fputs(piece.c_str(), out); });
        json.member("file", jsonText(command.grid));
        json.member("latitude", jsonNumber(*lat));
        json.member("longitude", jsonNumber(*lon));
        json.member("subGrid", jsonText(name));
        json.member("subGridNumber", shift.subGrid + 1);
        Json cell;
        // Row and column count from 0 here, while subGridNumber and records count from 1. The text
        // output below adds 1 to rows and columns, so the two forms differ by one for the same
        // cell.
        cell["row"] = shift.row;
        cell["column"] = shift.column;
        // These are computed sums, and jsonNumber writes every digit needed to read a double back;
        // rounding to 12 decimals keeps binary remainders out of the document.
        cell["southLatitude"] = jsonNumber(roundedTo(southLat, 12));
        cell["eastLongitude"] = jsonNumber(roundedTo(eastLon, 12));
        cell["rowFraction"] = jsonNumber(shift.rowFraction);
        cell["columnFraction"] = jsonNumber(shift.columnFraction);
        cell["records"] = Json::array({records[0], records[1], records[2], records[3]});
        json.member("cell", cell);
        json.member("latitudeShiftSeconds", jsonNumber(shift.latShift));
        json.member("longitudeShiftSeconds", jsonNumber(shift.longShift));
        json.member("latitudeAccuracySeconds", jsonNumber(shift.latAccuracy));
        json.member("longitudeAccuracySeconds", jsonNumber(shift.longAccuracy));
        // The metre members are always written; without a finite value they are null, so a script
        // finds the same members for every grid.
        json.member("latitudeShiftMetres", jsonNumber(shift.latShiftMetres));
        json.member("longitudeShiftMetres", jsonNumber(shift.longShiftMetres));
        json.member("latitudeAccuracyMetres", jsonNumber(shift.latAccuracyMetres));
        json.member("longitudeAccuracyMetres", jsonNumber(shift.longAccuracyMetres));
        json.finish();
        return kSuccess;
    }
    std::string t;
    t += "Point:              " + dms(*lat, AngleAxis::Latitude) + ", " +
         dms(*lon, AngleAxis::Longitude) + " (" + fixedDecimals(*lat, 9) + ", " + fixedDecimals(*lon, 9) +
         ")\n";
    t += "Sub-grid:           " + name + " (number " + std::to_string(shift.subGrid + 1) + ")\n";
    // A cell lies between two neighbouring rows and two neighbouring columns of nodes, so row 0
    // shows as rows 1-2.
    t += "Cell:               rows " + std::to_string(shift.row + 1) + "-" +
         std::to_string(shift.row + 2) + " from the south, columns " +
         std::to_string(shift.column + 1) + "-" + std::to_string(shift.column + 2) +
         " from the east; south-east node " + dms(southLat, AngleAxis::Latitude) + ", " +
         dms(eastLon, AngleAxis::Longitude) + "; records " + std::to_string(records[0]) + ", " +
         std::to_string(records[1]) + ", " + std::to_string(records[2]) + ", " +
         std::to_string(records[3]) + "\n";
    t += "Latitude shift:     " + seconds(shift.latShift) + "\" (" + metres(shift.latShiftMetres) +
         ", positive north)\n";
    t += "Longitude shift:    " + seconds(shift.longShift) + "\" (" +
         metres(shift.longShiftMetres) + ", positive west)\n";
    t += "Latitude accuracy:  " + seconds(shift.latAccuracy) + "\" (" +
         metres(shift.latAccuracyMetres) + ")\n";
    t += "Longitude accuracy: " + seconds(shift.longAccuracy) + "\" (" +
         metres(shift.longAccuracyMetres) + ")\n";
    std::fputs(t.c_str(), out);
    return kSuccess;
}
