/*
 * Turns typed angles and bounding boxes into the header's frame, where north and west are
 * positive, and turns header angles back into text. splitHemisphere takes the letter off the
 * number, and the functions for packed angle texts build on it. hemisphereProblem reports a letter
 * on the wrong axis or beside a sign; signedAngleFromText does not report these, so callers should
 * ask first. Bounding boxes take their own path, with plain decimal degrees in place of packed
 * ones.
 */
#include "HemisphereText.h"

#include "AngleText.h"
#include "Geodesy.h"
#include "GridFileInfo.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {
constexpr double kMaximumLatitude = 90.0;
constexpr double kMaximumLongitude = 360.0;
constexpr char kBoxForm[] =
    "A bounding box is typed as W,S,E,N: west, south, east and north limits in decimal "
    "degrees, north and east positive (5.5,47,15,55 or -5.5,41,10,52).\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isLetterOf(char letter, AngleAxis axis) {
    return axis == AngleAxis::Latitude ? letter == 'N' || letter == 'S'
                                       : letter == 'E' || letter == 'W';
}

// True for the letters that name a hemisphere on one axis or the other.
bool isHemisphereLetter(char letter) {
    return letter == 'N' || letter == 'S' || letter == 'E' || letter == 'W';
}

bool startsWithSign(const std::string& number) {
    for (char c : number) {
        if (isBlank(c))
            continue;
        return c == '-' || c == '+';
    }
    return false;
}

// Whether the text's number is negative as typed (a leading minus after blanks).
bool typedNegative(const std::string& number) {
    for (char c : number) {
        if (isBlank(c))
            continue;
        return c == '-';
    }
    return false;
}

// Drops leading blanks and at most one sign; what follows the sign is kept as typed, so "-5.3"
// gives "5.3" and "--5" gives "-5".
std::string withoutSign(const std::string& number) {
    std::string out;
    bool seen = false;
    for (char c : number) {
        if (!seen && isBlank(c))
            continue;
        if (!seen && (c == '-' || c == '+')) {
            seen = true;
            continue;
        }
        seen = true;
        out.push_back(c);
    }
    return out;
}

