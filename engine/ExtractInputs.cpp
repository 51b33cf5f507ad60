#include "ExtractInputs.h"

#include "Geodesy.h"
#include "GtgWriter.h"
#include "ResultCodes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
constexpr double kSignFactor = -1.0;
constexpr double kEarthRadius = 6378160.0; // Australian National Spheroid, metres
constexpr double kPi = 3.14159265359;      // this 12-digit value, as the location limits use
constexpr double kHalfTurn = 180.0;

// Copies path and type into the record's fields, never cut short: 16 for a path that does not
// fit, typeTooLong for a type that does not (no supported type is longer than three).
int storeNameAndType(const std::string& path, const std::string& type, GridFileInfo* grid,
                     int typeTooLong) {
    if (path.size() >= static_cast<size_t>(kFileNameSize))
        return kFileNameTooLong;
    // ".tiff" is held as "tif": the one encoding of either extension.
    const std::string held = isGtgType(type.c_str()) ? "tif" : type;
    if (held.size() >= static_cast<size_t>(kFileTypeSize))
        return typeTooLong;
    std::memcpy(grid->szFileName, path.c_str(), path.size() + 1);
    std::memcpy(grid->szFileType, held.c_str(), held.size() + 1);
    return kSuccess;
}
} // namespace

double leadingNumber(const std::string& text) {
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (p < end && (*p == '+' || *p == '-'))
        return 0.0; // from_chars would take a second sign
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range) {
        // Beyond double: atof gives infinity for a huge value and 0 for a tiny one.
        const std::string number(p, stop);
        value = number.find_first_of("eE") != std::string::npos &&
                        number.find('-', number.find_first_of("eE")) != std::string::npos
                    ? 0.0
                    : HUGE_VAL;
    }
    return negative ? -value : value;
}

double angleFromText(const std::string& text) {
    return kSignFactor * PackedDmsToDegrees(std::fabs(leadingNumber(text)));
}

NewLimits limitsFromLocation(double latitude, double longitude, double radiusMetres) {
    // The radius as an arc of a sphere, in degrees; a longitude degree shrinks with cos(lat).
    double d = radiusMetres * kHalfTurn / kEarthRadius / kPi;
    double c = std::cos(latitude * kPi / kHalfTurn);
    NewLimits limits;
    limits.north = d + latitude;
    limits.south = latitude - d;
    limits.west = d / c + longitude;
    limits.east = longitude - d / c;
    return limits;
}

int checkLimitOrder(const NewLimits& limits) {
    if (limits.north < limits.south)
        return kNorthSouthOfSouth;
    if (limits.east > limits.west)
        return kWestEastOfEast; // positive west: the east limit is the smaller number
    return kSuccess;
}

std::string finalNewName(const std::string& typed) {
    const std::string newFile = withoutTrailingPoints(typed);
    return extensionOf(newFile).empty() ? newFile + ".gsb" : newFile;
}

int nameNewGrid(std::string& newFile, GridFileInfo* newGrid) {
    newFile = finalNewName(newFile);
    return storeNameAndType(newFile, extensionOf(newFile), newGrid, kOutputTypeUnsupported);
}

int nameOpenGrid(const std::string& path, GridFileInfo* grid) {
    return storeNameAndType(path, extensionOf(path), grid, kInputTypeUnsupported);
}

std::string obsoleteFormatText(const std::string& agenciesAddress) {
    return std::string("The distortion grid file you have selected is an obsolete binary file "
                       "format and should be updated.\n") +
           "To obtain the latest version of the grid file for your area, contact your State's "
           "land information\nagency from the following website:\n\n" +
           "\t\t " + agenciesAddress + " \n\n" +
           "See the Online help for details on NTv2 Binary Files.";
}
