#include "Output.h"

#include "AngleText.h"
#include "GridDrawing.h"
#include "GridGeometry.h"
#include "HeaderText.h"
#include "Geodesy.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"
#include "SvgCanvas.h"
#include "PathNames.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {
std::string compact(const Json& value) {
    // Every text went through the header-text rule; a byte that slipped past it must still
    // never end the program.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// value on one line, spaced as people write JSON: {"N_LAT": -97200, "S_LAT": 0}.
std::string inlineJson(const Json& value) {
    const std::string text = compact(value);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    bool inString = false, escaped = false;
    for (char c : text) {
        out += c;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ',' || c == ':') {
            out += ' ';
        }
    }
    return out;
}

// An object with one member per line, indent + 2 blanks in, the closing brace at indent;
// objects and arrays inside it on one line. nlohmann writes the object once, compactly (one
// serializer per object is what keeps 100,000 sub-grids quick); the blanks and line feeds are
// added outside its strings.
std::string objectLines(const Json& value, const std::string& indent) {
    if (!value.is_object() || value.empty())
        return inlineJson(value);
    const std::string text = compact(value);
    std::string out;
    out.reserve(text.size() * 3 / 2);
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            out += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            if (++depth == 1)
                out += "\n  " + indent;
            break;
        case '}':
        case ']':
            if (depth-- == 1)
                out += "\n" + indent;
            out += c;
            break;
        case ',':
            out += depth == 1 ? ",\n  " + indent : ", ";
            break;
        case ':':
            out += ": ";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

std::string angleDisplayText(double seconds, bool withSign) {
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedToDmsText(packedText(withSign ? packed : std::fabs(packed)));
}

std::string positionDisplayText(double seconds, AngleAxis axis) {
    return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
}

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

JsonEncoding encodingOfName(const std::string& path) {
    const std::string extension = extensionOf(path);
    if (sameTextIgnoringCase(extension, "tif") || sameTextIgnoringCase(extension, "tiff"))
        return JsonEncoding::GeoTiff;
    return sameTextIgnoringCase(extension, "asc") ? JsonEncoding::Ascii : JsonEncoding::Binary;
}

Json jsonText(std::string_view bytes) {
    return headerText(bytes);
}

Json jsonField(const char* held) {
    return headerFieldText(held);
}

Json jsonNumber(double value) {
    constexpr double kExactWhole = 9007199254740992.0; // 2^53
    if (!std::isfinite(value))
        return nullptr;
    if (value == std::trunc(value) && std::fabs(value) <= kExactWhole)
        return static_cast<std::int64_t>(value);
    return value;
}

JsonWriter::JsonWriter(TextSink write) : m_write(std::move(write)) {
    m_write("{\n  \"schemaVersion\": " + std::to_string(kJsonSchemaVersion));
}

void JsonWriter::member(std::string_view name, const Json& value) {
    m_write(",\n  " + compact(Json(std::string(name))) + ": " + inlineJson(value));
}

void JsonWriter::beginArray(std::string_view name) {
    m_write(",\n  " + compact(Json(std::string(name))) + ": [");
    m_elements = 0;
}

void JsonWriter::element(const Json& value) {
    m_write(elementText(value, m_elements++));
}

std::string JsonWriter::elementText(const Json& value, std::size_t index) {
    return (index == 0 ? "\n    " : ",\n    ") + objectLines(value, "    ");
}

void JsonWriter::endArray() {
    m_write(m_elements > 0 ? "\n  ]" : "]");
}

void JsonWriter::finish() {
    m_write("\n}\n");
}

Json subGridJson(const SubGridInfo& g, double unitSeconds) {
    Json sub;
    sub["SUB_NAME"] = jsonField(g.SUB_NAME);
    sub["PARENT"] = jsonField(g.PARENT);
    sub["CREATED"] = jsonField(g.CREATED);
    sub["UPDATED"] = jsonField(g.UPDATED);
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
    const bool ended = !reason.empty() && reason.back() == '\n';
    std::fprintf(err, "tessel-cli: %s: %s%s", file.c_str(), reason.c_str(), ended ? "" : "\n");
}

void reportProblem(std::FILE* err, const std::string& reason) {
    const bool ended = !reason.empty() && reason.back() == '\n';
    std::fprintf(err, "tessel-cli: %s%s", reason.c_str(), ended ? "" : "\n");
}

std::string systemReason(int error) {
    return std::strerror(error);
}

std::string unreadableReason(const std::string& path) {
    std::FILE* in = openUtf8File(path, "rb");
    if (in == nullptr)
        return systemReason(errno);
    std::fclose(in);
    return {};
}

std::string gridReadFailure(const std::string& path, int code) {
    const char* message = resultMessage(code);
    std::string text = message != nullptr ? message : "the grid file could not be read.\n";
    if (code == kInputNotOpened) {
        const std::string reason = unreadableReason(path);
        if (!reason.empty() && text.ends_with(".\n"))
            text = text.substr(0, text.size() - 2) + ": " + reason + "\n";
    }
    return text;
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

void Chatter::warning(const std::string& text) const {
    if (!quiet)
        reportProblem(err, "warning: " + text);
}
