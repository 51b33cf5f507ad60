/*
 * Turns grid values into display text and JSON, and carries pictures and failure messages to their
 * files or streams. JSON is laid out by hand: JsonWriter sends each member or array element to its
 * sink as soon as it is formatted, and the append functions below build those pieces in a string.
 * Its calls must follow the document's order, from the constructor through members and arrays to
 * finish, since each call writes only its own punctuation. Sub-grids have two paths, a direct
 * writer and a Json builder, which must give the same members. Failures become one-line messages
 * on err, and the picture functions also return a result code.
 */
#include "Output.h"

#include "AngleText.h"
#include "GridDrawing.h"
#include "GridGeometry.h"
#include "GtgReader.h"
#include "HeaderText.h"
#include "Geodesy.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"
#include "SvgCanvas.h"
#include "PathNames.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
// The indent of -1 gives the form without line breaks or blanks, and the replace handler puts
// U+FFFD for a bad byte where the default handler would throw. It serves below as the fallback for
// strings that are not valid UTF-8 and for binary values.
std::string compact(const Json& value) {
    // Every text went through the header-text rule; a byte that slipped past it must still
    // never end the program.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A string as nlohmann's dump writes it (no \u escapes beyond control characters). The
// header-text rule leaves only valid UTF-8; anything else is left to the library, whose
// replacement of bad bytes this does not repeat.
void appendString(std::string& out, std::string_view text) {
    // Pure ASCII is valid UTF-8 by definition, so the full check runs only on text with a byte of
    // 0x80 or above.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !isValidUtf8(text)) {
        out += compact(Json(std::string(text)));
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0; // start of the bytes not yet copied
    // Plain bytes are not copied one by one: the loop goes on until a byte needs an escape, then
    // copies the run before it. For a"b the quote at i = 1 copies a, sets run to 2 and adds the
    // escaped quote; the append after the loop brings the b. Bytes from 0x80 up pass unchanged, as
    // the text is known to be valid here.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        out.append(text.data() + run, i - run);
        run = i + 1;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    out.append(text.data() + run, text.size() - run);
    out += '"';
}

// value on one line, spaced as people write JSON: {"N_LAT": -97200, "S_LAT": 0}. The bytes
// nlohmann's compact dump gives, with a blank after each comma and colon outside strings;
// written straight from the value, which for 100,000 sub-grids is most of the time saved.
void appendInline(std::string& out, const Json& value) {
    // Room for any number below: a 64-bit integer takes at most 20 characters and a shortest-form
    // double about 24. That is why the error part of each to_chars result is not looked at.
    char number[64];
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            appendString(out, key);
            out += ": ";
            // Recursion keeps nested objects and arrays on the same line, whatever their depth.
            appendInline(out, member);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out += ", ";
            first = false;
            appendInline(out, element);
        }
        out += ']';
        return;
    }
    case Json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::number_integer: {
        const auto [end, error] =
            std::to_chars(number, number + sizeof number, value.get<std::int64_t>());
        out.append(number, end);
        return;
    }
    case Json::value_t::number_unsigned: {
        const auto [end, error] =
            std::to_chars(number, number + sizeof number, value.get<std::uint64_t>());
        out.append(number, end);
        return;
    }
    case Json::value_t::number_float: {
        const double x = value.get<double>();
        // JSON has no way to write NaN or an infinity, so they become null, as in the library's
        // own dump.
        if (!std::isfinite(x)) {
            out += "null";
            return;
        }
        // The library's own shortest form, as its dump writes it.
        out.append(number, nlohmann::detail::to_chars(number, number + sizeof number, x));
        return;
    }
    case Json::value_t::null:
    case Json::value_t::discarded:
        out += "null";
        return;
    // Leaves the switch for the library's dump at the end, the one case not written by hand.
    case Json::value_t::binary:
        break;
    }
    out += compact(value);
}

