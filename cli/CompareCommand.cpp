// tessel-cli compare A B [--json | -q] [--tolerance SECONDS] [--svg FILE [--shade MODE]]:
// two grids node by node, and the difference field as a picture.
#include "CommandLine.h"
#include "ValuesCommands.h"

#include "GridCompare.h"
#include "HeaderText.h"
#include "NumberParse.h"
#include "Output.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ResultCodes.h"
#include "ShadeDrawing.h"
#include "SvgCanvas.h"

#include "GridFile.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// Shared by define and finish, because timesGiven and typedValues look an option up by the name it
// was declared with.
constexpr char kTolerance[] = "--tolerance";
// JSON keys of a node's values. Both this table and kValueTexts are indexed with the same v as
// SubGridComparison::values, so their order must follow that array's order.
const char* const kValueNames[kNodeValues] = {"latitudeShift", "longitudeShift",
                                              "latitudeAccuracy", "longitudeAccuracy"};
// The labels of the text report, which is laid out for them: the longest, "longitude accuracy",
// takes 21 characters with its two-space indent and colon, one less than the 22 columns runCompare
// pads to.
const char* const kValueTexts[kNodeValues] = {"latitude shift", "longitude shift",
                                              "latitude accuracy", "longitude accuracy"};

// Only the flags are bound to command here. The values of --tolerance, --svg and --shade stay in
// CLI11 until finish reads them, so that a repeated or malformed one gets a reason of this
// program's own.
void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "the comparison as JSON");
    addQuietOption(app, command,
                   "no report: the exit status alone says whether A and B agree (as cmp -s; "
                   "errors still on stderr, an --svg FILE still drawn)");
    addValuesOption(app, kTolerance, 1, "SECONDS",
                    "the largest difference that still agrees, in seconds of arc (default 0: "
                    "bit for bit)");
    addValuesOption(app, "--svg", 1, "FILE",
                    "also draw the difference field B - A on A's sub-grids as SVG into FILE ('-': "
                    "the standard output, instead of the text)");
    addValuesOption(app, "--shade", 1, "lat|lon|magnitude|accuracy",
                    "with --svg: the difference drawn (default magnitude: the shift's change in "
                    "metres)");
}

// Stops at the first thing wrong, so command may be partly filled when this returns false. The
// order matters: the checks on --json, -q and --shade read svgFile, which takeFileOption sets.
bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    // A repeated option adds its values to the earlier ones instead of failing in the parser, so
    // the count has to be checked before element 0 is taken as the value.
    if (timesGiven(app, kTolerance) > 1) {
        error = "--tolerance given twice";
        return false;
    }
    if (timesGiven(app, kTolerance) == 1) {
        const std::string& text = typedValues(app, kTolerance)[0];
        // isfinite is needed beside the sign test: NaN < 0 is false, so a NaN would pass as a
        // tolerance, and an infinite one would let any finite difference agree.
        if (!parseNumber(text, command.tolerance) || !std::isfinite(command.tolerance) ||
            command.tolerance < 0) {
            error = "--tolerance takes a number of seconds, 0 or more, not '" + text + "'";
            return false;
        }
    }
    // The argument true admits "-" for the standard output. From here on an empty svgFile means
    // that no picture was asked for.
    if (!takeFileOption(app, "--svg", true, command.svgFile, error))
        return false;
    // Text output simply gives way to a picture on the standard output, but --json is an explicit
    // request for a second document there, so the pair is refused.
    if (command.svgFile == "-" && command.json) {
        error = "--svg - puts the picture on the standard output: give it without --json";
        return false;
    }
    // -q with --svg FILE stays allowed, since that picture does not go to the standard output. The
    // pair --json and --svg - was refused above, so the message names the one option that clashes.
    if (command.quiet && (command.json || command.svgFile == "-")) {
        error = std::string("-q writes no report: give it without ") +
                (command.json ? "--json" : "--svg -");
        return false;
    }
    if (timesGiven(app, "--shade") > 1) {
        error = "--shade given twice";
        return false;
    }
    if (timesGiven(app, "--shade") == 1) {
        command.shade = typedValues(app, "--shade")[0];
        // mode only serves to test the name. The text itself is kept in command.shade, and
        // writeDifferencePicture looks it up again.
        ShadeMode mode{};
        if (!shadeModeNamed(command.shade, mode)) {
            error = "--shade takes lat, lon, magnitude or accuracy, not '" + command.shade + "'";
            return false;
        }
        if (command.svgFile.empty()) {
            error = "--shade colours the picture: give it with --svg FILE";
            return false;
        }
    }
    // The order of the two targets decides which grid is A and which is B, and with that the sign
    // of the differences, B - A.
    return takePositionals("compare", positional, {&command.grid, &command.otherGrid}, "A and B",
                           error);
}

