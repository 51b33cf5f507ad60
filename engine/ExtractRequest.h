// One extraction as either front end asks for it: the texts as typed, checked and converted
// once, here, into the limits handed to the engine, or a refusal that names its field; and
// the outcome lines that follow a run. The dialog only shows boxes and moves the focus, the
// CLI only prints: neither checks anything of its own. No Qt here.
#pragma once

#include "ExtractInputs.h"
#include "GridEngine.h"
#include "HemisphereText.h"
#include "ResultCodes.h"

#include <optional>
#include <string>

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

struct ExtractRequest {
    std::string grid;    // path of the grid to read
    std::string newGrid; // name of the grid to write, as typed (".gsb" is added when bare)
    bool limitsMode = true;
    std::string north, south, east, west;     // limits mode
    std::string latitude, longitude, radius;  // location mode
    // How an angle text without a hemisphere letter is read (HemisphereText.h): south and
    // east, or signed with north and east positive.
    SignRule signRule = SignRule::SouthEast;
    // Limits mode: when not empty, "W,S,E,N" in signed decimal degrees instead of the four
    // packed texts (refusals name the west field).
    std::string boundingBox;
    // A conversion of the whole grid: no limits are typed, so none are checked.
    bool wholeGrid = false;
};

struct ExtractRefusal {
    enum class Kind {
        Empty, // a text is empty: the dialog stops without a word, the CLI names the option
        Code,  // explained by the message of a result code
        Text,  // explained by text
    };
    Kind kind = Kind::Code;
    int code = kSuccess;
    std::string text;
    RequestField field = RequestField::None;
};

// What the engine is handed. Limits in decimal degrees, latitudes positive north and
// longitudes positive west; location and radius as converted (location mode only).
struct PreparedExtract {
    NewLimits limits;
    bool limitsComputed = false; // the limits hold values (also with an order refusal)
    double latitude = 0.0;
    double longitude = 0.0;
    double radius = 0.0;
    std::string newFile; // the name written: ".gsb" added to a name without extension
    // How the engine takes the limits: Signed once any angle is read with its sign or letter.
    LimitSigns signs = LimitSigns::SouthEast;
};

struct RequestCheck {
    std::optional<ExtractRefusal> refusal; // none: the request may run
    PreparedExtract prepared;
    bool accepted() const { return !refusal.has_value(); }
};

// Every check made before the grid is read again, in this order: names present, the new name
// not the grid (any case, any spelling, also once ".gsb" is added), angle and radius texts
// present and well formed, limits from the texts or the location's square, the square within
// the earth's limits, the limits' order, the grid's file type, the names fitting the header
// records. Nothing is read or written.
RequestCheck checkExtractRequest(const ExtractRequest& request);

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
