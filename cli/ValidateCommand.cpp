/*
 * Checks a grid and reports the findings as text or JSON, either from a finished report or as a
 * command with an exit status. validateGrid fills the report; in runValidate its findings go
 * through onFinding to a temporary file, or stay in the report when there is no such file.
 * writeText and writeJson see only a FindingSource and a TextSink, so held and spilled findings
 * take the same path. Findings are replayed only after the walk, because the output opens with
 * counts from the finished report.
 */
#include "ValidateCommand.h"

#include "HeaderText.h"
#include "Output.h"
#include "ResultCodes.h"

#include <cstdint>
#include <cstdio>
#include <functional>

namespace {
const char* severityText(FindingSeverity severity) {
    return severity == FindingSeverity::Error ? "error" : "warning";
}

// "sub-grid MID01 (#2)", or "the file" for a finding about the whole file.
std::string placeText(const ValidationFinding& f) {
    // The index counts from 0 and is shown from 1, so index 0 reads as #1; a negative one marks
    // the whole file.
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

// With strict each finding fails the check, whatever its severity.
bool failsCheck(const ValidationFinding& f, bool strict) {
    return f.severity == FindingSeverity::Error || strict;
}
} // namespace

namespace {
using FindingVisit = std::function<void(const ValidationFinding&)>;
// Hands every finding of a report to a visitor, in the order they were made.
using FindingSource = std::function<void(const FindingVisit&)>;

void writeText(const ValidationReport& report, const std::string& path, bool strict, bool quiet,
               const FindingSource& findings, const TextSink& write) {
    if (!quiet)
        write(path + ": " + encodingText(report) + ", " +
              countText(static_cast<int>(report.subGrids.size()), "sub-grid") + ", " +
              countText(static_cast<int>(report.shiftRecords), "shift record") + "\n");
    findings([&](const ValidationFinding& f) {
        if (!quiet || failsCheck(f, strict))
            write(std::string(severityText(f.severity)) + ": " + placeText(f) + ", " +
                  headerText(f.field) + ": " + headerText(f.message) + "\n");
    });
    const int errors = report.errors(), warnings = report.warnings();
    // Quiet and sound ends here, so without strict a grid with warnings alone prints nothing at
    // all.
    if (quiet && report.sound(strict))
        return;
    if (report.findingCount() == 0)
        write("no findings: the grid is sound\n");
    else if (errors == 0)
        write(countText(warnings, "warning") +
              (strict ? ": the grid fails the strict check\n" : ": the grid is sound\n"));
    else
        write(countText(errors, "error") +
              (warnings > 0 ? ", " + countText(warnings, "warning") : std::string()) +
              ": the grid is not sound\n");
}

void writeJson(const ValidationReport& report, const std::string& path, bool strict,
               const FindingSource& findings, const TextSink& write) {
    JsonWriter doc(write);
    doc.member("file", jsonText(path));
    // An empty encoding means the file was not recognised as a grid, so encoding and byteOrder
    // become null.
    const bool read = !report.encoding.empty();
    // The JSON names are derived from words in report.encoding, so a change to that text changes
    // what is recognised here.
    const bool ascii = report.encoding.starts_with("ASCII");
    const bool tiff = report.encoding.find("TIFF") != std::string::npos ||
                      report.encoding.find("tiff") != std::string::npos;
    doc.member("encoding", !read ? Json(nullptr)
                           : Json(jsonEncodingName(ascii  ? JsonEncoding::Ascii
                                                   : tiff ? JsonEncoding::GeoTiff
                                                          : JsonEncoding::Binary)));
    doc.member("obsoleteLayout", report.encoding.find("obsolete") != std::string::npos);
    // ASCII text has no byte order, so it gets null as well.
    doc.member("byteOrder", !read || ascii ? Json(nullptr)
                            : report.bigEndian ? Json("big-endian")
                                               : Json("little-endian"));
    doc.member("strict", strict);
    doc.member("shiftRecords", report.shiftRecords);
    doc.beginArray("subGrids");
    const double unit = secondsPerAngleUnit(report.overview.GS_TYPE);
    for (const SubGridInfo& g : report.subGrids)
        doc.subGridElement(g, unit);
    doc.endArray();
    doc.beginArray("findings");
    // Laid out by hand, as element() would lay out the object: a hostile grid has hundreds
    // of thousands of findings.
    std::string item;
    findings([&](const ValidationFinding& f) {
        // Starts the object anew in the same string, whose storage is thus reused over many
        // findings.
        item = "{\n      \"severity\": \"";
        item += severityText(f.severity);
        // The sub-grid's place in the file from 1, and its name; null for the whole file.
        item += "\",\n      \"subGridNumber\": ";
        if (f.subGridIndex < 0) {
            item += "null,\n      \"subGrid\": null";
        } else {
            item += std::to_string(f.subGridIndex + 1);
            item += ",\n      \"subGrid\": ";
            appendJsonString(item, headerText(f.subGrid));
        }
        item += ",\n      \"field\": ";
        appendJsonString(item, headerText(f.field));
        item += ",\n      \"message\": ";
        appendJsonString(item, headerText(f.message));
        item += "\n    }";
        doc.laidOutElement(item);
    });
    doc.endArray();
    doc.member("errors", report.errors());
    doc.member("warnings", report.warnings());
    doc.member("sound", report.sound(strict));
    doc.finish();
}

// Keeps a reference to the report, so the report must outlive the returned source.
FindingSource heldFindings(const ValidationReport& report) {
    return [&report](const FindingVisit& visit) {
        for (const ValidationFinding& f : report.findings)
            visit(f);
    };
}

// Findings kept in a temporary file while the walk makes them: the report's first lines
// (and the JSON's sub-grids) need counts known only at its end, and a hostile file may make
// millions of them.
class CFindingSpill {
public:
    CFindingSpill() : m_file(std::tmpfile()) {}
    ~CFindingSpill() {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    // A copy would close the same file twice.
    CFindingSpill(const CFindingSpill&) = delete;
    CFindingSpill& operator=(const CFindingSpill&) = delete;

    // runValidate asks this twice: before the walk to learn whether a file exists, after it to
    // learn whether the writes succeeded.
    bool usable() const { return m_file != nullptr && m_good; }
    void add(const ValidationFinding& f) {
        // A record is the severity (1 for an error) and the index, then three texts, each as a
        // 4-byte length and its bytes: "GS_TYPE" is stored as 7 and seven characters. With lengths
        // a text may hold any byte. The reading in each() must keep the same order.
        const std::int32_t head[2] = {f.severity == FindingSeverity::Error ? 1 : 0, f.subGridIndex};
        // Once a write fails, m_good stays false and later writes are skipped, since a record with
        // a gap would shift all that follows it.
        m_good = m_good && std::fwrite(head, sizeof head, 1, m_file) == 1;
        for (const std::string* text : {&f.subGrid, &f.field, &f.message}) {
            const auto size = static_cast<std::uint32_t>(text->size());
            m_good = m_good && std::fwrite(&size, sizeof size, 1, m_file) == 1 &&
                     std::fwrite(text->data(), 1, size, m_file) == size;
        }
    }
    void each(const FindingVisit& visit) {
        // The switch from writing to reading on one stream needs a repositioning, which rewind
        // gives; it also allows a second pass.
        std::rewind(m_file);
        // One finding is refilled for each visit, so a visitor must not keep a reference to it.
        ValidationFinding f;
        std::int32_t head[2];
        while (std::fread(head, sizeof head, 1, m_file) == 1) {
            f.severity = head[0] == 1 ? FindingSeverity::Error : FindingSeverity::Warning;
            f.subGridIndex = head[1];
            for (std::string* text : {&f.subGrid, &f.field, &f.message}) {
                std::uint32_t size = 0;
                if (std::fread(&size, sizeof size, 1, m_file) != 1)
                    return;
                text->resize(size);
                if (size > 0 && std::fread(text->data(), 1, size, m_file) != size)
                    return;
            }
            visit(f);
        }
    }

private:
    std::FILE* m_file;
    bool m_good = true;
};
} // namespace

std::string validationText(const ValidationReport& report, const std::string& path, bool strict,
                           bool quiet) {
    std::string out;
    writeText(report, path, strict, quiet, heldFindings(report),
              [&out](const std::string& piece) { out += piece; });
    return out;
}

std::string validationJson(const ValidationReport& report, const std::string& path, bool strict) {
    std::string out;
    writeJson(report, path, strict, heldFindings(report),
              [&out](const std::string& piece) { out += piece; });
    return out;
}

int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err) {
    CFindingSpill spill;
    ValidationReport report;
    // Without a temporary file the findings are held; their caps keep them few.
    if (spill.usable())
        report.onFinding = [&spill](const ValidationFinding& f) { spill.add(f); };
    const bool copied = !command.gridSha256.empty(); // a stream's copy has no name to weigh
    const int code = validateGrid(command.gridPath.empty() ? command.grid : command.gridPath, report,
                                  copied);
    // Any failure code becomes kNotRead; the code itself only chooses the message.
    if (code != kSuccess) {
        reportFailure(err, command.grid, gridReadFailure(command.grid, code));
        return kNotRead;
    }
    // Without onFinding the findings are in the report and a missing file does not matter; with
    // it, a failed write means the spill is incomplete, so nothing is printed to out.
    if (!spill.usable() && report.onFinding) {
        reportProblem(err, "the findings could not be held in a temporary file");
        return kNotRead;
    }
    // onFinding being set tells where the findings went, so the same test picks the source.
    const FindingSource findings =
        report.onFinding ? FindingSource([&spill](const FindingVisit& visit) { spill.each(visit); })
                         : heldFindings(report);
    const TextSink print = [out](const std::string& piece) { std::fputs(piece.c_str(), out); };
    if (command.json)
        writeJson(report, command.grid, command.strict, findings, print);
    else
        writeText(report, command.grid, command.strict, command.quiet, findings, print);
    // The same sound(strict) gives the JSON's sound member and silences the quiet text, so status
    // and output agree.
    return report.sound(command.strict) ? kSuccess : kNotSound;
}
