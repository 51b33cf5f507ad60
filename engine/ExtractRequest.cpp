/*
 * Turns what a front end typed into limits in decimal degrees or into a refusal that names a
 * field, and turns a result code into the lines shown and logged. A check that passes returns an
 * empty optional; a refusal is the optional's value. resolveLimits runs checkLimitTexts before it
 * converts typed angles, since the conversions take the form of the texts for granted. The names
 * are checked apart from the limits: checkNames compares them and tests the output path,
 * checkRecordNames looks into the grid file and tries both names on a scratch record. Nothing is
 * kept between calls, and the message table belongs to the caller.
 */
#include "ExtractRequest.h"

#include "Geodesy.h"
#include "GridFile.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {
constexpr double kMaximumLatitude = 90.0;
constexpr double kMaximumLongitude = 360.0;
constexpr double kHalfTurn = 180.0;
// Also the place where the seconds start among the digits after the point: in 27.3015 these are
// "3015", with the minutes at 0 and the seconds at 2.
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

// Takes off spaces and tabs only. A text of nothing but blanks gives an empty string: first runs
// up to last, and the second loop then stops at once.
std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Unlike std::isdigit this is defined for a negative char, such as a byte of a UTF-8 degree sign,
// and does not depend on the locale.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of the two digits starting at from in digits, with missing ones read as 0: "3"
// holds 30 minutes, as the display form shows it.
int twoDigits(const std::string& digits, size_t from) {
    int value = 0;
    // from may lie past the end: the seconds of "3" are asked for at 2 and come out as 0. The
    // characters must already be known to be digits, or the subtraction gives nonsense.
    for (size_t i = from; i < from + 2; ++i)
        value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return value;
}

std::string quoted(RequestField field, const std::string& text) {
    return std::string(fieldLabel(field)) + ": \"" + text + "\"";
}

// Any other field counts as a longitude in angleTextProblem, so only the six angle fields make
// sense there.
bool isLatitude(RequestField field) {
    return field == RequestField::North || field == RequestField::South ||
           field == RequestField::Latitude;
}

// The radius in metres when text is a plain positive number, else nothing.
std::optional<double> radiusMetres(const std::string& text) {
    std::string t = trimmed(text);
    // p and end point into t, which therefore has to stay unchanged until the number is parsed.
    const char* p = t.c_str();
    const char* const end = p + t.size();
    // std::from_chars takes no leading plus, so one is stepped over here. The test that follows
    // refuses a second sign, as in "+-5", and an empty text.
    if (p < end && *p == '+')
        ++p;
    if (p == end || *p == '-' || *p == '+')
        return std::nullopt;
    // Digits and one point only: from_chars would take "inf", "nan" and hexadecimal too.
    for (const char* q = p; q < end; ++q)
        if (!isDigit(*q) && *q != '.' && *q != 'e' && *q != 'E' && *q != '-' && *q != '+')
            return std::nullopt;
    // The scan lets "e5" through, since each character is allowed; a number has to start with a
    // digit or the point.
    if (!isDigit(*p) && *p != '.')
        return std::nullopt;
    double value = 0.0;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    // stop short of end means that something was left over: "1.2.3" parses as 1.2 and leaves ".3".
    // A value beyond a double's range, such as 1e999, comes back as an error, and zero is refused
    // because the square would have no size.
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
    // An edge exactly on a pole passes.
    if (square.north > kMaximumLatitude || square.south < -kMaximumLatitude)
        return head + "reaches past a pole.\nPlease enter a smaller radius.\n";
    // Positive west: the 180th meridian lies at -180 (east) and at +180 (west).
    auto crosses = [&](double meridian) {
        // East is the smaller value here, so a square straddles a meridian when its east edge is
        // below it and its west edge above. One from -180.05 to -179.85 crosses -180. An edge
        // lying on the meridian does not count, nor does a square wholly beyond it, such as one
        // around a longitude of 200.
        return square.east < meridian && square.west > meridian;
    };
    if (crosses(-kHalfTurn) || crosses(kHalfTurn))
        return head + "reaches across the 180\u00B0 meridian.\nPlease enter a smaller radius.\n";
    return {};
}

