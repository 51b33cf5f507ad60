#include "InfoOutput.h"

#include "DryRun.h"

#include "AngleText.h"
#include "ExtractInputs.h"
#include "Geodesy.h"
#include "GridGeometry.h"
#include "JsonSchema.h"
#include "OutputFile.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Keys in the order written: scripts and people read the header first.
using Json = nlohmann::ordered_json;

// A held text up to its terminator, at most the eight characters of an NTv2 field.
std::string heldText(const char* field) {
    return std::string(field, strnlen(field, kNameSize - 1));
}

// A held text without its padding blanks, as scripts compare names.
std::string trimmedText(const char* field) {
    std::string text = heldText(field);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
size_t columns(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string& s, size_t width) {
    size_t n = columns(s);
    return n >= width ? s + " " : s + std::string(width - n, ' ');
}

std::string fixed3(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A header value as a JSON number: whole values without a fraction ("6378160", not
// "6378160.0"), others in the shortest form that reads back as the same double; JSON has no
// NaN or infinity, so those are null.
Json jsonNumber(double value) {
    constexpr double kExactWhole = 9007199254740992.0; // 2^53
    if (!std::isfinite(value))
        return nullptr;
    if (value == std::trunc(value) && std::fabs(value) <= kExactWhole)
        return static_cast<std::int64_t>(value);
    return value;
}

// Length of the valid UTF-8 sequence at s[i], or 0 when there is none.
size_t utf8Length(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

struct Row {
    const char* label;
    std::string value;
};
} // namespace

std::string gridTypeText(const std::string& path, int readResult) {
    if (sameTextIgnoringCase(extensionOf(path), "gsb"))
        return readResult == kObsoleteFormat ? "Binary (Australian)" : "Binary";
    return "ASCII";
}

std::string angleDisplayText(double seconds, bool withSign) {
    double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedToDmsText(packedText(withSign ? packed : std::fabs(packed)));
}

std::string positionDisplayText(double seconds, AngleAxis axis) {
    return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
}

std::string byteOrderText(const GridFileInfo& grid, const std::string& typeText) {
    if (typeText == "ASCII")
        return {};
    return grid.byteOrder == ByteOrder::Big ? "big-endian" : "little-endian";
}

bool projReadsUnit(const GridFileInfo& grid) {
    return std::memcmp(grid.GS_TYPE, kSecondsType, kNameSize - 1) == 0;
}

namespace {
constexpr char kProjUnitNote[] =
    "PROJ reads only GS_TYPE SECONDS; extract --seconds writes the new grid's header in "
    "SECONDS.";
}

std::string utf8Text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t n = utf8Length(text, i)) {
            out.append(text, i, n);
            i += n;
        } else {
            // A lone byte of a legacy code page: its Latin-1 character, in UTF-8.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
            ++i;
        }
    }
    return out;
}

std::string jsonString(const std::string& text) {
    return Json(utf8Text(text)).dump();
}

void writeInfoText(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write) {
    const Row rows[] = {
        {"File name:", path},
        {"File type:", typeText},
        {"GS_TYPE:", heldText(grid.GS_TYPE)},
        {"VERSION:", heldText(grid.VERSION)},
        {"SYSTEM_F:", heldText(grid.SYSTEM_F)},
        {"SYSTEM_T:", heldText(grid.SYSTEM_T)},
        {"MAJOR_F:", fixed3(grid.MAJOR_F)},
        {"MINOR_F:", fixed3(grid.MINOR_F)},
        {"MAJOR_T:", fixed3(grid.MAJOR_T)},
        {"MINOR_T:", fixed3(grid.MINOR_T)},
        {"NUM_FILE:", std::to_string(grid.NUM_FILE)},
    };
    // Only where they say something: a binary grid's byte order, a unit PROJ refuses.
    const std::string order = byteOrderText(grid, typeText);
    std::string out;
    for (const Row& r : rows) {
        out += padded(r.label, 12) + r.value + "\n";
        if (r.label == rows[1].label && !order.empty())
            out += padded("Byte order:", 12) + order + "\n";
    }
    if (!projReadsUnit(grid))
        out += padded("Note:", 12) + kProjUnitNote + "\n";

    // Angles such as 180° 00' 00" E take 14 columns.
    const size_t kName = 10, kAngle = 15, kInterval = 13;
    out += "\n" + padded("SUB_NAME", kName) + padded("PARENT", kName) + padded("N_LAT", kAngle) +
           padded("S_LAT", kAngle) + padded("E_LONG", kAngle) + padded("W_LONG", kAngle) +
           padded("LAT_INC", kInterval) + padded("LONG_INC", kInterval) + "GS_COUNT\n";
    write(out);
    for (int i = 0; i < grid.NUM_FILE && grid.pSubGrids != nullptr; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        write(padded(heldText(g.SUB_NAME), kName) + padded(heldText(g.PARENT), kName) +
              padded(positionDisplayText(g.N_LAT, AngleAxis::Latitude), kAngle) +
              padded(positionDisplayText(g.S_LAT, AngleAxis::Latitude), kAngle) +
              padded(positionDisplayText(g.E_LONG, AngleAxis::Longitude), kAngle) +
              padded(positionDisplayText(g.W_LONG, AngleAxis::Longitude), kAngle) +
              padded(angleDisplayText(g.LAT_INC, true), kInterval) +
              padded(angleDisplayText(g.LONG_INC, true), kInterval) + std::to_string(g.GS_COUNT) +
              "\n");
    }
}

