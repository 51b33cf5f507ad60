#include "DryRun.h"

#include "InfoOutput.h"
#include "JsonSchema.h"
#include "PlanText.h"
#include "SignedDegrees.h"
#include "SvgCanvas.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

using Json = nlohmann::ordered_json;

// JSON has no NaN or infinity.
Json number(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json limitsObject(const PlanLimits& l) {
    Json degrees;
    degrees["N_LAT"] = number(signedLatitudeDegrees(l.north));
    degrees["S_LAT"] = number(signedLatitudeDegrees(l.south));
    degrees["E_LONG"] = number(signedLongitudeDegrees(l.east));
    degrees["W_LONG"] = number(signedLongitudeDegrees(l.west));
    return degrees;
}

} // namespace

std::string dryRunText(const ExtractPlan& plan, bool southEast) {
    std::string text;
    for (const std::string& line : planLines(plan, southEast))
        text += line + "\n";
    return text;
}

std::string dryRunJson(const ExtractPlan& plan, const DryRunOutput& names) {
    Json doc;
    doc["schemaVersion"] = kJsonSchemaVersion;
    doc["grid"] = names.grid;
    doc["newGrid"] = names.newFile;
    doc["encoding"] = plan.asciiOut ? "ascii" : "binary";
    // Decimal degrees, north and east positive.
    doc["typedLimits"] = limitsObject(plan.typed);
    if (plan.result != 0) {
        doc["nothingToExtract"] = plan.reason;
        doc["fileBytes"] = nullptr;
        doc["snappedLimits"] = nullptr;
        doc["subGrids"] = Json::array();
    } else {
        doc["nothingToExtract"] = nullptr;
        doc["fileBytes"] = plan.fileBytes;
        doc["snappedLimits"] = limitsObject(plan.snapped);
        Json subGrids = Json::array();
        for (const PlanEntry& e : plan.entries) {
            const SubGridInfo& g = e.subGrid;
            Json sub;
            sub["SUB_NAME"] = e.name();
            sub["PARENT"] = e.parent();
            // As info --json gives the written file's: with hemisphere letters.
            sub["N_LAT"] = positionDisplayText(g.N_LAT, AngleAxis::Latitude);
            sub["S_LAT"] = positionDisplayText(g.S_LAT, AngleAxis::Latitude);
            sub["E_LONG"] = positionDisplayText(g.E_LONG, AngleAxis::Longitude);
            sub["W_LONG"] = positionDisplayText(g.W_LONG, AngleAxis::Longitude);
            sub["rows"] = e.rows;
            sub["columns"] = e.columns;
            sub["GS_COUNT"] = g.GS_COUNT;
            sub["fate"] = e.fate == SubGridFate::Promoted ? "promoted"
                          : e.clipped                     ? "clipped"
                                                          : "kept";
            sub["clipped"] = e.clipped;
            Json& degrees = sub["degrees"];
            degrees["N_LAT"] = number(signedLatitudeDegrees(g.N_LAT));
            degrees["S_LAT"] = number(signedLatitudeDegrees(g.S_LAT));
            degrees["E_LONG"] = number(signedLongitudeDegrees(g.E_LONG));
            degrees["W_LONG"] = number(signedLongitudeDegrees(g.W_LONG));
            subGrids.push_back(std::move(sub));
        }
        doc["subGrids"] = std::move(subGrids);
    }
    // Header texts need not be UTF-8: a byte that is not becomes U+FFFD, never a failure.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string pictureFailureText(const std::string& path, int code, int systemError) {
    const char* what = code == kOutputNotOpened ? "could not be opened for writing"
                                                : "could not be written completely";
    std::string text = "tessel-cli: the picture " + path + " " + what;
    if (systemError != 0)
        text += std::string(": ") + std::strerror(systemError);
    return text + "\n";
}

int writeScenePicture(const DrawingScene& scene, const std::string& path) {
    SvgCanvas svg;
    drawGridPicture(svg, scene, kSvgWidth, kSvgHeight);
    return writeSvgFile(path, svg.document());
}