// Points at a text inside the LimitsInput it was made from, without a copy, so the input has to
// outlive it.
struct AngleField {
    RequestField field;
    const std::string* text;
};
// How letters and signs were read, after a limits order refused on a grid that is not wholly
// south and east (where a text without a letter may mean another hemisphere than it did).
const char* const kSignedReadingNote =
    "On this grid an angle without a hemisphere letter is read by its sign, north and east "
    "positive (-1 is 1\u00B0 S or 1\u00B0 W); a letter after it (N, S, E or W) names its "
    "hemisphere.\n";
const char* const kConvertedText = "The grid file was successfully converted.\n";
} // namespace

// kSuccess stands for "no code applies" here and in refusalByText; kind is what tells the refusals
// apart.
ExtractRefusal missingText(RequestField field) {
    return {ExtractRefusal::Kind::Missing, kSuccess, {}, field, {}};
}
ExtractRefusal refusalByCode(int code, RequestField field) {
    return {ExtractRefusal::Kind::Code, code, {}, field, {}};
}
ExtractRefusal refusalByText(std::string text, RequestField field) {
    return {ExtractRefusal::Kind::Text, kSuccess, std::move(text), field, {}};
}

// Leans towards "same": where the file system tells letter case apart, "A.gsb" and "a.gsb" still
// count as one, even if they are two files.
bool sameAsGrid(const std::string& grid, const std::string& name) {
    return sameTextIgnoringCase(grid, name) || sameFile(grid, name);
}

SignRule signRuleOf(const GridFileInfo& grid) {
    return liesSouthAndEast(grid) ? SignRule::SouthEast : SignRule::Signed;
}

// The switch has no default, so a compiler can warn when a new field is given no label. None gives
// an empty string, not a null pointer, which lets quoted build a std::string from the result.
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
    // With the hemisphere letter split off, only a sign, digits and one point may remain. For
    // "27.3015" the scan below leaves whole "27" and fraction "3015".
    const std::string t = trimmed(splitHemisphere(text).number);
    size_t at = 0;
    if (at < t.size() && (t[at] == '-' || t[at] == '+'))
        ++at;
    std::string whole, fraction;
    while (at < t.size() && isDigit(t[at]))
        whole.push_back(t[at++]);
    // Without a point the second digit loop is skipped, so "27 30" stops at the blank and is
    // refused because at has not reached the end.
    const bool point = at < t.size() && t[at] == '.';
    if (point)
        ++at;
    while (point && at < t.size() && isDigit(t[at]))
        fraction.push_back(t[at++]);
    // Either side of the point may be missing: ".3" is 30 minutes and "27." is 27 degrees. A lone
    // sign or point, or an empty text, has neither and is refused.
    if (at != t.size() || (whole.empty() && fraction.empty()))
        return quoted(field, text) + " is not an angle.\n" + kAngleForm;
    // Missing digits count as 0 on the right, so "27.6" means 60 minutes and is refused, while
    // "27.06" is 6 minutes. Digits after the fourth are not looked at by these two tests.
    if (twoDigits(fraction, 0) >= kSixty)
        return quoted(field, text) + " has 60 or more minutes.\n" + kAngleForm;
    if (twoDigits(fraction, kMinutesDigits) >= kSixty)
        return quoted(field, text) + " has 60 or more seconds.\n" + kAngleForm;
    // Ties the digit widths to the form that kAngleForm explains; changing one of them alone stops
    // the build.
    static_assert(kMinutesDigits + kSecondsDigits == 4, "D.MMSS");
    // The range holds for the size of the angle, so the sign is dropped: -91 is refused like 91.
    // The tests are written as a negated "not above", which also refuses a value that is not a
    // number.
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
    // The same steps as the location branch of resolveLimits, but with the reasons thrown away.
    // The two have to change together, or the limits displayed would differ from those the run
    // uses. The order of the limits is not checked here.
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