// The difference field B - A at A's nodes that B has too, on A's sub-grids.
int writeDifferencePicture(const CliCommand& command, const GridFileInfo& a, const GridFileInfo& b,
                           std::FILE* out, std::FILE* err) {
    // The default stands when --shade was not given. Otherwise the lookup result needs no test,
    // because finish has already refused unknown names.
    ShadeMode mode = ShadeMode::Magnitude;
    if (!command.shade.empty())
        shadeModeNamed(command.shade, mode);
    ShadeScale scale;
    // Latitude and longitude differences carry a sign, so they set aroundZero and their titles say
    // which direction is positive. The other two modes show absolute amounts and leave it alone.
    switch (mode) {
    case ShadeMode::Latitude:
        scale.title = "B - A: latitude shift, seconds (+ north)";
        scale.aroundZero = true;
        break;
    case ShadeMode::Longitude:
        scale.title = "B - A: longitude shift, seconds (+ west)";
        scale.aroundZero = true;
        break;
    case ShadeMode::Magnitude:
        scale.title = "|B - A| of the shift, metres";
        break;
    case ShadeMode::Accuracy:
        scale.title = "|B - A| of the accuracies, metres";
        break;
    }
    scale.none = Colour{215, 215, 215, 255};
    scale.noneText = "not in B";
    CDifferenceField field(a, b);
    std::string problem;
    int code = field.openCode();
    SvgCanvas canvas;
    if (code == kSuccess)
        code = drawShadedGrid(canvas, a, field, mode, scale, kSvgWidth, kSvgHeight, problem);
    if (code != kSuccess) {
        problem = field.lastProblem();
        reportFailure(err, problem.rfind("B", 0) == 0 ? command.otherGrid : command.grid,
                      resultMessage(code));
        reportProblem(err, problem);
        return code;
    }
    // The picture's file name is first used here, after the whole drawing has succeeded, so a
    // failure above leaves an existing file as it was.
    return writePicture(command.svgFile, canvas.document(), out, err);
}

// shown: the name as typed; path: the file read (a stream's copy).
int openHeader(const std::string& shown, const std::string& path, CGridFile& grid, std::FILE* err) {
    // The extension is taken from the name as typed, because path may be a copy whose own name
    // says nothing of the format. Only a code above 0 refuses the grid.
    if (const int code = openGrid(path, extensionOf(shown), grid); code > 0)
        return gridRefused(shown, code, err);
    return kSuccess;
}

// A negative index stands for a sub-grid the grid does not have and gives an empty name, so it
// never reaches pSubGrids.
std::string nameOf(const GridFileInfo& g, int i) {
    return i < 0 ? std::string() : trimmedHeaderFieldText(g.pSubGrids[i].SUB_NAME);
}

// Starts as an explicit array, so that no differing fields still give an empty list.
Json fieldsJson(const std::vector<FieldDifference>& fields) {
    Json list = Json::array();
    for (const FieldDifference& f : fields)
        list.push_back({{"field", f.field}, {"a", jsonText(f.a)}, {"b", jsonText(f.b)}});
    return list;
}

// Joins the fields on one line, for example "X (A 1, B 2), Y (A 3, B 4)"; no fields give an empty
// text.
std::string fieldsText(const std::vector<FieldDifference>& fields) {
    std::string t;
    for (const FieldDifference& f : fields)
        t += (t.empty() ? "" : ", ") + f.field + " (A " + headerText(f.a) + ", B " +
             headerText(f.b) + ")";
    return t;
}

// n is the number of nodes in common. A pair that shares none gives 0 instead of the NaN of 0/0; a
// sum of 6 over 4 nodes gives 1.5.
double mean(const ValueDifference& v, std::int64_t n) {
    return n > 0 ? v.sum / static_cast<double>(n) : 0.0;
}
// Same rule for n = 0. A sum of squares of 36 over 4 nodes gives the root of 9, which is 3.
double rms(const ValueDifference& v, std::int64_t n) {
    return n > 0 ? std::sqrt(v.sumOfSquares / static_cast<double>(n)) : 0.0;
}
} // namespace