// An object with one member per line, indent + 2 blanks in, the closing brace at indent;
// objects and arrays inside it on one line.
void appendLines(std::string& out, const Json& value, std::string_view indent) {
    // An empty object stays {} on one line; the loop below would otherwise leave a line break
    // between its braces. Anything that is not an object has no members to spread and goes inline
    // too.
    if (!value.is_object() || value.empty()) {
        appendInline(out, value);
        return;
    }
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
        // The two blanks stand before indent, which gives the same column as after it. With an
        // indent of four blanks the members start at column six and the closing brace at four.
        out += first ? "\n  " : ",\n  ";
        out += indent;
        first = false;
        appendString(out, key);
        out += ": ";
        appendInline(out, member);
    }
    out += '\n';
    out += indent;
    out += '}';
}
} // namespace

// Seconds become degrees, then one packed degrees-minutes-seconds number, then text. Without
// withSign the sign is dropped from the packed number, so -3600 and 3600 seconds read alike.
std::string angleDisplayText(double seconds, bool withSign) {
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedToDmsText(packedText(withSign ? packed : std::fabs(packed)));
}

// The axis goes to both steps, since the hemisphere shown depends on whether the angle is a
// latitude or a longitude.
std::string positionDisplayText(double seconds, AngleAxis axis) {
    return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
}

// The switch has no default, so a compiler can warn when a new encoding is added without a name.
// Binary leaves the switch and shares the final return.
const char* jsonEncodingName(JsonEncoding encoding) {
    switch (encoding) {
    case JsonEncoding::Ascii:
        return "ascii";
    case JsonEncoding::GeoTiff:
        return "geotiff";
    case JsonEncoding::Binary:
        break;
    }
    return "binary";
}

// Judges by the extension alone, in any letter case, and does not open the file: grid.TIF is
// GeoTiff and grid.asc is Ascii. Every other name, also one without an extension, counts as
// Binary.
JsonEncoding encodingOfName(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (sameTextIgnoringCase(extension, "tif") || sameTextIgnoringCase(extension, "tiff"))
        return JsonEncoding::GeoTiff;
    return sameTextIgnoringCase(extension, "asc") ? JsonEncoding::Ascii : JsonEncoding::Binary;
}

void appendJsonString(std::string& out, std::string_view text) {
    appendString(out, text);
}

Json jsonText(std::string_view bytes) {
    return headerText(bytes);
}

Json jsonField(const char* held) {
    return headerFieldText(held);
}

// A whole number is stored as an integer, so -97200.0 prints as -97200 and not as -97200.0, and a
// negative zero prints as 0. The limit is 2^53, up to which a double holds every whole number
// exactly; it also keeps the cast well inside the 64-bit range, outside which it would be
// undefined. Larger values and fractions stay doubles, and NaN and infinities become null.
Json jsonNumber(double value) {
    constexpr double kExactWhole = 9007199254740992.0; // 2^53
    if (!std::isfinite(value))
        return nullptr;
    if (value == std::trunc(value) && std::fabs(value) <= kExactWhole)
        return static_cast<std::int64_t>(value);
    return value;
}

// Writes the first member without a comma or line break after it. Every later member can therefore
// begin with a comma, and none has to know whether it comes first.
JsonWriter::JsonWriter(TextSink write) : m_write(std::move(write)) {
    m_write("{\n  \"schemaVersion\": " + std::to_string(kJsonSchemaVersion));
}

void JsonWriter::member(std::string_view name, const Json& value) {
    std::string text = ",\n  ";
    appendString(text, name);
    text += ": ";
    appendInline(text, value);
    m_write(text);
}

// The count starts again at 0 for each array, so its first element gets no comma. There is one
// counter for the whole writer, so an array must be ended before the next begins, and arrays
// cannot be nested through these calls.
void JsonWriter::beginArray(std::string_view name) {
    std::string text = ",\n  ";
    appendString(text, name);
    text += ": [";
    m_write(text);
    m_elements = 0;
}

// The index passed on is the count before this element; 0 marks the first one.
void JsonWriter::element(const Json& value) {
    m_write(elementText(value, m_elements++));
}

