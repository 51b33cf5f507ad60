#include "ValidateCommand.h"

#include "HeaderText.h"
#include "Output.h"
#include "ResultCodes.h"

namespace {
const char* severityText(FindingSeverity severity) {
    return severity == FindingSeverity::Error ? "error" : "warning";
}

// "sub-grid MID01 (#2)", or "the file" for a finding about the whole file.
std::string placeText(const ValidationFinding& f) {
    if (f.subGridIndex < 0)
        return "the file";
    return "sub-grid " + (f.subGrid.empty() ? std::string("(no name)") : headerText(f.subGrid)) +
           " (#" + std::to_string(f.subGridIndex + 1) + ")";
}

std::string countText(int n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

std::string encodingText(const ValidationReport& report) {
    if (report.encoding.empty())
        return "not an NTv2 grid";
    return report.encoding + (report.bigEndian ? ", big-endian" : "");
}

bool failsCheck(const ValidationFinding& f, bool strict) {
    return f.severity == FindingSeverity::Error || strict;
}
} // namespace

std::string validationText(const ValidationReport& report, const std::string& path, bool strict,
                           bool quiet) {
    std::string out;
    if (!quiet)
        out = path + ": " + encodingText(report) + ", " +
              countText(static_cast<int>(report.subGrids.size()), "sub-grid") + ", " +
              countText(static_cast<int>(report.shiftRecords), "shift record") + "\n";
    for (const ValidationFinding& f : report.findings)
        if (!quiet || failsCheck(f, strict))
            out += std::string(severityText(f.severity)) + ": " + placeText(f) + ", " +
                   headerText(f.field) + ": " + headerText(f.message) + "\n";
    const int errors = report.errors(), warnings = report.warnings();
    if (quiet && report.sound(strict))
        return out;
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
    std::string out;
    JsonWriter doc([&out](const std::string& piece) { out += piece; });
    doc.member("file", jsonText(path));
    const bool read = !report.encoding.empty();
    const bool ascii = report.encoding.starts_with("ASCII");
    doc.member("encoding", read ? Json(jsonEncodingName(ascii)) : Json(nullptr));
    doc.member("obsoleteLayout", report.encoding.find("obsolete") != std::string::npos);
    doc.member("byteOrder", !read || ascii ? Json(nullptr)
                            : report.bigEndian ? Json("big-endian")
                                               : Json("little-endian"));
    doc.member("strict", strict);
    doc.member("shiftRecords", report.shiftRecords);
    doc.beginArray("subGrids");
    const double unit = secondsPerAngleUnit(report.overview.GS_TYPE);
    for (const SubGridInfo& g : report.subGrids)
        doc.element(subGridJson(g, unit));
    doc.endArray();
    doc.beginArray("findings");
    for (const ValidationFinding& f : report.findings) {
        Json item;
        item["severity"] = severityText(f.severity);
        // The sub-grid's place in the file from 1, and its name; null for the whole file.
        item["subGridNumber"] = f.subGridIndex < 0 ? Json() : Json(f.subGridIndex + 1);
        item["subGrid"] = f.subGridIndex < 0 ? Json() : jsonText(f.subGrid);
        item["field"] = jsonText(f.field);
        item["message"] = jsonText(f.message);
        doc.element(item);
    }
    doc.endArray();
    doc.member("errors", report.errors());
    doc.member("warnings", report.warnings());
    doc.member("sound", report.sound(strict));
    doc.finish();
    return out;
}

int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err) {
    ValidationReport report;
    const int code = validateGrid(command.grid, report);
    if (code != kSuccess) {
        reportFailure(err, command.grid, gridReadFailure(command.grid, code));
        return kNotRead;
    }
    const std::string text =
        command.json ? validationJson(report, command.grid, command.strict)
                     : validationText(report, command.grid, command.strict, command.quiet);
    std::fputs(text.c_str(), out);
    return report.sound(command.strict) ? kSuccess : kNotSound;
}
