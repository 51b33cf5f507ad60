/*
 * Formats a grid header that has already been read as aligned text, JSON or GeoJSON. Each writer
 * hands its output to a TextSink, so the same code can print to a stream or, through infoText and
 * infoJson, collect a string. The file type travels as the text made by gridTypeText, and later
 * decisions such as byte order, encoding and obsolete layout compare that text, so its wordings
 * must change together with those comparisons. Sub-grids are read from pSubGrids, and a null
 * pointer there gives an empty list.
 */
#include "InfoOutput.h"

#include "ExtractInputs.h"
#include "ExtractOptions.h"
#include "GridGeometry.h"
#include "HeaderText.h"
#include "ResultCodes.h"
#include "SignedDegrees.h"

#include <cstring>

namespace {
// Characters as a terminal counts them: UTF-8 continuation bytes take no column.
size_t columns(const std::string& s) {
    // Continuation bytes have the form 10xxxxxx. The degree sign is C2 B0 in UTF-8: C2 is counted,
    // B0 masked with C0 gives 80 and is not, so the sign takes one column.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::string padded(const std::string& s, size_t width) {
    size_t n = columns(s);
    // A text that fills or exceeds its column still gets one blank, so neighbouring values never
    // run together. "SUB_NAME" in a width of 10 gets two blanks; a text of 12 columns gets one and
    // shifts the rest of its line.
    return n >= width ? s + " " : s + std::string(width - n, ' ');
}

std::string fixed3(double value) {
    char text[64];
    // Three decimals are always shown: 6378137 becomes 6378137.000. snprintf stops at 63
    // characters, so an enormous value is cut rather than written past the buffer.
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

struct Row {
    const char* label;
    std::string value;
};

constexpr char kProjUnitNote[] =
    "PROJ reads only GS_TYPE SECONDS; extract --seconds writes the new grid's header in "
    "SECONDS.";
} // namespace

// Types other than binary and GeoTIFF fall to "ASCII". readResult matters only for a binary grid,
// where kObsoleteFormat selects the Australian wording.
std::string gridTypeText(const char* fileType, int readResult) {
    switch (gridFileType(fileType)) {
    case kTypeBinary:
        return readResult == kObsoleteFormat ? "Binary (Australian)" : "Binary";
    case kTypeGtg:
        return "GeoTIFF";
    default:
        return "ASCII";
    }
}

std::string byteOrderText(const GridFileInfo& grid, const std::string& typeText) {
    // An empty result means that byte order does not apply. The text form then leaves the line out
    // and the JSON form writes null.
    if (typeText == "ASCII")
        return {};
    return grid.byteOrder == ByteOrder::Big ? "big-endian" : "little-endian";
}

bool projReadsUnit(const GridFileInfo& grid) {
    // A comparison of raw bytes over the fixed field width: a difference in case or padding is
    // enough to make it false.
    return std::memcmp(grid.GS_TYPE, kSecondsType, kNameSize - 1) == 0;
}

std::string jsonString(const std::string& text) {
    return jsonText(text).dump();
}

void writeInfoText(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write) {
    const Row rows[] = {
        {"File name:", path},
        {"File type:", typeText},
        {"GS_TYPE:", headerFieldText(grid.GS_TYPE)},
        {"VERSION:", headerFieldText(grid.VERSION)},
        {"SYSTEM_F:", headerFieldText(grid.SYSTEM_F)},
        {"SYSTEM_T:", headerFieldText(grid.SYSTEM_T)},
        {"MAJOR_F:", fixed3(grid.MAJOR_F)},
        {"MINOR_F:", fixed3(grid.MINOR_F)},
        {"MAJOR_T:", fixed3(grid.MAJOR_T)},
        {"MINOR_T:", fixed3(grid.MINOR_T)},
        {"NUM_FILE:", std::to_string(grid.NUM_FILE)},
    };
    // Only where they say something: a binary grid's byte order, a unit PROJ refuses.
    const std::string order = byteOrderText(grid, typeText);
    std::string out;
    // The label pointers are compared, not their characters. Both come from the same array, so the
    // test holds just for the second row and puts the byte order directly under the file type.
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
    // The heading part goes out as one piece and each sub-grid as a piece of its own, so a long
    // table is never held here as one string.
    write(out);
    for (int i = 0; i < grid.NUM_FILE && grid.pSubGrids != nullptr; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        write(padded(headerFieldText(g.SUB_NAME), kName) +
              padded(headerFieldText(g.PARENT), kName) +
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
    // The sink appends to the local string by reference. That is sound because writeInfoText has
    // finished with it before the string is returned.
    writeInfoText(grid, path, typeText, [&out](const std::string& piece) { out += piece; });
    return out;
}

void writeInfoJson(const GridFileInfo& grid, const std::string& path, const std::string& typeText,
                   const TextSink& write) {
    // Members are handed to the writer in the order of these calls, so moving a call moves its key
    // in the document. finish must come last, after the array has been closed.
    JsonWriter doc(write);
    doc.member("file", jsonText(path));
    doc.member("fileType", typeText);
    // The type text is matched exactly. Both "Binary" and "Binary (Australian)" end up with the
    // Binary encoding, and only obsoleteLayout tells them apart.
    const bool ascii = typeText == "ASCII";
    doc.member("encoding", jsonEncodingName(ascii                  ? JsonEncoding::Ascii
                                            : typeText == "GeoTIFF" ? JsonEncoding::GeoTiff
                                                                    : JsonEncoding::Binary));
    doc.member("obsoleteLayout", typeText == "Binary (Australian)");
    const std::string order = byteOrderText(grid, typeText);
    doc.member("byteOrder", order.empty() ? Json(nullptr) : Json(order));
    doc.member("GS_TYPE", jsonField(grid.GS_TYPE));
    doc.member("VERSION", jsonField(grid.VERSION));
    doc.member("SYSTEM_F", jsonField(grid.SYSTEM_F));
    doc.member("SYSTEM_T", jsonField(grid.SYSTEM_T));
    // The four texts above as held, blank-padded to 8 characters; here without the padding.
    Json trimmed;
    trimmed["GS_TYPE"] = trimmedHeaderFieldText(grid.GS_TYPE);
    trimmed["VERSION"] = trimmedHeaderFieldText(grid.VERSION);
    trimmed["SYSTEM_F"] = trimmedHeaderFieldText(grid.SYSTEM_F);
    trimmed["SYSTEM_T"] = trimmedHeaderFieldText(grid.SYSTEM_T);
    doc.member("trimmed", trimmed);
    doc.member("MAJOR_F", jsonNumber(grid.MAJOR_F));
    doc.member("MINOR_F", jsonNumber(grid.MINOR_F));
    doc.member("MAJOR_T", jsonNumber(grid.MAJOR_T));
    doc.member("MINOR_T", jsonNumber(grid.MINOR_T));
    // The axes appear twice: above as numbers for programs, here as the three-decimal strings that
    // the text form shows.
    Json display;
    display["MAJOR_F"] = fixed3(grid.MAJOR_F);
    display["MINOR_F"] = fixed3(grid.MINOR_F);
    display["MAJOR_T"] = fixed3(grid.MAJOR_T);
    display["MINOR_T"] = fixed3(grid.MINOR_T);
    doc.member("display", display);
    doc.member("NUM_FILE", grid.NUM_FILE);
    doc.member("projReadsGsType", projReadsUnit(grid));
    doc.beginArray("subGrids");
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    // The angle unit belongs to the whole file, so it is worked out once from GS_TYPE and passed
    // with each sub-grid.
    const double unit = secondsPerAngleUnit(grid.GS_TYPE);
    for (int i = 0; i < count; ++i)
        doc.subGridElement(grid.pSubGrids[i], unit);
    doc.endArray();
    doc.finish();
}

std::string infoJson(const GridFileInfo& grid, const std::string& path,
                     const std::string& typeText) {
    std::string out;
    writeInfoJson(grid, path, typeText, [&out](const std::string& piece) { out += piece; });
    return out;
}

// Writes one feature for each sub-grid without a parent; nested ones are left out. A grid with two
// top-level sub-grids and three children gives two features, each repeating the file's name, size
// and digest so that it can be used alone.
void writeInfoGeoJson(const GridFileInfo& grid, const CatalogueFile& file, const TextSink& write) {
    JsonWriter doc(write);
    doc.member("type", "FeatureCollection");
    doc.beginArray("features");
    const int count = grid.pSubGrids != nullptr ? grid.NUM_FILE : 0;
    for (int i = 0; i < count; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        if (!sameName(g.PARENT, kTopLevelParent))
            continue;
        // The corners are converted to signed degrees, while LAT_INC and LONG_INC below are
        // written as the header holds them.
        const Json west = jsonNumber(signedLongitudeDegrees(g.W_LONG));
        const Json east = jsonNumber(signedLongitudeDegrees(g.E_LONG));
        const Json south = jsonNumber(signedLatitudeDegrees(g.S_LAT));
        const Json north = jsonNumber(signedLatitudeDegrees(g.N_LAT));
        Json feature;
        feature["type"] = "Feature";
        // properties, intervals and geometry are references into feature. Each is filled before
        // its parent object gains another key, so no reference is used after an insertion that
        // might move it.
        Json& properties = feature["properties"];
        properties["name"] = trimmedHeaderFieldText(g.SUB_NAME);
        properties["file"] = jsonText(file.name);
        properties["size"] = file.bytes;
        properties["sha256"] = file.sha256;
        properties["VERSION"] = trimmedHeaderFieldText(grid.VERSION);
        Json& intervals = properties["intervals"];
        intervals["LAT_INC"] = jsonNumber(g.LAT_INC);
        intervals["LONG_INC"] = jsonNumber(g.LONG_INC);
        Json& geometry = feature["geometry"];
        geometry["type"] = "Polygon";
        // Counter-clockwise, as GeoJSON's outer rings go: west-south, east-south, ...
        geometry["coordinates"] = Json::array({Json::array({
            Json::array({west, south}),
            Json::array({east, south}),
            Json::array({east, north}),
            Json::array({west, north}),
            Json::array({west, south}),
        })});
        doc.element(feature);
    }
    doc.endArray();
    doc.finish();
}