// Works from its arguments and leaves m_elements alone, so the caller has to pass the element's
// true place in the array. The separator is part of the text: index 0 gives only the line break,
// any other index a comma before it.
std::string JsonWriter::elementText(const Json& value, std::size_t index) {
    std::string text = index == 0 ? "\n    " : ",\n    ";
    appendLines(text, value, "    ");
    return text;
}

// For an object that is already formatted. Its text must come without a separator, which is added
// here; the result of elementText already has one and would get a second.
void JsonWriter::laidOutElement(std::string_view objectText) {
    std::string text = m_elements++ == 0 ? "\n    " : ",\n    ";
    text += objectText;
    m_write(text);
}

// An array without elements closes on its own line as []; otherwise the bracket goes on a new line
// under the array's name.
void JsonWriter::endArray() {
    m_write(m_elements > 0 ? "\n  ]" : "]");
}

// Closes the brace the constructor opened. It must be the last call, after endArray for any open
// array.
void JsonWriter::finish() {
    m_write("\n}\n");
}

namespace {
// jsonNumber's value as appendInline writes it.
void appendNumber(std::string& out, double value) {
    // The limit and the three cases must stay as in jsonNumber, or the same value would print
    // differently from subGridElement and from a Json built by subGridJson. For example, 3600.0
    // gives 3600 here as there, and 0.5 stays 0.5.
    constexpr double kExactWhole = 9007199254740992.0; // 2^53, as jsonNumber
    char number[64];
    if (!std::isfinite(value)) {
        out += "null";
    } else if (value == std::trunc(value) && std::fabs(value) <= kExactWhole) {
        const auto [end, error] =
            std::to_chars(number, number + sizeof number, static_cast<std::int64_t>(value));
        out.append(number, end);
    } else {
        out.append(number, nlohmann::detail::to_chars(number, number + sizeof number, value));
    }
}

void appendInteger(std::string& out, std::int64_t value) {
    char number[32];
    const auto [end, error] = std::to_chars(number, number + sizeof number, value);
    out.append(number, end);
}

// Members "NAME": value, the first opening the object ('{' and, in element layout, its line).
class CMemberText {
public:
    // Keeps a reference to the caller's string and the separator's pointer, so both must outlive
    // this object. It does not write the closing brace; the caller adds that after the last value.
    CMemberText(std::string& out, const char* separator) : m_out(out), m_separator(separator) {}
    // Returns the string itself so that the caller can append the value straight after the colon,
    // and exactly one value must follow each call. The key is written without escaping, so it has
    // to be a plain literal with no quote, backslash or control character.
    std::string& name(const char* key) {
        m_out += m_first ? m_open : m_separator;
        m_first = false;
        m_out += '"';
        m_out += key;
        m_out += "\": ";
        return m_out;
    }
    // Has an effect only before the first name, which is the one that writes the opening text.
    void open(const char* text) { m_open = text; }

private:
    std::string& m_out;
    const char* m_separator;
    const char* m_open = "{";
    bool m_first = true;
};
} // namespace

