// The dialog model's side of the map: what a drawn rectangle, a clicked location and a dragged
// radius put into the New Grid Limits group.
#include "DialogModel.h"

#include "AngleText.h"
#include "Geodesy.h"

#include <cmath>
#include <cstdio>

namespace {

// A header angle as the edits store it for the open grid: on a grid wholly south and east as
// adoption stores it (latitudes with their sign, longitudes bare), elsewhere with its letter.
std::string storedText(double seconds, AngleAxis axis, bool southEast) {
    if (!southEast)
        return packedHemisphereText(seconds, axis);
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedText(axis == AngleAxis::Longitude ? std::fabs(packed) : packed);
}

} // namespace

void CDialogModel::LimitsDrawn(const PlanLimits& seconds) {
    if (m_pParentGrid == nullptr)
        return;
    m_dNorthLimit = seconds.north / kSecondsPerDegree;
    m_dSouthLimit = seconds.south / kSecondsPerDegree;
    m_dEastLimit = seconds.east / kSecondsPerDegree;
    m_dWestLimit = seconds.west / kSecondsPerDegree;
    m_strNorthLimit = storedText(seconds.north, AngleAxis::Latitude, m_bSouthEastGrid);
    m_strSouthLimit = storedText(seconds.south, AngleAxis::Latitude, m_bSouthEastGrid);
    m_strEastLimit = storedText(seconds.east, AngleAxis::Longitude, m_bSouthEastGrid);
    m_strWestLimit = storedText(seconds.west, AngleAxis::Longitude, m_bSouthEastGrid);
    // The limits are no sub-grid's now.
    m_nAdoptSelected = -1;
    for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest}) {
        const std::string& stored = *StoredAngleText(id);
        // An edit with the focus keeps its packed face, which it stores on the way out.
        SetText(id, m_packedFaceEdits.count(id) != 0 ? stored : AngleDisplay(id, stored));
    }
    Changed();
}

void CDialogModel::LocationDrawn(double latitudeSeconds, double longitudeSeconds) {
    if (m_pParentGrid == nullptr)
        return;
    m_strLocationLat = storedText(latitudeSeconds, AngleAxis::Latitude, m_bSouthEastGrid);
    m_strLocationLong = storedText(longitudeSeconds, AngleAxis::Longitude, m_bSouthEastGrid);
    for (int id : {kIdLocationLat, kIdLocationLong}) {
        const std::string& stored = *StoredAngleText(id);
        SetText(id, m_packedFaceEdits.count(id) != 0 ? stored : AngleDisplay(id, stored));
    }
    ShowLocationSquare();
    Changed();
}

void CDialogModel::RadiusDrawn(double metres) {
    if (m_pParentGrid == nullptr || !std::isfinite(metres) || metres < 1.0)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", metres);
    SetText(kIdRadius, text);
    ShowLocationSquare();
    Changed();
}