std::optional<ExtractRefusal> checkNames(const std::string& grid, const std::string& newGrid) {
    // Empty names are dealt with first, so the comparisons and path checks below have two names to
    // work on.
    if (grid.empty())
        return missingText(RequestField::Grid);
    if (newGrid.empty())
        return missingText(RequestField::NewGrid);
    // Any letter case, any spelling of the same file, and the name the extension default
    // makes of it: none of them may overwrite the grid being read.
    const std::string newFile = finalNewName(newGrid);
    if (sameAsGrid(grid, newGrid) || sameAsGrid(grid, newFile))
        return refusalByCode(kSameInputAndOutput, RequestField::NewGrid);
    // As typed too: "/dev/stdout" must not become a new "/dev/stdout.gsb". A name the system
    // cannot take is told once it is known to fit the header record (NameNewGrid).
    for (const std::string& name : {newGrid, newFile})
        if (checkOutputPath(name) == kOutputNotRegular)
            return refusalByCode(kOutputNotRegular, RequestField::NewGrid);
    return std::nullopt;
}

namespace {
// The angle texts of an input, with the fields they fill.
std::vector<AngleField> anglesOf(const LimitsInput& input) {
    // The order of the lists decides which field is refused first when several are wrong. A
    // bounding box, a sub-grid name and a whole grid have no packed angles and give an empty list,
    // so loops over the result do nothing for them.
    if (const auto* t = std::get_if<LimitTexts>(&input))
        return {{RequestField::North, &t->north},
                {RequestField::South, &t->south},
                {RequestField::East, &t->east},
                {RequestField::West, &t->west}};
    if (const auto* l = std::get_if<LocationRadius>(&input))
        return {{RequestField::Latitude, &l->latitude}, {RequestField::Longitude, &l->longitude}};
    return {};
}

// The first sub-grid of that name (letter case counts; the first of equal names is the one a
// PARENT finds), or nullptr.
const SubGridInfo* subGridNamed(const GridFileInfo& grid, const std::string& name) {
    // A grid without a table is treated as having no sub-grids, so the search ends at once. The
    // header's name is trimmed before it is compared; the name asked for is taken exactly as
    // given.
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i)
        if (trimmedName(grid.pSubGrids[i].SUB_NAME) == name)
            return &grid.pSubGrids[i];
    return nullptr;
}

std::string subGridNotFound(const GridFileInfo& grid, const std::string& gridName,
                            const std::string& name) {
    constexpr int kNamesListed = 20; // a list longer than this ends in "..."
    std::string names;
    for (int i = 0; grid.pSubGrids != nullptr && i < grid.NUM_FILE; ++i) {
        // With 25 sub-grids, entries 0 to 19 are named, entry 20 adds the ", ..." and the last
        // four add nothing.
        if (i < kNamesListed)
            names += (i > 0 ? ", " : "") + trimmedName(grid.pSubGrids[i].SUB_NAME);
        else if (i == kNamesListed)
            names += ", ...";
    }
    return "no sub-grid of " + gridName + " is named '" + name + "' (its sub-grids: " + names +
           ")";
}
} // namespace

std::optional<ExtractRefusal> checkLimitTexts(const LimitsInput& input) {
    // Two passes, so that an empty text is reported before a malformed one: with a bad north and
    // an empty west, west is refused first. The radius is only checked for being there; whether it
    // is a number is settled in resolveLimits, as is the text of a bounding box.
    const std::vector<AngleField> angles = anglesOf(input);
    for (const AngleField& a : angles)
        if (a.text->empty())
            return missingText(a.field);
    if (const auto* l = std::get_if<LocationRadius>(&input); l != nullptr && l->radius.empty())
        return missingText(RequestField::Radius);
    for (const AngleField& a : angles)
        if (std::string problem = angleTextProblem(*a.text, a.field); !problem.empty())
            return refusalByText(std::move(problem), a.field);
    return std::nullopt;
}