// Writes the element straight into text, without building a Json first. Members, order and number
// forms mirror subGridJson, so a change to one must be made in the other. The members of more
// follow after columns at the same level; a null pointer or a value that is not an object adds
// none.
void JsonWriter::subGridElement(const SubGridInfo& g, double unitSeconds, const Json* more,
                                std::int64_t rows, std::int64_t columns) {
    std::string text = m_elements++ == 0 ? "\n    " : ",\n    ";
    CMemberText sub(text, ",\n      ");
    sub.open("{\n      ");
    appendString(sub.name("SUB_NAME"), headerFieldText(g.SUB_NAME));
    appendString(sub.name("PARENT"), headerFieldText(g.PARENT));
    appendString(sub.name("CREATED"), headerFieldText(g.CREATED));
    appendString(sub.name("UPDATED"), headerFieldText(g.UPDATED));
    {
        // The nested writer appends to the same string as sub, so its closing brace must be added
        // before sub writes its next name. The display and degrees blocks work in the same way.
        CMemberText trimmed(sub.name("trimmed"), ", ");
        appendString(trimmed.name("SUB_NAME"), trimmedHeaderFieldText(g.SUB_NAME));
        appendString(trimmed.name("PARENT"), trimmedHeaderFieldText(g.PARENT));
        appendString(trimmed.name("CREATED"), trimmedHeaderFieldText(g.CREATED));
        appendString(trimmed.name("UPDATED"), trimmedHeaderFieldText(g.UPDATED));
        text += '}';
    }
    appendNumber(sub.name("N_LAT"), g.N_LAT);
    appendNumber(sub.name("S_LAT"), g.S_LAT);
    appendNumber(sub.name("E_LONG"), g.E_LONG);
    appendNumber(sub.name("W_LONG"), g.W_LONG);
    appendNumber(sub.name("LAT_INC"), g.LAT_INC);
    appendNumber(sub.name("LONG_INC"), g.LONG_INC);
    {
        CMemberText display(sub.name("display"), ", ");
        appendString(display.name("N_LAT"), positionDisplayText(g.N_LAT, AngleAxis::Latitude));
        appendString(display.name("S_LAT"), positionDisplayText(g.S_LAT, AngleAxis::Latitude));
        appendString(display.name("E_LONG"), positionDisplayText(g.E_LONG, AngleAxis::Longitude));
        appendString(display.name("W_LONG"), positionDisplayText(g.W_LONG, AngleAxis::Longitude));
        appendString(display.name("LAT_INC"), angleDisplayText(g.LAT_INC, true));
        appendString(display.name("LONG_INC"), angleDisplayText(g.LONG_INC, true));
        text += '}';
    }
    {
        CMemberText degrees(sub.name("degrees"), ", ");
        appendNumber(degrees.name("N_LAT"), signedLatitudeDegrees(g.N_LAT));
        appendNumber(degrees.name("S_LAT"), signedLatitudeDegrees(g.S_LAT));
        appendNumber(degrees.name("E_LONG"), signedLongitudeDegrees(g.E_LONG));
        appendNumber(degrees.name("W_LONG"), signedLongitudeDegrees(g.W_LONG));
        text += '}';
    }
    appendInteger(sub.name("GS_COUNT"), g.GS_COUNT);
    // A negative rows or columns asks for the value from the header. The steps are the intervals
    // between grid lines, so one more is the number of lines: 4 steps lie between 5 rows.
    appendInteger(sub.name("rows"), rows >= 0 ? rows : rowSteps(g, unitSeconds) + 1);
    appendInteger(sub.name("columns"), columns >= 0 ? columns : columnSteps(g, unitSeconds) + 1);
    if (more != nullptr && more->is_object()) {
        for (const auto& [key, value] : more->items()) {
            // These names come from a Json and may hold any character, so unlike the fixed keys
            // above they go through appendString.
            text += ",\n      ";
            appendString(text, key);
            text += ": ";
            appendInline(text, value);
        }
    }
    text += "\n    }";
    m_write(text);
}

