// One extraction as either front end asks for it: the texts as typed, checked and converted
// once, here, into the limits handed to the engine, or a refusal that names its field; and
// the outcome lines that follow a run. The dialog only shows boxes and moves the focus, the
// CLI only prints: neither checks anything of its own. No Qt here.
#pragma once

#include "ExtractInputs.h"
#include "ExtractOptions.h"
#include "HemisphereText.h"
#include "ResultCodes.h"

#include <optional>
#include <string>
#include <variant>

// The inputs a request is made of, and so what a refusal can point at.
enum class RequestField {
    None,
    Grid,      // the open grid's path
    NewGrid,   // the new grid's name
    North,     // packed angle texts of the limits mode
    South,
    East,
    West,
    Latitude,  // packed angle texts of the location mode
    Longitude,
    Radius,    // metres, location mode
};

// The label the dialog shows beside a field ("N Latitude", "Radius (m)"); refusals name it.
const char* fieldLabel(RequestField field);

// The new limits as a front end takes them, one form at a time.
struct LimitTexts { // packed angle texts [-]D.MMSS, a hemisphere letter allowed after each
    std::string north, south, east, west;
};
struct BoundingBox { // "W,S,E,N" in signed decimal degrees, north and east positive
    std::string text;
};
struct LocationRadius { // packed angle texts of a known location and a radius in metres
    std::string latitude, longitude, radius;
};
struct SubGridLimits { // the limits of the grid's sub-grid of that name, as adopted
    std::string name;
};
struct WholeGrid {}; // a conversion: every sub-grid as it stands, no limits typed
using LimitsInput = std::variant<LimitTexts, BoundingBox, LocationRadius, SubGridLimits, WholeGrid>;

// True when writing name would overwrite the grid: the same text in any letter case, or the
// same file under another spelling (a link, a relative path).
bool sameAsGrid(const std::string& grid, const std::string& name);

struct ExtractRefusal {
    enum class Kind {
        Missing,       // a text is empty: the dialog stops without a word, the CLI names the option
        Code,          // explained by the message of a result code
        Text,          // explained by text
    };
    Kind kind = Kind::Code;
    int code = kSuccess;
    std::string text;
    RequestField field = RequestField::None;
    // Shown after the code's message: for a limits order refused on a grid that is not wholly
    // south and east, how letters and signs were read.
    std::string note;
};

// The refusals a request is made of.
ExtractRefusal missingText(RequestField field);
ExtractRefusal refusalByCode(int code, RequestField field);
ExtractRefusal refusalByText(std::string text, RequestField field);

// How angle texts without a letter are read on a grid: south and east on a grid that lies
// wholly south and east, by their sign (north and east positive) on any other.
SignRule signRuleOf(const GridFileInfo& grid);

// The limits a request's texts give, read by a sign rule.
struct ResolvedLimits {
    NewLimits limits;            // decimal degrees, positive north and west, as read
    bool computed = false;       // limits hold values (also after an order's refusal)
    bool location = false;       // from a location and radius:
    double latitude = 0.0;       //   the location as read (positive north and west)
    double longitude = 0.0;
    double radius = 0.0;         //   metres
    // Signed once any angle is read with its sign or letter (or a box): else the selection
    // takes every limit south and east, -|value|.
    LimitSigns signs = LimitSigns::SouthEast;
    bool wholeGrid = false;
};

// The checks of the names that need no header, in order: both given, the new name not the grid
// (also once ".gsb" is added), and a place a grid file can take (no device, pipe or folder).
std::optional<ExtractRefusal> checkNames(const std::string& grid, const std::string& newGrid);
// The texts of the limits given and well formed (a sub-grid's name only given).
std::optional<ExtractRefusal> checkLimitTexts(const LimitsInput& input);
// The limits from checked texts by rule: a bounding box, the square of a location within the
// earth's limits, the order (13 or 14, with a note on how texts are read when rule is
// Signed). A SubGridLimits needs the grid (refused as not found otherwise).
std::optional<ExtractRefusal> resolveLimits(const LimitsInput& input, SignRule rule,
                                            const GridFileInfo* grid, ResolvedLimits& out);
// The names fitting the header records: the grid's type given, its path and type (16, 2) and
// the new name and type (16, 10).
std::optional<ExtractRefusal> checkRecordNames(const std::string& grid, const std::string& newGrid);

// A packed angle text checked on its own: empty when it is a well-formed D.MMSS angle within
// the field's range (90 degrees for a latitude, 360 for a longitude), else the reason it is
// refused, naming the field and explaining the form.
std::string angleTextProblem(const std::string& text, RequestField field);

// The square that the location texts and radius give, when all three are well formed and the
// square stays within the earth's limits (for showing the limits that will be used).
std::optional<NewLimits> locationSquare(const std::string& latitude,
                                        const std::string& longitude,
                                        const std::string& radius,
                                        SignRule rule = SignRule::SouthEast);

// Fills entries 0..kLastMessageCode of a message table with the result codes' texts.
void loadMessages(MessageTable table);

// The text of a result code: the table's entry, else the fixed text, else a text that gives
// the number.
std::string resultText(const MessageTable& table, int code);

// What a finished run reports: shown is the code's text, followed by the "aborted" line after
// a failure (the outcome box adds its question); log is what goes into the log after the
// engine's own section: that text alone and, after a failure, once more with the aborted line.
// A failure's note (CGridEngine::GetFailureDetail: the value that failed it, the earlier file
// kept) follows the aborted line in both.
struct OutcomeLines {
    std::string shown;
    std::string log;
};
OutcomeLines outcomeLines(const MessageTable& table, int code, const std::string& note = "");
// The same for a conversion: its success has words of its own.
OutcomeLines conversionOutcomeLines(const MessageTable& table, int code,
                                    const std::string& note = "");
