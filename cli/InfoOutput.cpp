#include "InfoOutput.h"

#include "AngleText.h"
#include "ExtractInputs.h"
#include "Geodesy.h"
#include "ResultCodes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A held text up to its terminator, at most the eight characters of an NTv2 field.
std::string heldText(const char* field) {
    return std::string(field, strnlen(field, kNameSize - 1));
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

// The shortest text that reads back as the same double; JSON has no NaN or infinity.
std::string jsonNumber(double value) {
    if (!std::isfinite(value))
        return "null";
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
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

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
            ++i;
        } else if (c < 0x80) {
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
    return out + "\"";
}

std::string infoText(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText) {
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
    std::string out;
    for (const Row& r : rows)
        out += padded(r.label, 12) + r.value + "\n";

    // Angles such as -180° 00' 00" take 13 columns.
    const size_t kName = 10, kAngle = 15, kInterval = 13;
    out += "\n" + padded("SUB_NAME", kName) + padded("PARENT", kName) + padded("N_LAT", kAngle) +
           padded("S_LAT", kAngle) + padded("E_LONG", kAngle) + padded("W_LONG", kAngle) +
           padded("LAT_INC", kInterval) + padded("LONG_INC", kInterval) + "GS_COUNT\n";
    for (int i = 0; i < grid.NUM_FILE && grid.pSubGrids != nullptr; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        out += padded(heldText(g.SUB_NAME), kName) + padded(heldText(g.PARENT), kName) +
               padded(angleDisplayText(g.N_LAT, true), kAngle) +
               padded(angleDisplayText(g.S_LAT, true), kAngle) +
               padded(angleDisplayText(g.E_LONG, false), kAngle) +
               padded(angleDisplayText(g.W_LONG, false), kAngle) +
               padded(angleDisplayText(g.LAT_INC, true), kInterval) +
               padded(angleDisplayText(g.LONG_INC, true), kInterval) + std::to_string(g.GS_COUNT) +
               "\n";
    }
    return out;
}

std::string infoJson(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText) {
    std::string out = "{\n";
    auto field = [&out](const char* indent, const char* key, const std::string& value, bool last) {
        out += std::string(indent) + jsonString(key) + ": " + value + (last ? "\n" : ",\n");
    };
    field("  ", "file", jsonString(path), false);
    field("  ", "fileType", jsonString(typeText), false);
    field("  ", "GS_TYPE", jsonString(heldText(grid.GS_TYPE)), false);
    field("  ", "VERSION", jsonString(heldText(grid.VERSION)), false);
    field("  ", "SYSTEM_F", jsonString(heldText(grid.SYSTEM_F)), false);
    field("  ", "SYSTEM_T", jsonString(heldText(grid.SYSTEM_T)), false);
    field("  ", "MAJOR_F", jsonNumber(grid.MAJOR_F), false);
    field("  ", "MINOR_F", jsonNumber(grid.MINOR_F), false);
    field("  ", "MAJOR_T", jsonNumber(grid.MAJOR_T), false);
    field("  ", "MINOR_T", jsonNumber(grid.MINOR_T), false);
    field("  ", "NUM_FILE", std::to_string(grid.NUM_FILE), false);
    out += "  \"subGrids\": [";
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        out += i == 0 ? "\n    {\n" : ",\n    {\n";
        const char* in = "      ";
        field(in, "SUB_NAME", jsonString(heldText(g.SUB_NAME)), false);
        field(in, "PARENT", jsonString(heldText(g.PARENT)), false);
        field(in, "N_LAT", jsonString(angleDisplayText(g.N_LAT, true)), false);
        field(in, "S_LAT", jsonString(angleDisplayText(g.S_LAT, true)), false);
        field(in, "E_LONG", jsonString(angleDisplayText(g.E_LONG, false)), false);
        field(in, "W_LONG", jsonString(angleDisplayText(g.W_LONG, false)), false);
        field(in, "LAT_INC", jsonString(angleDisplayText(g.LAT_INC, true)), false);
        field(in, "LONG_INC", jsonString(angleDisplayText(g.LONG_INC, true)), false);
        field(in, "GS_COUNT", std::to_string(g.GS_COUNT), false);
        // The record's own values, for scripts: seconds, positive north and positive west.
        out += std::string(in) + "\"seconds\": {\"N_LAT\": " + jsonNumber(g.N_LAT) +
               ", \"S_LAT\": " + jsonNumber(g.S_LAT) + ", \"E_LONG\": " + jsonNumber(g.E_LONG) +
               ", \"W_LONG\": " + jsonNumber(g.W_LONG) + ", \"LAT_INC\": " + jsonNumber(g.LAT_INC) +
               ", \"LONG_INC\": " + jsonNumber(g.LONG_INC) + "}\n";
        out += "    }";
    }
    out += count > 0 ? "\n  ]\n}\n" : "]\n}\n";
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
    const std::string typeText = gridTypeText(command.grid, result);
    const std::string text = command.json ? infoJson(grid, command.grid, typeText)
                                          : infoText(grid, command.grid, typeText);
    FreeGridFileHeader(&grid);
    std::fputs(text.c_str(), out);
    return kSuccess;
}
