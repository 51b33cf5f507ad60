#include "ExtractRequest.h"

#include "Geodesy.h"
#include "PathNames.h"
#include "TextCompare.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <span>

namespace {
constexpr double kMaximumLatitude = 90.0;
constexpr double kMaximumLongitude = 360.0;
constexpr double kHalfTurn = 180.0;
constexpr int kMinutesDigits = 2;
constexpr int kSecondsDigits = 2;
constexpr int kSixty = 60;

const char* const kUnknownResultText = "No message is known for result code ";
const char* const kAbortedLine = "Grid extraction aborted.\n";
const char* const kNoFileTypeText = "No Filetype specified";
const char* const kAngleForm =
    "Angles are typed as D.MMSS: whole degrees, a point, then two digits of minutes and two "
    "of seconds (27.3015 is 27\u00B0 30' 15\").\n";
const char* const kRadiusForm =
    "The radius is the distance in metres from the known location to each side of the new "
    "grid, for example 10000.\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the two digits starting at from in digits, with missing ones read as 0: "3"
// holds 30 minutes, as the display form shows it.
int twoDigits(const std::string& digits, size_t from) {
    int value = 0;
    for (size_t i = from; i < from + 2; ++i)
        value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return value;
}

std::string quoted(RequestField field, const std::string& text) {
    return std::string(fieldLabel(field)) + ": \"" + text + "\"";
}

bool isLatitude(RequestField field) {
    return field == RequestField::North || field == RequestField::South ||
           field == RequestField::Latitude;
}

// The radius in metres when text is a plain positive number, else nothing.
std::optional<double> radiusMetres(const std::string& text) {
    std::string t = trimmed(text);
    const char* p = t.c_str();
    const char* const end = p + t.size();
    if (p < end && *p == '+')
        ++p;
    if (p == end || *p == '-' || *p == '+')
        return std::nullopt;
    // Digits and one point only: from_chars would take "inf", "nan" and hexadecimal too.
    for (const char* q = p; q < end; ++q)
        if (!isDigit(*q) && *q != '.' && *q != 'e' && *q != 'E' && *q != '-' && *q != '+')
            return std::nullopt;
    if (!isDigit(*p) && *p != '.')
        return std::nullopt;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

std::string radiusProblem(const std::string& text) {
    return quoted(RequestField::Radius, text) + " is not a positive number of metres.\n" +
           kRadiusForm;
}

// Empty when the square lies within the earth's limits; else why not.
std::string squareProblem(const NewLimits& square, const std::string& radiusText) {
    const std::string head = quoted(RequestField::Radius, radiusText) +
                             ": the square of that many metres around the location ";
    if (square.north > kMaximumLatitude || square.south < -kMaximumLatitude)
        return head + "reaches past a pole.\nPlease enter a smaller radius.\n";
    // Positive west: the 180th meridian lies at -180 (east) and at +180 (west).
    auto crosses = [&](double meridian) {
        return square.east < meridian && square.west > meridian;
    };
    if (crosses(-kHalfTurn) || crosses(kHalfTurn))
        return head + "reaches across the 180\u00B0 meridian.\nPlease enter a smaller radius.\n";
    return {};
}

ExtractRefusal empty(RequestField field) {
    return {ExtractRefusal::Kind::Empty, kSuccess, {}, field};
}
ExtractRefusal byCode(int code, RequestField field) {
    return {ExtractRefusal::Kind::Code, code, {}, field};
}
ExtractRefusal byText(std::string text, RequestField field) {
    return {ExtractRefusal::Kind::Text, kSuccess, std::move(text), field};
}

bool sameAsGrid(const std::string& grid, const std::string& name) {
    return sameTextIgnoringCase(grid, name) || sameFile(grid, name);
}

struct AngleField {
    RequestField field;
    const std::string* text;
};
} // namespace

const char* fieldLabel(RequestField field) {
    switch (field) {
    case RequestField::Grid:
        return "Parent Grid File name";
    case RequestField::NewGrid:
        return "New Grid File name";
    case RequestField::North:
        return "N Latitude";
    case RequestField::South:
        return "S Latitude";
    case RequestField::East:
        return "E Longitude";
    case RequestField::West:
        return "W Longitude";
    case RequestField::Latitude:
        return "Latitude";
    case RequestField::Longitude:
        return "Longitude";
    case RequestField::Radius:
        return "Radius (m)";
    case RequestField::None:
        break;
    }
    return "";
}

std::string angleTextProblem(const std::string& text, RequestField field) {
    const AngleAxis axis = isLatitude(field) ? AngleAxis::Latitude : AngleAxis::Longitude;
    if (std::string problem = hemisphereProblem(text, axis); !problem.empty())
        return quoted(field, text) + ": " + problem + kAngleForm;
    const std::string t = trimmed(splitHemisphere(text).number);
    size_t at = 0;
    if (at < t.size() && (t[at] == '-' || t[at] == '+'))
        ++at;
    std::string whole, fraction;
    while (at < t.size() && isDigit(t[at]))
        whole.push_back(t[at++]);
    const bool point = at < t.size() && t[at] == '.';
    if (point)
        ++at;
    while (point && at < t.size() && isDigit(t[at]))
        fraction.push_back(t[at++]);
    if (at != t.size() || (whole.empty() && fraction.empty()))
        return quoted(field, text) + " is not an angle.\n" + kAngleForm;
    if (twoDigits(fraction, 0) >= kSixty)
        return quoted(field, text) + " has 60 or more minutes.\n" + kAngleForm;
    if (twoDigits(fraction, kMinutesDigits) >= kSixty)
        return quoted(field, text) + " has 60 or more seconds.\n" + kAngleForm;
    static_assert(kMinutesDigits + kSecondsDigits == 4, "D.MMSS");
    const double degrees = std::fabs(angleFromText(t));
    if (isLatitude(field) && !(degrees <= kMaximumLatitude))
        return quoted(field, text) + " is more than 90\u00B0: a latitude lies between 0\u00B0 "
                                     "and 90\u00B0.\n" +
               kAngleForm;
    if (!isLatitude(field) && !(degrees <= kMaximumLongitude))
        return quoted(field, text) + " is more than 360\u00B0: a longitude lies between 0\u00B0 "
                                     "and 360\u00B0.\n" +
               kAngleForm;
    return {};
}

std::optional<NewLimits> locationSquare(const std::string& latitude,
                                        const std::string& longitude,
                                        const std::string& radius, SignRule rule) {
    if (!angleTextProblem(latitude, RequestField::Latitude).empty() ||
        !angleTextProblem(longitude, RequestField::Longitude).empty())
        return std::nullopt;
    const std::optional<double> metres = radiusMetres(radius);
    if (!metres)
        return std::nullopt;
    NewLimits square =
        limitsFromLocation(signedAngleFromText(latitude, AngleAxis::Latitude, rule),
                           signedAngleFromText(longitude, AngleAxis::Longitude, rule), *metres);
    if (!squareProblem(square, radius).empty())
        return std::nullopt;
    return square;
}

RequestCheck checkExtractRequest(const ExtractRequest& request) {
    RequestCheck check;
    auto refuse = [&](ExtractRefusal refusal) {
        check.refusal = std::move(refusal);
        return check;
    };
    if (request.grid.empty())
        return refuse(empty(RequestField::Grid));
    if (request.newGrid.empty())
        return refuse(empty(RequestField::NewGrid));
    // Any letter case, any spelling of the same file, and the name the extension default
    // makes of it: none of them may overwrite the grid being read.
    check.prepared.newFile = finalNewName(request.newGrid);
    if (sameAsGrid(request.grid, request.newGrid) ||
        sameAsGrid(request.grid, check.prepared.newFile))
        return refuse(byCode(kSameInputAndOutput, RequestField::NewGrid));

    const AngleField limitAngles[] = {{RequestField::North, &request.north},
                                      {RequestField::South, &request.south},
                                      {RequestField::East, &request.east},
                                      {RequestField::West, &request.west}};
    const AngleField locationAngles[] = {{RequestField::Latitude, &request.latitude},
                                         {RequestField::Longitude, &request.longitude}};
    const bool box = request.limitsMode && !request.boundingBox.empty();
    const std::span<const AngleField> angles =
        box || request.wholeGrid ? std::span<const AngleField>()
        : request.limitsMode ? std::span<const AngleField>(limitAngles)
                             : std::span<const AngleField>(locationAngles);
    for (const AngleField& a : angles)
        if (a.text->empty())
            return refuse(empty(a.field));
    if (!request.limitsMode && !request.wholeGrid && request.radius.empty())
        return refuse(empty(RequestField::Radius));
    for (const AngleField& a : angles)
        if (std::string problem = angleTextProblem(*a.text, a.field); !problem.empty())
            return refuse(byText(std::move(problem), a.field));

    PreparedExtract& p = check.prepared;
    const SignRule rule = request.signRule;
    auto latitude = [rule](const std::string& text) {
        return signedAngleFromText(text, AngleAxis::Latitude, rule);
    };
    auto longitude = [rule](const std::string& text) {
        return signedAngleFromText(text, AngleAxis::Longitude, rule);
    };
    // Without a sign or a letter read anywhere, the engine's own south/east path runs.
    bool signedAngles = rule == SignRule::Signed || box;
    for (const AngleField& a : angles)
        signedAngles = signedAngles || hasHemisphereLetter(*a.text);
    p.signs = signedAngles ? LimitSigns::Signed : LimitSigns::SouthEast;
    // The limits stay with the check after the square's or the order's refusal as well.
    if (request.wholeGrid) {
        // The engine takes the grid's own extent.
    } else if (box) {
        std::string problem;
        const std::optional<NewLimits> limits = limitsFromBoundingBox(request.boundingBox, problem);
        if (!limits)
            return refuse(byText(std::move(problem), RequestField::West));
        p.limits = *limits;
    } else if (request.limitsMode) {
        p.limits.east = longitude(request.east);
        p.limits.north = latitude(request.north);
        p.limits.south = latitude(request.south);
        p.limits.west = longitude(request.west);
    } else {
        const std::optional<double> metres = radiusMetres(request.radius);
        if (!metres)
            return refuse(byText(radiusProblem(request.radius), RequestField::Radius));
        p.radius = *metres;
        p.latitude = latitude(request.latitude);
        p.longitude = longitude(request.longitude);
        p.limits = limitsFromLocation(p.latitude, p.longitude, p.radius);
        p.limitsComputed = true;
        if (std::string problem = squareProblem(p.limits, request.radius); !problem.empty())
            return refuse(byText(std::move(problem), RequestField::Radius));
    }
    p.limitsComputed = !request.wholeGrid;
    if (int order = checkLimitOrder(p.limits); !request.wholeGrid && order != kSuccess)
        return refuse(byCode(order, order == kNorthSouthOfSouth ? RequestField::North
                                                                 : RequestField::West));

    if (extensionOf(request.grid).empty())
        return refuse(byText(kNoFileTypeText, RequestField::Grid));
    // Refused rather than cut short: the names must fit the header records.
    auto scratch = std::make_unique<GridFileInfo>();
    if (int stored = nameOpenGrid(request.grid, scratch.get()); stored != kSuccess)
        return refuse(byCode(stored, RequestField::Grid));
    std::string newFile = request.newGrid;
    if (int named = nameNewGrid(newFile, scratch.get()); named != kSuccess)
        return refuse(byCode(named, RequestField::NewGrid));
    return check;
}

std::string resultText(const MessageTable& table, int code) {
    if (code >= 0 && code < kMessageCount && table[code][0] != '\0')
        return table[code];
    if (const char* fixed = resultMessage(code))
        return fixed;
    return kUnknownResultText + std::to_string(code) + ".\n";
}

OutcomeLines outcomeLines(const MessageTable& table, int code, const std::string& note) {
    OutcomeLines lines;
    lines.shown = resultText(table, code);
    lines.log = lines.shown + "\n\n";
    if (code != kSuccess) {
        lines.shown += kAbortedLine + note;
        lines.log += lines.shown + "\n\n";
    }
    return lines;
}
