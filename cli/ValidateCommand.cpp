#include "ValidateCommand.h"

#include "InfoOutput.h"
#include "ResultCodes.h"

#include <nlohmann/json.hpp>

namespace {
using OrderedJson = nlohmann::ordered_json;

const char* severityText(FindingSeverity severity) {
    return severity == FindingSeverity::Error ? "error" : "warning";
}

// "sub-grid MID01 (#2)", or "the file" for a finding about the whole file.
std::string placeText(const ValidationFinding& f) {
    if (f.subGridIndex < 0)
        return "the file";
    return "sub-grid " + (f.subGrid.empty() ? std::string("(no name)") : f.subGrid) + " (#" +
           std::to_string(f.subGridIndex + 1) + ")";
}

std::string countText(int n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string encodingText(const ValidationReport& report) {
    if (report.encoding.empty())
        return "not an NTv2 grid";
    return report.encoding + (report.bigEndian ? ", big-endian" : "");
}
} // namespace

std::string validationText(const ValidationReport& report, const std::string& path, bool strict) {
    std::string out = path + ": " + encodingText(report) + ", " +
                      countText(static_cast<int>(report.subGrids.size()), "sub-grid") + ", " +
                      countText(static_cast<int>(report.shiftRecords), "shift record") + "\n";
    for (const ValidationFinding& f : report.findings)
        out += std::string(severityText(f.severity)) + ": " + placeText(f) + ", " + f.field +
               ": " + f.message + "\n";
    const int errors = report.errors(), warnings = report.warnings();
    if (report.findings.empty())
        out += "no findings: the grid is sound\n";
    else if (errors == 0)
        out += countText(warnings, "warning") +
               (strict ? ": the grid fails the strict check\n" : ": the grid is sound\n");
    else
        out += countText(errors, "error") +
               (warnings > 0 ? ", " + countText(warnings, "warning") : std::string()) +
               ": the grid is not sound\n";
    return out;
}

std::string validationJson(const ValidationReport& report, const std::string& path, bool strict) {
    OrderedJson doc;
    doc["schemaVersion"] = kJsonSchemaVersion;
    doc["file"] = utf8Text(path);
    doc["encoding"] = report.encoding;
    doc["byteOrder"] = report.bigEndian ? "big-endian" : "little-endian";
    doc["subGrids"] = report.subGrids.size();
    doc["shiftRecords"] = report.shiftRecords;
    doc["strict"] = strict;
    doc["sound"] = report.sound(strict);
    doc["errors"] = report.errors();
    doc["warnings"] = report.warnings();
    OrderedJson& findings = doc["findings"] = OrderedJson::array();
    for (const ValidationFinding& f : report.findings) {
        OrderedJson item;
        item["severity"] = severityText(f.severity);
        // The sub-grid's place in the file from 1, and its name; null for the whole file.
        item["subGridNumber"] = f.subGridIndex < 0 ? OrderedJson() : OrderedJson(f.subGridIndex + 1);
        item["subGrid"] = f.subGridIndex < 0 ? OrderedJson() : OrderedJson(utf8Text(f.subGrid));
        item["field"] = f.field;
        item["message"] = utf8Text(f.message);
        findings.push_back(std::move(item));
    }
    return doc.dump(2) + "\n";
}

int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err) {
    ValidationReport report;
    const int code = validateGrid(command.grid, report);
    if (code != kSuccess) {
        const char* message = resultMessage(code);
        std::fprintf(err, "tessel-cli: %s: %s", command.grid.c_str(),
                     message != nullptr ? message : "the grid file could not be read.\n");
        return code;
    }
    const std::string text = command.json ? validationJson(report, command.grid, command.strict)
                                          : validationText(report, command.grid, command.strict);
    std::fputs(text.c_str(), out);
    return report.sound(command.strict) ? kSuccess : kNotSound;
}