std::string infoText(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText) {
    std::string out;
    writeInfoText(grid, path, typeText, [&out](const std::string& piece) { out += piece; });
    return out;
}

namespace {
// An object in the document's layout: one member per line, indent + 2 spaces in, the closing
// brace at indent; objects and arrays inside it on one line ({"N_LAT": -97200, "S_LAT": 0}).
// nlohmann writes the object once, compactly (one serializer per object is what keeps 100,000
// sub-grids quick); the spaces and line feeds are added outside its strings.
std::string objectLines(const Json& object, const std::string& indent) {
    const std::string compact = object.dump(-1, ' ', false, Json::error_handler_t::strict);
    std::string out;
    out.reserve(compact.size() * 3 / 2);
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : compact) {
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

Json jsonText(const std::string& text) {
    return utf8Text(text);
}

Json headerObject(const GridFileInfo& grid, const std::string& path, const std::string& typeText) {
    Json header;
    header["schemaVersion"] = kJsonSchemaVersion;
    header["file"] = jsonText(path);
    header["fileType"] = jsonText(typeText);
    const std::string order = byteOrderText(grid, typeText);
    header["byteOrder"] = order.empty() ? Json(nullptr) : Json(order);
    header["GS_TYPE"] = jsonText(heldText(grid.GS_TYPE));
    header["VERSION"] = jsonText(heldText(grid.VERSION));
    header["SYSTEM_F"] = jsonText(heldText(grid.SYSTEM_F));
    header["SYSTEM_T"] = jsonText(heldText(grid.SYSTEM_T));
    // The four texts above as held, blank-padded to 8 characters; here without the padding.
    Json& trimmed = header["trimmed"];
    trimmed["GS_TYPE"] = jsonText(trimmedText(grid.GS_TYPE));
    trimmed["VERSION"] = jsonText(trimmedText(grid.VERSION));
    trimmed["SYSTEM_F"] = jsonText(trimmedText(grid.SYSTEM_F));
    trimmed["SYSTEM_T"] = jsonText(trimmedText(grid.SYSTEM_T));
    header["MAJOR_F"] = jsonNumber(grid.MAJOR_F);
    header["MINOR_F"] = jsonNumber(grid.MINOR_F);
    header["MAJOR_T"] = jsonNumber(grid.MAJOR_T);
    header["MINOR_T"] = jsonNumber(grid.MINOR_T);
    header["NUM_FILE"] = grid.NUM_FILE;
    header["projReadsGsType"] = projReadsUnit(grid);
    return header;
}

Json subGridObject(const SubGridInfo& g, double unitSeconds) {
    Json sub;
    sub["SUB_NAME"] = jsonText(heldText(g.SUB_NAME));
    sub["PARENT"] = jsonText(heldText(g.PARENT));
    sub["CREATED"] = jsonText(heldText(g.CREATED));
    sub["UPDATED"] = jsonText(heldText(g.UPDATED));
    sub["N_LAT"] = positionDisplayText(g.N_LAT, AngleAxis::Latitude);
    sub["S_LAT"] = positionDisplayText(g.S_LAT, AngleAxis::Latitude);
    sub["E_LONG"] = positionDisplayText(g.E_LONG, AngleAxis::Longitude);
    sub["W_LONG"] = positionDisplayText(g.W_LONG, AngleAxis::Longitude);
    sub["LAT_INC"] = angleDisplayText(g.LAT_INC, true);
    sub["LONG_INC"] = angleDisplayText(g.LONG_INC, true);
    sub["GS_COUNT"] = g.GS_COUNT;
    sub["rows"] = rowSteps(g, unitSeconds) + 1;
    sub["columns"] = columnSteps(g, unitSeconds) + 1;
    Json& trimmed = sub["trimmed"];
    trimmed["SUB_NAME"] = jsonText(trimmedText(g.SUB_NAME));
    trimmed["PARENT"] = jsonText(trimmedText(g.PARENT));
    trimmed["CREATED"] = jsonText(trimmedText(g.CREATED));
    trimmed["UPDATED"] = jsonText(trimmedText(g.UPDATED));
    // The record's own values, for scripts: seconds, positive north and positive west.
    Json& seconds = sub["seconds"];
    seconds["N_LAT"] = jsonNumber(g.N_LAT);
    seconds["S_LAT"] = jsonNumber(g.S_LAT);
    seconds["E_LONG"] = jsonNumber(g.E_LONG);
    seconds["W_LONG"] = jsonNumber(g.W_LONG);
    seconds["LAT_INC"] = jsonNumber(g.LAT_INC);
    seconds["LONG_INC"] = jsonNumber(g.LONG_INC);
    // Decimal degrees as maps and scripts take them: north and east positive.
    Json& degrees = sub["degrees"];
    degrees["N_LAT"] = jsonNumber(signedLatitudeDegrees(g.N_LAT));
    degrees["S_LAT"] = jsonNumber(signedLatitudeDegrees(g.S_LAT));
    degrees["E_LONG"] = jsonNumber(signedLongitudeDegrees(g.E_LONG));
    degrees["W_LONG"] = jsonNumber(signedLongitudeDegrees(g.W_LONG));
    return sub;
}

} // namespace

void writeInfoJson(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write) {
    // The header object without its closing brace, then the sub-grids one by one.
    std::string head = objectLines(headerObject(grid, path, typeText), "");
    head.erase(head.rfind('\n'));
    write(head + ",\n  \"subGrids\": [");
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    const double unit = secondsPerAngleUnit(grid.GS_TYPE);
    for (int i = 0; i < count; ++i)
        write((i == 0 ? "\n    " : ",\n    ") +
              objectLines(subGridObject(grid.pSubGrids[i], unit), "    "));
    write(count > 0 ? "\n  ]\n}\n" : "]\n}\n");
}

std::string infoJson(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText) {
    std::string out;
    writeInfoJson(grid, path, typeText, [&out](const std::string& piece) { out += piece; });
    return out;
}

int runInfo(const CliCommand& command, std::FILE* out, std::FILE* err) {
    GridFileInfo grid{};
    const std::string type = extensionOf(command.grid);
    int result = kInputNotOpened;
    ReadGridFileHeader(command.grid.c_str(), type.c_str(), &grid, &result);
    if (result > 0) {
        const char* message = resultMessage(result);
        std::fprintf(err, "tessel-cli: %s: %s", command.grid.c_str(),
                     message != nullptr ? message : "the grid file could not be read.\n");
        FreeGridFileHeader(&grid);
        return result;
    }
    // As the dialog refuses it on opening: a grid whose sub-grids all name a parent.
    if (!hasTopLevelSubGrid(grid)) {
        std::fprintf(err, "tessel-cli: %s: %s", command.grid.c_str(),
                     resultMessage(kGridHasErrors));
        FreeGridFileHeader(&grid);
        return kGridHasErrors;
    }
    if (!command.svgFile.empty()) {
        // Never over the grid itself.
        if (namesOneFile(command.grid, command.svgFile)) {
            std::fprintf(err, "tessel-cli: the picture's file must not be the grid (see "
                              "tessel-cli --help)\n");
            FreeGridFileHeader(&grid);
            return kUsageError;
        }
        DrawingScene scene;
        scene.grid = &grid;
        errno = 0;
        if (int drawn = writeScenePicture(scene, command.svgFile); drawn != kSuccess) {
            std::fputs(pictureFailureText(command.svgFile, drawn, errno).c_str(), err);
            FreeGridFileHeader(&grid);
            return drawn;
        }
    }
    const std::string typeText = gridTypeText(command.grid, result);
    const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
    if (command.json)
        writeInfoJson(grid, command.grid, typeText, print);
    else if (command.tree)
        writeInfoTree(grid, print);
    else
        writeInfoText(grid, command.grid, typeText, print);
    FreeGridFileHeader(&grid);
    return kSuccess;
}