const SubcommandLine kCompareLine = {
    "compare",
    CliAction::Compare,
    "compare A B [--json | -q] [--tolerance SECONDS] [--svg FILE [--shade MODE]]",
    "compares two grids node by node: the sub-grids paired by name (or by extent), the\n"
    "largest, mean and RMS difference of each value and where the largest lies, what lies in\n"
    "one grid only, and the header fields that differ.",
    "compare reads grids of either encoding and byte order, and compares sub-grids of other\n"
    "intervals on the nodes they share. Differences are B - A in seconds of arc. Exit 0 when\n"
    "every value of the nodes in common agrees within --tolerance (default 0, bit for bit),\n"
    "1 when one does not. --svg draws B - A at A's nodes that B has (grey where B has none)\n"
    "with its colour scale: by default the change of the shift in metres.\n",
    define,
    finish,
};

// Returns kSuccess when the grids agree, 1 when a value lies beyond the tolerance, or the code of
// the step that failed. Nothing is written to out before both grids are open and compared.
int runCompare(const CliCommand& command, std::FILE* out, std::FILE* err) {
    CGridFile a, b;
    // An empty gridPath means the name as typed is the file to read. B is opened only once A is,
    // so when both are bad only A is reported.
    if (int code = openHeader(command.grid, command.gridPath.empty() ? command.grid : command.gridPath, a, err);
        code != kSuccess)
        return code;
    if (int code = openHeader(command.otherGrid,
                              command.otherGridPath.empty() ? command.otherGrid : command.otherGridPath, b, err);
        code != kSuccess)
        return code;
    // Has to come before the drawing, which would otherwise overwrite an input grid. The typed
    // names are compared, and the standard output is left out because it is not a file name.
    if (!command.svgFile.empty() && !isStandardOutput(command.svgFile) &&
        (namesOneFile(command.grid, command.svgFile) ||
         namesOneFile(command.otherGrid, command.svgFile))) {
        reportFailure(err, command.svgFile,
                      "the picture's file must not be A or B (see tessel-cli compare --help)");
        return kUsageError;
    }
    const GridComparison result = compareGrids(a.header(), b.header(), command.tolerance);
    if (result.code != kSuccess) {
        // rfind from position 0 can match only at the start, so this is a prefix test: "A:" puts
        // the failure on the first grid, anything else on the second.
        reportFailure(err, result.problem.rfind("A:", 0) == 0 ? command.grid : command.otherGrid,
                      resultMessage(result.code));
        reportProblem(err, result.problem);
        return result.code;
    }
    // The exit status rests on this count alone. Differing header fields and nodes found in one
    // grid only are reported but do not enter it.
    const bool agree = result.beyondTolerance == 0;
    // Stands before the test for -q, because a quiet run still draws its picture. A failed drawing
    // returns its own code in place of the verdict.
    if (!command.svgFile.empty()) {
        if (const int drawn = writeDifferencePicture(command, a.header(), b.header(), out, err);
            drawn != kSuccess)
            return drawn;
        // The picture is the standard output's one document.
        if (isStandardOutput(command.svgFile))
            return agree ? kSuccess : 1;
    }
    if (command.quiet)
        return agree ? kSuccess : 1;
    const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
    if (command.json) {
        // The calls follow the order of the document: each element goes between beginArray and
        // endArray, and finish comes last.
        JsonWriter json(print);
        json.member("a", jsonText(command.grid));
        json.member("b", jsonText(command.otherGrid));
        json.member("toleranceSeconds", jsonNumber(command.tolerance));
        json.member("headerDifferences", fieldsJson(result.header));
        json.beginArray("subGrids");
        for (const SubGridComparison& s : result.subGrids) {
            Json e;
            // A missing partner is written as null, which keeps it apart from a sub-grid whose
            // name is empty.
            e["a"] = s.a < 0 ? Json(nullptr) : Json(nameOf(a.header(), s.a));
            e["b"] = s.b < 0 ? Json(nullptr) : Json(nameOf(b.header(), s.b));
            e["commonNodes"] = s.common;
            e["onlyInA"] = s.onlyInA;
            e["onlyInB"] = s.onlyInB;
            e["betweenNodesOfB"] = s.offLattice;
            e["fieldDifferences"] = fieldsJson(s.fields);
            // A sub-grid found in one grid only has nothing to compare, so its object has no
            // "values" member at all.
            if (s.a >= 0 && s.b >= 0) {
                Json values;
                for (int v = 0; v < kNodeValues; ++v) {
                    const ValueDifference& d = s.values[v];
                    Json one;
                    one["largestSeconds"] = jsonNumber(d.largest);
                    one["meanSeconds"] = jsonNumber(mean(d, s.common));
                    one["rmsSeconds"] = jsonNumber(rms(d, s.common));
                    one["beyondTolerance"] = d.beyondTolerance;
                    // A negative row means there is no place to report. Row and column are written
                    // counted from 0 here, while the text report counts from 1: row 0, column 4
                    // here is row 1, column 5 there.
                    if (d.row >= 0)
                        one["largestAt"] = {{"row", d.row},
                                            {"column", d.column},
                                            {"latitude", jsonNumber(roundedTo(d.latitude, 12))},
                                            {"longitude", jsonNumber(roundedTo(d.longitude, 12))},
                                            {"a", jsonNumber(d.valueA)},
                                            {"b", jsonNumber(d.valueB)}};
                    else
                        one["largestAt"] = nullptr;
                    values[kValueNames[v]] = one;
                }
                e["values"] = values;
            }
            json.element(e);
        }
        json.endArray();
        json.member("valuesBeyondTolerance", result.beyondTolerance);
        json.member("agree", agree);
        json.finish();
        return agree ? kSuccess : 1;
    }
    // Unlike the JSON, the text report is gathered whole in t and printed once at the end.
    std::string t = "A: " + command.grid + "\nB: " + command.otherGrid + "\n";
    t += result.header.empty() ? "Header fields: the same\n"
                               : "Header fields that differ: " + fieldsText(result.header) + "\n";
    for (const SubGridComparison& s : result.subGrids) {
        // The sub-grids without a partner are dealt with first, so the code below can use both
        // indexes.
        if (s.b < 0) {
            t += "Sub-grid " + nameOf(a.header(), s.a) + ": only in A (" + std::to_string(s.onlyInA) +
                 " nodes)\n";
            continue;
        }
        if (s.a < 0) {
            t += "Sub-grid " + nameOf(b.header(), s.b) + ": only in B (" + std::to_string(s.onlyInB) +
                 " nodes)\n";
            continue;
        }
        // Sub-grids paired by extent may have different names. Both are then shown, as in "NORTH /
        // AREA1"; equal names are shown once.
        const std::string name = nameOf(a.header(), s.a) == nameOf(b.header(), s.b)
                                     ? nameOf(a.header(), s.a)
                                     : nameOf(a.header(), s.a) + " / " + nameOf(b.header(), s.b);
        t += "Sub-grid " + name + ": " + std::to_string(s.common) + " nodes in common, " +
             std::to_string(s.onlyInA) + " only in A, " + std::to_string(s.onlyInB) +
             " only in B";
        if (s.offLattice > 0)
            t += ", " + std::to_string(s.offLattice) + " of A between B's nodes";
        t += "\n";
        if (!s.fields.empty())
            t += "  fields that differ: " + fieldsText(s.fields) + "\n";
        for (int v = 0; v < kNodeValues; ++v) {
            const ValueDifference& d = s.values[v];
            std::string line = "  " + std::string(kValueTexts[v]) + ":";
            // Pads the label so that the figures line up: "  latitude shift:" has 17 characters
            // and gets 5 spaces. resize would also cut a label longer than 22.
            line.resize(22, ' ');
            // Six decimals can hide a small difference: with the default tolerance of 0, one of
            // 0.0000001 is shown as 0.000000 and still counts as beyond it.
            line += "largest " + fixedDecimals(d.largest, 6) + "\"";
            if (d.row >= 0)
                line += " at row " + std::to_string(d.row + 1) + ", column " +
                        std::to_string(d.column + 1) + " (" + fixedDecimals(d.latitude, 6) + ", " +
                        fixedDecimals(d.longitude, 6) + "; A " + fixedDecimals(d.valueA, 6) +
                        ", B " + fixedDecimals(d.valueB, 6) + ")";
            line += ", mean " + fixedDecimals(mean(d, s.common), 6) + "\", RMS " +
                    fixedDecimals(rms(d, s.common), 6) + "\"";
            if (d.beyondTolerance > 0)
                line += ", " + std::to_string(d.beyondTolerance) + " beyond the tolerance";
            t += line + "\n";
        }
    }
    t += agree ? "Every value of the nodes in common agrees within " +
                     fixedDecimals(command.tolerance, 6) + "\".\n"
               : std::to_string(result.beyondTolerance) + " values differ by more than " +
                     fixedDecimals(command.tolerance, 6) + "\".\n";
    print(t);
    return agree ? kSuccess : 1;
}
