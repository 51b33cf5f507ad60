#include "ValidateCommand.h"

#include "InfoOutput.h"
#include "ResultCodes.h"

#include <nlohmann/json.hpp>

#include <memory>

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

std::string findingText(const ValidationFinding& f) {
    return std::string(severityText(f.severity)) + ": " + placeText(f) + ", " + f.field + ": " +
           f.message + "\n";
}

// One element of the findings array, as nlohmann's dump(2) indents it inside the document.
std::string findingJson(const ValidationFinding& f) {
    OrderedJson item;
    item["severity"] = severityText(f.severity);
    // The sub-grid's place in the file from 1, and its name; null for the whole file.
    item["subGridNumber"] = f.subGridIndex < 0 ? OrderedJson() : OrderedJson(f.subGridIndex + 1);
    item["subGrid"] = f.subGridIndex < 0 ? OrderedJson() : OrderedJson(utf8Text(f.subGrid));
    item["field"] = f.field;
    item["message"] = utf8Text(f.message);
    std::string out = "    ";
    for (char c : item.dump(2)) {
        out += c;
        if (c == '\n')
            out += "    ";
    }
    return out;
}

namespace {
std::string textHead(const ValidationReport& report, const std::string& path) {
    return path + ": " + encodingText(report) + ", " +
           countText(static_cast<int>(report.subGrids.size()), "sub-grid") + ", " +
           countText(static_cast<int>(report.shiftRecords), "shift record") + "\n";
}

std::string textTail(const ValidationReport& report, bool strict) {
    const int errors = report.errors(), warnings = report.warnings();
    if (report.findingCount() == 0)
        return "no findings: the grid is sound\n";
    if (errors == 0)
        return countText(warnings, "warning") +
               (strict ? ": the grid fails the strict check\n" : ": the grid is sound\n");
    return countText(errors, "error") +
           (warnings > 0 ? ", " + countText(warnings, "warning") : std::string()) +
           ": the grid is not sound\n";
}

// The document up to the findings' opening bracket (or the whole of it when there are none).
std::string jsonHead(const ValidationReport& report, const std::string& path, bool strict,
                     bool anyFinding) {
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
    doc["findings"] = OrderedJson::array();
    std::string text = doc.dump(2);
    if (!anyFinding)
        return text + "\n";
    text.resize(text.size() - std::string("]\n}").size());
    return text + "\n";
}
const char* const kJsonTail = "\n  ]\n}\n";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

std::string validationText(const ValidationReport& report, const std::string& path, bool strict) {
    std::string out = textHead(report, path);
    for (const ValidationFinding& f : report.findings)
        out += findingText(f);
    return out + textTail(report, strict);
}

std::string validationJson(const ValidationReport& report, const std::string& path, bool strict) {
    std::string out = jsonHead(report, path, strict, !report.findings.empty());
    if (report.findings.empty())
        return out;
    for (std::size_t i = 0; i < report.findings.size(); ++i)
        out += (i > 0 ? ",\n" : "") + findingJson(report.findings[i]);
    return out + kJsonTail;
}

int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err) {
    // Findings go to a temporary file as the walk makes them, since the counts the report
    // begins with are known only at its end; without one they are held (they are capped).
    std::unique_ptr<std::FILE, FileCloser> spill(std::tmpfile());
    ValidationReport report;
    std::int64_t spilled = 0;
    if (spill)
        report.onFinding = [&](const ValidationFinding& f) {
            const std::string piece =
                command.json ? (spilled > 0 ? ",\n" : "") + findingJson(f) : findingText(f);
            std::fwrite(piece.data(), 1, piece.size(), spill.get());
            ++spilled;
        };
    const int code = validateGrid(command.grid, report);
    if (code != kSuccess) {
        const char* message = resultMessage(code);
        std::fprintf(err, "tessel-cli: %s: %s", command.grid.c_str(),
                     message != nullptr ? message : "the grid file could not be read.\n");
        return code;
    }
    if (!spill) {
        const std::string text = command.json ? validationJson(report, command.grid, command.strict)
                                              : validationText(report, command.grid, command.strict);
        std::fputs(text.c_str(), out);
        return report.sound(command.strict) ? kSuccess : kNotSound;
    }
    const std::string head = command.json ? jsonHead(report, command.grid, command.strict, spilled > 0)
                                          : textHead(report, command.grid);
    std::fputs(head.c_str(), out);
    std::rewind(spill.get());
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, spill.get())) > 0)
        std::fwrite(buffer, 1, got, out);
    if (!command.json)
        std::fputs(textTail(report, command.strict).c_str(), out);
    else if (spilled > 0)
        std::fputs(kJsonTail, out);
    return report.sound(command.strict) ? kSuccess : kNotSound;
}
