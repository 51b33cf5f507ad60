// tessel-cli compare A B [--json] [--tolerance SECONDS]: two grids node by node.
#include "CommandLine.h"
#include "ValuesCommands.h"

#include "GridCompare.h"
#include "HeaderText.h"
#include "NumberParse.h"
#include "Output.h"
#include "PathNames.h"
#include "ResultCodes.h"

#include "Geodesy.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
constexpr char kTolerance[] = "--tolerance";
const char* const kValueNames[kNodeValues] = {"latitudeShift", "longitudeShift",
                                              "latitudeAccuracy", "longitudeAccuracy"};
const char* const kValueTexts[kNodeValues] = {"latitude shift", "longitude shift",
                                              "latitude accuracy", "longitude accuracy"};

void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--json", command.json, "the comparison as JSON");
    addValuesOption(app, kTolerance, 1, "SECONDS",
                    "the largest difference that still agrees, in seconds of arc (default 0: "
                    "bit for bit)");
}

bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    if (timesGiven(app, kTolerance) > 1) {
        error = "--tolerance given twice";
        return false;
    }
    if (timesGiven(app, kTolerance) == 1) {
        const std::string& text = typedValues(app, kTolerance)[0];
        if (!parseNumber(text, command.tolerance) || !std::isfinite(command.tolerance) ||
            command.tolerance < 0) {
            error = "--tolerance takes a number of seconds, 0 or more, not '" + text + "'";
            return false;
        }
    }
    return takePositionals("compare", positional, {&command.grid, &command.otherGrid}, "A and B",
                           error);
}

struct OpenedGrid {
    GridFileInfo info{};
    std::vector<SubGridInfo> table;
};

// shown: the name as typed; path: the file read (a stream's copy).
int openHeader(const std::string& shown, const std::string& path, OpenedGrid& grid, std::FILE* err) {
    const std::string type = extensionOf(shown);
    int code = kInputNotOpened;
    ReadGridFileHeader(path.c_str(), type.c_str(), &grid.info, &code);
    if (code > 0) {
        FreeGridFileHeader(&grid.info);
        return gridRefused(shown, code, err);
    }
    grid.table.assign(grid.info.pSubGrids, grid.info.pSubGrids + grid.info.NUM_FILE);
    FreeGridFileHeader(&grid.info);
    grid.info.pSubGrids = grid.table.data();
    grid.info.NUM_FILE = static_cast<std::int32_t>(grid.table.size());
    return kSuccess;
}

std::string nameOf(const GridFileInfo& g, int i) {
    return i < 0 ? std::string() : trimmedHeaderFieldText(g.pSubGrids[i].SUB_NAME);
}

Json fieldsJson(const std::vector<FieldDifference>& fields) {
    Json list = Json::array();
    for (const FieldDifference& f : fields)
        list.push_back({{"field", f.field}, {"a", jsonText(f.a)}, {"b", jsonText(f.b)}});
    return list;
}

std::string fieldsText(const std::vector<FieldDifference>& fields) {
    std::string t;
    for (const FieldDifference& f : fields)
        t += (t.empty() ? "" : ", ") + f.field + " (A " + headerText(f.a) + ", B " +
             headerText(f.b) + ")";
    return t;
}

double mean(const ValueDifference& v, std::int64_t n) {
    return n > 0 ? v.sum / static_cast<double>(n) : 0.0;
}
double rms(const ValueDifference& v, std::int64_t n) {
    return n > 0 ? std::sqrt(v.sumOfSquares / static_cast<double>(n)) : 0.0;
}
} // namespace

const SubcommandLine kCompareLine = {
    "compare",
    CliAction::Compare,
    "compare A B [--json] [--tolerance SECONDS]",
    "compares two grids node by node: the sub-grids paired by name (or by extent), the\n"
    "largest, mean and RMS difference of each value and where the largest lies, what lies in\n"
    "one grid only, and the header fields that differ.",
    "compare reads grids of either encoding and byte order, and compares sub-grids of other\n"
    "intervals on the nodes they share. Differences are B - A in seconds of arc. Exit 0 when\n"
    "every value of the nodes in common agrees within --tolerance (default 0, bit for bit),\n"
    "1 when one does not.\n",
    define,
    finish,
};

int runCompare(const CliCommand& command, std::FILE* out, std::FILE* err) {
    OpenedGrid a, b;
    if (int code = openHeader(command.grid, command.gridPath.empty() ? command.grid : command.gridPath, a, err);
        code != kSuccess)
        return code;
    if (int code = openHeader(command.otherGrid,
                              command.otherGridPath.empty() ? command.otherGrid : command.otherGridPath, b, err);
        code != kSuccess)
        return code;
    const GridComparison result = compareGrids(a.info, b.info, command.tolerance);
    if (result.code != kSuccess) {
        reportFailure(err, result.problem.rfind("A:", 0) == 0 ? command.grid : command.otherGrid,
                      resultMessage(result.code));
        reportProblem(err, result.problem);
        return result.code;
    }
    const bool agree = result.beyondTolerance == 0;
    const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
    if (command.json) {
        JsonWriter json(print);
        json.member("a", jsonText(command.grid));
        json.member("b", jsonText(command.otherGrid));
        json.member("toleranceSeconds", jsonNumber(command.tolerance));
        json.member("headerDifferences", fieldsJson(result.header));
        json.beginArray("subGrids");
        for (const SubGridComparison& s : result.subGrids) {
            Json e;
            e["a"] = s.a < 0 ? Json(nullptr) : Json(nameOf(a.info, s.a));
            e["b"] = s.b < 0 ? Json(nullptr) : Json(nameOf(b.info, s.b));
            e["commonNodes"] = s.common;
            e["onlyInA"] = s.onlyInA;
            e["onlyInB"] = s.onlyInB;
            e["betweenNodesOfB"] = s.offLattice;
            e["fieldDifferences"] = fieldsJson(s.fields);
            if (s.a >= 0 && s.b >= 0) {
                Json values;
                for (int v = 0; v < kNodeValues; ++v) {
                    const ValueDifference& d = s.values[v];
                    Json one;
                    one["largestSeconds"] = jsonNumber(d.largest);
                    one["meanSeconds"] = jsonNumber(mean(d, s.common));
                    one["rmsSeconds"] = jsonNumber(rms(d, s.common));
                    one["beyondTolerance"] = d.beyondTolerance;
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
    std::string t = "A: " + command.grid + "\nB: " + command.otherGrid + "\n";
    t += result.header.empty() ? "Header fields: the same\n"
                               : "Header fields that differ: " + fieldsText(result.header) + "\n";
    for (const SubGridComparison& s : result.subGrids) {
        if (s.b < 0) {
            t += "Sub-grid " + nameOf(a.info, s.a) + ": only in A (" + std::to_string(s.onlyInA) +
                 " nodes)\n";
            continue;
        }
        if (s.a < 0) {
            t += "Sub-grid " + nameOf(b.info, s.b) + ": only in B (" + std::to_string(s.onlyInB) +
                 " nodes)\n";
            continue;
        }
        const std::string name = nameOf(a.info, s.a) == nameOf(b.info, s.b)
                                     ? nameOf(a.info, s.a)
                                     : nameOf(a.info, s.a) + " / " + nameOf(b.info, s.b);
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
            line.resize(22, ' ');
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