// The Json counterpart of subGridElement, for callers that need the sub-grid as a value and not as
// written text. It always takes rows and columns from the header, while the writer accepts them
// from its caller.
Json subGridJson(const SubGridInfo& g, double unitSeconds) {
    Json sub;
    sub["SUB_NAME"] = jsonField(g.SUB_NAME);
    sub["PARENT"] = jsonField(g.PARENT);
    sub["CREATED"] = jsonField(g.CREATED);
    sub["UPDATED"] = jsonField(g.UPDATED);
    // A reference into sub, to be filled before sub gets its next member: if Json is nlohmann's
    // ordered form, its members lie in a vector and adding one can move them. The same holds for
    // display and degrees below.
    Json& trimmed = sub["trimmed"];
    trimmed["SUB_NAME"] = trimmedHeaderFieldText(g.SUB_NAME);
    trimmed["PARENT"] = trimmedHeaderFieldText(g.PARENT);
    trimmed["CREATED"] = trimmedHeaderFieldText(g.CREATED);
    trimmed["UPDATED"] = trimmedHeaderFieldText(g.UPDATED);
    sub["N_LAT"] = jsonNumber(g.N_LAT);
    sub["S_LAT"] = jsonNumber(g.S_LAT);
    sub["E_LONG"] = jsonNumber(g.E_LONG);
    sub["W_LONG"] = jsonNumber(g.W_LONG);
    sub["LAT_INC"] = jsonNumber(g.LAT_INC);
    sub["LONG_INC"] = jsonNumber(g.LONG_INC);
    Json& display = sub["display"];
    display["N_LAT"] = positionDisplayText(g.N_LAT, AngleAxis::Latitude);
    display["S_LAT"] = positionDisplayText(g.S_LAT, AngleAxis::Latitude);
    display["E_LONG"] = positionDisplayText(g.E_LONG, AngleAxis::Longitude);
    display["W_LONG"] = positionDisplayText(g.W_LONG, AngleAxis::Longitude);
    display["LAT_INC"] = angleDisplayText(g.LAT_INC, true);
    display["LONG_INC"] = angleDisplayText(g.LONG_INC, true);
    Json& degrees = sub["degrees"];
    degrees["N_LAT"] = jsonNumber(signedLatitudeDegrees(g.N_LAT));
    degrees["S_LAT"] = jsonNumber(signedLatitudeDegrees(g.S_LAT));
    degrees["E_LONG"] = jsonNumber(signedLongitudeDegrees(g.E_LONG));
    degrees["W_LONG"] = jsonNumber(signedLongitudeDegrees(g.W_LONG));
    sub["GS_COUNT"] = g.GS_COUNT;
    sub["rows"] = rowSteps(g, unitSeconds) + 1;
    sub["columns"] = columnSteps(g, unitSeconds) + 1;
    return sub;
}

void reportFailure(std::FILE* err, const std::string& file, const std::string& reason) {
    // Some reasons bring their own line end, such as the fallback text in gridReadFailure, while
    // strerror's texts have none. Adding it only where it is missing gives one line end in both
    // cases.
    const bool ended = !reason.empty() && reason.back() == '\n';
    std::fprintf(err, "tessel-cli: %s: %s%s", file.c_str(), reason.c_str(), ended ? "" : "\n");
}

void reportProblem(std::FILE* err, const std::string& reason) {
    const bool ended = !reason.empty() && reason.back() == '\n';
    std::fprintf(err, "tessel-cli: %s%s", reason.c_str(), ended ? "" : "\n");
}

std::string systemReason(int error) {
    // The returned string is a copy, because strerror's own buffer may be overwritten by a later
    // call.
    return std::strerror(error);
}

// Finds the reason by trying to open the file again, as the result code alone does not carry it.
// An empty string means that the file opened this time and there is no system reason to give.
std::string unreadableReason(const std::string& path) {
    // A folder opens for reading on POSIX; the reader refuses it all the same.
    std::error_code error;
    // The overload with an error code does not throw. If the path cannot be examined it gives
    // false, and the open below then supplies the reason.
    if (std::filesystem::is_directory(utf8Path(path), error))
        return systemReason(EISDIR);
    std::FILE* in = openUtf8File(path, "rb");
    if (in == nullptr)
        return systemReason(errno);
    std::fclose(in);
    return {};
}

std::string gridReadFailure(const std::string& path, int code) {
    const char* message = resultMessage(code);
    // A code without a message of its own still gives a readable line.
    std::string text = message != nullptr ? message : "the grid file could not be read.\n";
    if (code == kInputNotOpened) {
        const std::string reason = unreadableReason(path);
        // Puts the reason in place of the final full stop: "could not be read.\n" loses its last
        // two characters and becomes "could not be read: No such file or directory\n". A message
        // with another ending is left as it is.
        if (!reason.empty() && text.ends_with(".\n"))
            text = text.substr(0, text.size() - 2) + ": " + reason + "\n";
    }
    return text;
}