// A plain decimal number, all of the text (blanks around it allowed).
std::optional<double> plainNumber(std::string text) {
    while (!text.empty() && isBlank(text.front()))
        text.erase(text.begin());
    while (!text.empty() && isBlank(text.back()))
        text.pop_back();
    const char* p = text.c_str();
    const char* const end = p + text.size();
    // std::from_chars does not accept a leading plus, so it is stepped over here.
    const bool plus = p < end && *p == '+';
    if (plus)
        ++p;
    // One sign at most, before the digits.
    for (const char* q = p; q < end; ++q)
        if (!((*q >= '0' && *q <= '9') || *q == '.' || (q == p && !plus && *q == '-')))
            return std::nullopt;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::fixed);
    // An empty text or a lone plus leaves nothing to read. In "1.2.3" reading stops after "1.2",
    // before the end, and the text is refused.
    if (p == end || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

// Without a letter the text comes back unchanged, blanks included. With one, the blanks on both
// sides of the letter go too: "5.3 w " gives "5.3" and 'W'.
HemisphereText splitHemisphere(const std::string& text) {
    HemisphereText split{text, 0};
    std::string t = text;
    while (!t.empty() && isBlank(t.back()))
        t.pop_back();
    if (t.empty())
        return split;
    const char last = upper(t.back());
    if (!isHemisphereLetter(last))
        return split;
    t.pop_back();
    while (!t.empty() && isBlank(t.back()))
        t.pop_back();
    split.number = t;
    split.letter = last;
    return split;
}

bool hasHemisphereLetter(const std::string& text) {
    return splitHemisphere(text).letter != 0;
}

std::string hemisphereProblem(const std::string& text, AngleAxis axis) {
    const HemisphereText split = splitHemisphere(text);
    if (split.letter == 0)
        return {};
    if (!isLetterOf(split.letter, axis))
        return axis == AngleAxis::Latitude
                   ? "A latitude lies north (N) or south (S) of the equator.\n"
                   : "A longitude lies east (E) or west (W) of Greenwich.\n";
    if (startsWithSign(split.number))
        return "An angle takes either a hemisphere letter or a sign, not both.\n";
    return {};
}

double signedAngleFromText(const std::string& text, AngleAxis axis, SignRule rule) {
    const HemisphereText split = splitHemisphere(text);
    // This path leaves the typed sign to angleFromText; the sign handling below serves only
    // lettered texts and the Signed rule.
    if (split.letter == 0 && rule == SignRule::SouthEast)
        return angleFromText(text);
    // The size is read without its sign, which is decided separately below. The packed text 5.3
    // means 5 degrees 30 minutes and becomes 5.5.
    const double magnitude = PackedDmsToDegrees(std::fabs(leadingNumber(withoutSign(split.number))));
    bool positiveNorthOrEast;
    if (split.letter != 0)
        positiveNorthOrEast = split.letter == 'N' || split.letter == 'E';
    else
        positiveNorthOrEast = !typedNegative(split.number);
    // The header's frame: north positive, west positive.
    if (axis == AngleAxis::Latitude)
        return positiveNorthOrEast ? magnitude : -magnitude;
    // Longitudes turn round, as the header counts west as positive: "5.3W" gives 5.5 and "8.3E"
    // gives -8.5.
    return positiveNorthOrEast ? -magnitude : magnitude;
}

std::string hemisphereDmsText(const std::string& text, AngleAxis axis) {
    const HemisphereText split = splitHemisphere(text);
    char letter = split.letter;
    // Without a letter the typed sign decides, north and east positive: "-5.3" is S as a latitude
    // and W as a longitude.
    if (letter == 0) {
        const bool negative = typedNegative(split.number);
        letter = axis == AngleAxis::Latitude ? (negative ? 'S' : 'N') : (negative ? 'W' : 'E');
    }
    return packedToDmsText(withoutSign(split.number)) + " " + letter;
}

std::string packedHemisphereText(double seconds, AngleAxis axis) {
    // The sign goes into the letter, so only the size is packed: 171000 seconds are 47.5 degrees,
    // shown as 47.3000N for a latitude.
    const double packed = std::fabs(DegreesToPackedDms(seconds / kSecondsPerDegree));
    char letter;
    if (axis == AngleAxis::Latitude)
        letter = seconds < 0.0 ? 'S' : 'N';
    else
        letter = seconds > 0.0 ? 'W' : 'E';
    return packedText(packed) + letter;
}

bool liesSouthAndEast(const GridFileInfo& grid) {
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        // Positive north and positive west: south of the equator and east of Greenwich.
        if (g.N_LAT > 0.0 || g.W_LONG > 0.0)
            return false;
    }
    return true;
}

std::optional<NewLimits> limitsFromBoundingBox(const std::string& text, std::string& problem) {
    // Starts with one empty part and opens another at each comma, so empty parts are kept:
    // "1,2,,4" has four parts, and the third is then refused as no number.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    const std::string quotedText = "Bounding box \"" + text + "\"";
    if (parts.size() != 4) {
        problem = quotedText + " does not hold four numbers.\n" + kBoxForm;
        return std::nullopt;
    }
    double values[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const std::optional<double> value = plainNumber(parts[k]);
        if (!value) {
            problem = quotedText + ": \"" + parts[k] + "\" is not a decimal number.\n" + kBoxForm;
            return std::nullopt;
        }
        values[k] = *value;
    }
    const double west = values[0], south = values[1], east = values[2], north = values[3];
    if (std::fabs(south) > kMaximumLatitude || std::fabs(north) > kMaximumLatitude) {
        problem = quotedText + ": a latitude lies between -90 and 90.\n" + kBoxForm;
        return std::nullopt;
    }
    if (std::fabs(west) > kMaximumLongitude || std::fabs(east) > kMaximumLongitude) {
        problem = quotedText + ": a longitude lies between -360 and 360.\n" + kBoxForm;
        return std::nullopt;
    }
    // From here on the box is accepted, so a message left from an earlier call is cleared.
    problem.clear();
    NewLimits limits;
    limits.north = north;
    limits.south = south;
    // Positive west in the header's frame; 0.0 - x keeps Greenwich at 0, never -0.
    limits.east = 0.0 - east;
    // The typed box 5.5,47,15,55 ends up with west -5.5 and east -15, while south 47 and north 55
    // stay as they are.
    limits.west = 0.0 - west;
    return limits;
}