std::optional<ExtractRefusal> resolveLimits(const LimitsInput& input, SignRule rule,
                                            const GridFileInfo* grid, ResolvedLimits& p) {
    // Clears what an earlier call left, so after a refusal the caller can go by computed to see
    // whether limits holds values. For a whole grid computed stays false.
    p = ResolvedLimits{};
    if (std::holds_alternative<WholeGrid>(input)) {
        p.wholeGrid = true; // the engine takes the grid's own extent
        return std::nullopt;
    }
    if (const auto* named = std::get_if<SubGridLimits>(&input)) {
        // Its limits as the dialog adopts them: packed texts with their letters, so they hold
        // in any hemisphere.
        const SubGridInfo* found = grid != nullptr ? subGridNamed(*grid, named->name) : nullptr;
        // Covers a missing grid as well as an unknown name. The refusal carries no field, because
        // RequestField has none for a sub-grid's name.
        if (found == nullptr)
            return refusalByText(grid != nullptr ? subGridNotFound(*grid, grid->szFileName,
                                                                   named->name)
                                                 : "no sub-grid is named '" + named->name + "'",
                                 RequestField::None);
        const LimitTexts adopted{packedHemisphereText(found->N_LAT, AngleAxis::Latitude),
                                 packedHemisphereText(found->S_LAT, AngleAxis::Latitude),
                                 packedHemisphereText(found->E_LONG, AngleAxis::Longitude),
                                 packedHemisphereText(found->W_LONG, AngleAxis::Longitude)};
        // Goes round once more as if the four texts had been typed, so they pass the same checks.
        // The call goes one level deep only, since its input is now LimitTexts.
        return resolveLimits(LimitsInput(adopted), rule, grid, p);
    }
    // Has to come before the conversions below, which report no malformed text of their own.
    if (auto refused = checkLimitTexts(input))
        return refused;

    auto latitude = [rule](const std::string& text) {
        return signedAngleFromText(text, AngleAxis::Latitude, rule);
    };
    auto longitude = [rule](const std::string& text) {
        return signedAngleFromText(text, AngleAxis::Longitude, rule);
    };
    const bool box = std::holds_alternative<BoundingBox>(input);
    // Without a sign or a letter read anywhere, the engine's own south/east path runs.
    bool signedAngles = rule == SignRule::Signed || box;
    // One letter anywhere makes the whole request Signed, because the selection applies signs to
    // all four limits together: left at SouthEast, it would turn a typed "N" into a south
    // latitude. Texts without a letter are still read by rule.
    for (const AngleField& a : anglesOf(input))
        signedAngles = signedAngles || hasHemisphereLetter(*a.text);
    p.signs = signedAngles ? LimitSigns::Signed : LimitSigns::SouthEast;
    // The limits stay with the check after the square's or the order's refusal as well.
    if (const auto* b = std::get_if<BoundingBox>(&input)) {
        std::string problem;
        const std::optional<NewLimits> limits = limitsFromBoundingBox(b->text, problem);
        // A refused box points at West, the first of its four values, and leaves computed false.
        if (!limits)
            return refusalByText(std::move(problem), RequestField::West);
        p.limits = *limits;
    } else if (const auto* t = std::get_if<LimitTexts>(&input)) {
        p.limits.east = longitude(t->east);
        p.limits.north = latitude(t->north);
        p.limits.south = latitude(t->south);
        p.limits.west = longitude(t->west);
    } else if (const auto* l = std::get_if<LocationRadius>(&input)) {
        const std::optional<double> metres = radiusMetres(l->radius);
        // Tested before the location is stored, so a bad radius leaves location and computed
        // false.
        if (!metres)
            return refusalByText(radiusProblem(l->radius), RequestField::Radius);
        p.location = true;
        p.radius = *metres;
        p.latitude = latitude(l->latitude);
        p.longitude = longitude(l->longitude);
        p.limits = limitsFromLocation(p.latitude, p.longitude, p.radius);
        // Set ahead of the square's check, so a square refused at a pole or the 180th meridian can
        // still be displayed with its limits.
        p.computed = true;
        if (std::string problem = squareProblem(p.limits, l->radius); !problem.empty())
            return refusalByText(std::move(problem), RequestField::Radius);
    }
    p.computed = true;
    if (int order = checkLimitOrder(p.limits); order != kSuccess) {
        // Any order code but the north-south one is laid to the longitudes and points at West.
        ExtractRefusal refusal = refusalByCode(
            order, order == kNorthSouthOfSouth ? RequestField::North : RequestField::West);
        // The note explains how bare angles get their sign. It would mislead for a box, whose
        // signs have a fixed meaning, and on a south and east grid, where bare angles are not read
        // by sign.
        if (rule == SignRule::Signed && !box)
            refusal.note = kSignedReadingNote;
        return refusal;
    }
    return std::nullopt;
}