void reportGridRefusal(std::FILE* err, const std::string& shown, int code) {
    // The reader's detail, when there is one, gets a line of its own before the general message.
    // For a file that did not open it is left out, and the system's reason is added to the message
    // instead.
    if (code != kInputNotOpened && !lastGtgHeaderDetail().empty())
        std::fprintf(err, "tessel-cli: %s: %s\n", shown.c_str(), lastGtgHeaderDetail().c_str());
    reportFailure(err, shown, gridReadFailure(shown, code));
}

namespace {
// The picture file at path, made to take the document piece by piece; nullptr (reported)
// when it cannot be created.
std::FILE* createPicture(const std::string& path, std::FILE* err) {
    std::FILE* file = openUtf8File(path, "wb");
    if (file == nullptr)
        reportFailure(err, path, "the picture could not be created: " + systemReason(errno));
    return file;
}

// Closes a picture file whose pieces were written (written false from the first that was not,
// error the system's reason then) and says so when it is not whole.
int closePicture(std::FILE* file, const std::string& path, bool written, int error,
                 std::FILE* err) {
    // Clearing errno keeps a leftover value from being reported as the reason. Flush and close
    // each run before written is tested, so the file is closed even after an earlier failure, and
    // both can still turn written to false, since buffered bytes may only fail there. The first
    // reason found is kept: a full disk noted during a piece is not replaced by a later error from
    // the close.
    errno = 0;
    written = std::fflush(file) == 0 && written;
    if (error == 0)
        error = errno;
    written = std::fclose(file) == 0 && written;
    if (error == 0)
        error = errno;
    if (!written) {
        reportFailure(err, path,
                      "the picture could not be written completely" +
                          (error != 0 ? ": " + systemReason(error) : std::string()));
        return kOutputWriteFailed;
    }
    return kSuccess;
}
} // namespace

int writePicture(const std::string& path, const std::string& document, std::FILE* out,
                 std::FILE* err) {
    if (isStandardOutput(path)) {
        // main reports a standard output that could not be written, as for every command.
        std::fwrite(document.data(), 1, document.size(), out);
        return kSuccess;
    }
    std::FILE* file = createPicture(path, err);
    if (file == nullptr)
        return kOutputNotOpened;
    errno = 0;
    // A short count is a failure too, so the written bytes are compared with the whole document.
    const bool written = std::fwrite(document.data(), 1, document.size(), file) == document.size();
    return closePicture(file, path, written, written ? 0 : errno, err);
}

int writeScenePicture(const DrawingScene& scene, const std::string& path, std::FILE* out,
                      std::FILE* err) {
    // Written as it is drawn: the picture of 100,000 sub-grids is never held whole.
    const bool toOut = isStandardOutput(path);
    std::FILE* file = toOut ? out : createPicture(path, err);
    if (file == nullptr)
        return kOutputNotOpened;
    bool written = true;
    int error = 0;
    // After the first piece that fails, the later ones are dropped, so the file gets no text after
    // a gap and error keeps the first reason. The drawing itself still runs to its end, and
    // closePicture reports the failure.
    SvgCanvas svg([&](const std::string& piece) {
        errno = 0;
        if (written && std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) {
            written = false;
            error = errno;
        }
    });
    drawGridPicture(svg, scene, kSvgWidth, kSvgHeight);
    // main reports a standard output that could not be written, as for every command.
    return toOut ? kSuccess : closePicture(file, path, written, error, err);
}

// The quiet flag silences only what comes through here; reportFailure and reportProblem do not
// look at it when called directly. Warnings go to err, which keeps them out of a document written
// to the standard output.
void Chatter::warning(const std::string& text) const {
    if (!quiet)
        reportProblem(err, "warning: " + text);
}
