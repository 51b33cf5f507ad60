// How every tessel-cli command writes what it shows: text and JSON to the standard output
// (or a file named by an option, "-" meaning the standard output), pictures through drawing/,
// failures to standard error in one form. One JSON layout and one vocabulary for every command.
#pragma once

#include "GridFileInfo.h"
#include "HemisphereText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Receives an output piece by piece, in order.
using TextSink = std::function<void(const std::string&)>;
// Members keep the order they are set in: scripts and people read the header first.
using Json = nlohmann::ordered_json;

// The version every JSON document of tessel-cli carries as "schemaVersion": raised when a
// member is removed or changes its meaning; new members alone keep it.
inline constexpr int kJsonSchemaVersion = 2;

// Header bytes (or any text that may not be UTF-8) as a JSON string, by the header-text rule.
Json jsonText(std::string_view bytes);
// text as a JSON string, the bytes the library's dump writes, appended to out.
void appendJsonString(std::string& out, std::string_view text);
// A held nine-byte header field, blank padding kept.
Json jsonField(const char* held);
// A number: whole values without a fraction ("6378160", not "6378160.0"), others in the
// shortest form that reads back as the same double; JSON has no NaN or infinity: null.
Json jsonNumber(double value);

// One JSON document written member by member, so that 100,000 sub-grids or findings never make
// one document in memory. The layout is every command's: the top-level members one per line,
// objects and arrays inside them on one line, except arrays given with beginArray, whose
// elements are written one by one, each object's members one per line.
class JsonWriter {
public:
    // Writes the opening brace and "schemaVersion".
    explicit JsonWriter(TextSink write);
    void member(std::string_view name, const Json& value);
    void beginArray(std::string_view name);
    void element(const Json& value);
    // element(subGridJson(g, unitSeconds)) with the members of more after GS_COUNT's, rows
    // and columns replaced where given (>= 0): the same bytes, laid out straight from the
    // record, as fast as the 100,000 sub-grids of a big grid need.
    // An element the caller laid out (an object's text as element() lays one out, from its
    // opening to its closing brace), for elements too many to build as values.
    void laidOutElement(std::string_view objectText);
    void subGridElement(const SubGridInfo& g, double unitSeconds, const Json* more = nullptr,
                        std::int64_t rows = -1, std::int64_t columns = -1);
    void endArray();
    // An element rendered apart, as element() writes the one at index (from 0) of its array:
    // for elements gathered elsewhere while a walk runs (spilled to a file), then handed to
    // the same sink between beginArray and endArray, with addedElements(count) so that
    // endArray closes the array as it should.
    static std::string elementText(const Json& value, std::size_t index);
    void addedElements(std::size_t count) { m_elements += count; }
    // The closing brace and a line feed.
    void finish();

private:
    TextSink m_write;
    std::size_t m_elements = 0;
};

// A header angle in seconds in the dialog's display form; longitudes show without sign.
std::string angleDisplayText(double seconds, bool withSign);
// A header latitude or longitude in seconds (positive north / positive west) in the display
// form with its hemisphere letter: "5° 30' 00\" W".
std::string positionDisplayText(double seconds, AngleAxis axis);

// A sub-grid's object, as info gives it and the dry-run gives the sub-grids it would write:
// the padded texts with the trimmed ones beside them, the record's angles in seconds
// (positive north and west, as the file has them) with their display texts beside them and
// decimal degrees (north and east positive), rows, columns and GS_COUNT.
Json subGridJson(const SubGridInfo& subGrid, double unitSeconds);

// A grid's encoding in the JSON vocabulary: "binary", "ascii" or "geotiff".
enum class JsonEncoding { Binary, Ascii, GeoTiff };
const char* jsonEncodingName(JsonEncoding encoding);
// The encoding a file name's extension chooses (.tif and .tiff: GeoTIFF; .asc: ASCII; else
// binary), as a new grid's is chosen.
JsonEncoding encodingOfName(const std::string& path);

// "tessel-cli: FILE: reason" and a line feed on err; reason may end in its own line feed.
void reportFailure(std::FILE* err, const std::string& file, const std::string& reason);
// "tessel-cli: reason" and a line feed, for failures that name no file.
void reportProblem(std::FILE* err, const std::string& reason);
// The system's reason for the last failed call ("Permission denied").
std::string systemReason(int error);
// Why path cannot be read, in the system's words, when opening it fails now; else "".
std::string unreadableReason(const std::string& path);

// The reader's message for a code it returned for path, with the system's reason when the
// file cannot be opened: "The specified grid file could not be opened for reading: Permission
// denied".
std::string gridReadFailure(const std::string& path, int code);
// A refused grid: for a GeoTIFF one first the line naming the IFD and tag that failed, then
// gridReadFailure's message, each after the file's name.
void reportGridRefusal(std::FILE* err, const std::string& shown, int code);

// "-" as a file name: the standard output.
inline bool isStandardOutput(const std::string& name) {
    return name == "-";
}

// An SVG document written to path ("-": to out). Returns 0, or 9 or 15 with the failure
// reported on err, naming the file and the system's reason.
int writePicture(const std::string& path, const std::string& document, std::FILE* out,
                 std::FILE* err);

// Size of the SVG pictures in pixels.
inline constexpr double kSvgWidth = 1024.0;
inline constexpr double kSvgHeight = 768.0;

struct DrawingScene;
// The picture of scene drawn through drawing/'s SVG canvas, written piece by piece as it is
// drawn; returns and reports as writePicture does.
int writeScenePicture(const DrawingScene& scene, const std::string& path, std::FILE* out,
                      std::FILE* err);

// A command's switch -q: warnings and notes are left out, errors never.
struct Chatter {
    std::FILE* err;
    bool quiet = false;
    // A warning line "tessel-cli: warning: text" unless quiet.
    void warning(const std::string& text) const;
};
