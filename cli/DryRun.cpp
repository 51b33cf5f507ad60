/*
 * Prints an extraction plan that was worked out elsewhere, as text lines or as one JSON document,
 * and changes nothing in it. Both forms push their output through the caller's TextSink as they
 * go. The JSON order is fixed by the order of the calls on the writer: names and header texts,
 * limits, sub-grids, then dropped children. A plan with a nonzero result keeps the same leading
 * members but has nulls for size and snapped limits.
 */
#include "DryRun.h"

#include "HeaderText.h"
#include "Output.h"
#include "PlanText.h"
#include "SignedDegrees.h"

namespace {
// Decimal degrees, north and east positive.
Json limitsObject(const PlanLimits& l) {
    Json degrees;
    degrees["N_LAT"] = jsonNumber(signedLatitudeDegrees(l.north));
    degrees["S_LAT"] = jsonNumber(signedLatitudeDegrees(l.south));
    degrees["E_LONG"] = jsonNumber(signedLongitudeDegrees(l.east));
    degrees["W_LONG"] = jsonNumber(signedLongitudeDegrees(l.west));
    return degrees;
}
} // namespace

// The line breaks are added here, so the lines from eachPlanLine must come without them.
void writeDryRunText(const ExtractPlan& plan, bool southEast, const TextSink& write) {
    eachPlanLine(plan, southEast, [&write](const std::string& line) { write(line + "\n"); });
}

void writeDryRunJson(const ExtractPlan& plan, const DryRunOutput& names, const TextSink& write) {
    JsonWriter doc(write);
    doc.member("file", jsonText(names.grid));
    doc.member("newFile", jsonText(names.newFile));
    const JsonEncoding encoding = encodingOfName(names.newFile);
    // An ASCII plan overrides what the new file's name suggests; otherwise the encoding follows
    // the name.
    doc.member("encoding", jsonEncodingName(plan.asciiOut ? JsonEncoding::Ascii : encoding));
    // The release texts the new header would carry (stamped, given or kept), as info shows them.
    Json trimmed = Json::object();
    // Each text goes out twice: as the header field itself at the top level, and without its
    // padding under "trimmed", which is collected here and written after the loop.
    for (const auto& [name, field] : {std::pair{"VERSION", plan.header.VERSION},
                                      std::pair{"SYSTEM_F", plan.header.SYSTEM_F},
                                      std::pair{"SYSTEM_T", plan.header.SYSTEM_T}}) {
        doc.member(name, jsonField(field));
        trimmed[name] = trimmedHeaderFieldText(field);
    }
    doc.member("trimmed", trimmed);
    doc.member("typedLimits", limitsObject(plan.typed));
    // Decides between the reason and the figures: with a nonzero result, nothingToExtract holds
    // the reason and the figures are null; otherwise it is the other way round.
    const bool nothing = plan.result != 0;
    doc.member("nothingToExtract", nothing ? jsonText(plan.reason) : Json(nullptr));
    doc.member("fileBytes", nothing ? Json(nullptr) : Json(plan.fileBytes));
    doc.member("snappedLimits", nothing ? Json(nullptr) : limitsObject(plan.snapped));
    doc.beginArray("subGrids");
    // Taken from the header's GS_TYPE once, as the sub-grids' angles are all in that unit.
    const double unit = secondsPerAngleUnit(plan.header.GS_TYPE);
    for (const PlanEntry& e : plan.entries) {
        // Leaves subGrids present but empty when nothing would be written.
        if (nothing)
            break;
        Json more;
        // Promoted wins over clipped, so a sub-grid that is both reads "promoted"; the separate
        // clipped member still tells that it was cut.
        more["fate"] = e.fate == SubGridFate::Promoted ? "promoted" : e.clipped ? "clipped" : "kept";
        more["clipped"] = e.clipped;
        doc.subGridElement(e.subGrid, unit, &more, e.rows, e.columns);
    }
    doc.endArray();
    // Only when a child was dropped to stay inside its parent: every other plan reads as before.
    if (!nothing && !plan.droppedChildren.empty()) {
        doc.beginArray("droppedChildren");
        for (const DroppedChild& d : plan.droppedChildren) {
            Json item;
            item["SUB_NAME"] = jsonText(d.name);
            item["PARENT"] = jsonText(d.parentName);
            item["reason"] = jsonText(d.text);
            doc.element(item);
        }
        doc.endArray();
    }
    doc.finish();
}