namespace {
// True when the file's first bytes show a grid's encoding: the reader then takes it whatever
// its name's extension, or lack of one.
bool bytesShowAGrid(const std::string& path) {
    // Binary mode keeps Windows from translating line ends in the bytes that are tested. A file
    // that cannot be opened shows nothing, which leaves the decision to the name's extension.
    std::FILE* file = openUtf8File(path, "rb");
    if (file == nullptr)
        return false;
    const bool shown = encodingOf(file) != GridEncoding::Unknown;
    std::fclose(file);
    return shown;
}
} // namespace

std::optional<ExtractRefusal> checkRecordNames(const std::string& grid,
                                               const std::string& newGrid) {
    const bool shown = bytesShowAGrid(grid);
    // A file called "ntgrid" passes when its bytes show a grid, and is refused for want of a type
    // when they do not.
    if (extensionOf(grid).empty() && !shown)
        return refusalByText(kNoFileTypeText, RequestField::Grid);
    // Refused rather than cut short: the names must fit the header records. A grid whose
    // bytes show its encoding needs no extension of a known type.
    auto scratch = std::make_unique<GridFileInfo>();
    // Only the unsupported type is forgiven for a grid whose bytes speak for it; any other code
    // still refuses, whatever the bytes show. The scratch record is thrown away at the end, as
    // only the codes returned matter.
    if (int stored = nameOpenGrid(grid, scratch.get());
        stored != kSuccess && !(stored == kInputTypeUnsupported && shown))
        return refusalByCode(stored, RequestField::Grid);
    // A copy, so the caller's name stays as typed whatever nameNewGrid does with its argument.
    std::string newFile = newGrid;
    if (int named = nameNewGrid(newFile, scratch.get()); named != kSuccess)
        return refusalByCode(named, RequestField::NewGrid);
    return std::nullopt;
}

void loadMessages(MessageTable table) {
    for (int code = 0; code <= kLastMessageCode; ++code) {
        // strncpy adds no terminator when the text fills the space, hence the zero set by hand
        // below; a longer text is cut at kMessageSize - 1 characters. It accepts no null pointer,
        // so each code up to kLastMessageCode needs a text in resultMessage.
        std::strncpy(table[code], resultMessage(code), kMessageSize - 1);
        table[code][kMessageSize - 1] = '\0';
    }
}

std::string resultText(const MessageTable& table, int code) {
    // The range is tested before the table is indexed, as a code may be negative or too large. An
    // empty entry counts as not loaded and falls through to the fixed text.
    if (code >= 0 && code < kMessageCount && table[code][0] != '\0')
        return table[code];
    if (const char* fixed = resultMessage(code))
        return fixed;
    return kUnknownResultText + std::to_string(code) + ".\n";
}

OutcomeLines conversionOutcomeLines(const MessageTable& table, int code,
                                    const std::string& note) {
    OutcomeLines lines = outcomeLines(table, code, note);
    // Only success is reworded; after a failure the lines from outcomeLines stand, note included.
    if (code == kSuccess) {
        lines.shown = kConvertedText;
        lines.log = lines.shown + "\n\n";
    }
    return lines;
}

OutcomeLines outcomeLines(const MessageTable& table, int code, const std::string& note) {
    OutcomeLines lines;
    lines.shown = resultText(table, code);
    // log has to take the bare text before shown grows. For a failure with text T, shown becomes
    // T, the aborted line and the note, while log holds T, a gap, and then all of shown again. On
    // success the note is not used.
    lines.log = lines.shown + "\n\n";
    if (code != kSuccess) {
        lines.shown += kAbortedLine + note;
        lines.log += lines.shown + "\n\n";
    }
    return lines;
}
