/*
 * Holds the dialog's controls and texts as constant data and answers lookups on them by id. One
 * array of rows feeds both the whole-table view and the search for a single control, and a
 * separate map from id to text serves the string lookups. dialogResourceScript() walks both to
 * write the Win32 script, so an edit to a row or a text reaches the native dialog too. Nothing
 * changes once built, so the functions can be called in any order.
 */
#include "DialogTemplate.h"

#include <map>

namespace {
using K = ControlKind;
// Without kStyleTabStop, styleFlags() adds NOT WS_TABSTOP, because EDITTEXT is a tab stop by
// default: such a row ends in "ES_READONLY | ES_AUTOHSCROLL | NOT WS_TABSTOP". kStyleBorder writes
// nothing there, as EDITTEXT has a border of its own.
constexpr unsigned RO = kStyleReadOnly | kStyleBorder | kStyleAutoScroll; // value display
constexpr unsigned TAB = kStyleTabStop;
constexpr unsigned GRP = kStyleGroup;
constexpr unsigned TYPED = kStyleBorder | kStyleTabStop | kStyleAutoScroll; // typed edit
// Comes out in the script as "CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP".
constexpr unsigned LIST = kStyleTabStop | kStyleVScroll;                    // drop-down list

// Columns follow ControlTemplate: id, kind, text, x, y, width, height, styles. Moving a row
// changes the tab order and can break the radio group, which runs from the GRP on kIdNsewRadio to
// the GRP on the label after kIdLocationRadio. The limits rows and the location rows share places
// (kIdNewNorth and kIdLocationLat are both at 109, 209), so showing both sets at once would draw
// one over the other. The bottom buttons end at 259 + 14 = 273 of kDialogHeightDu's 276 units.
constexpr ControlTemplate kTemplate[] = {
    {kIdParentGridGroup, K::GroupBox, "Parent Grid", 4, 2, 213, 132, GRP},
    {kIdNone, K::Label, "File name:", 10, 11, 34, 8, GRP},
    {kIdParentFile, K::Edit, "", 10, 20, 149, 12, RO},
    {kIdBrowse, K::Button, "&Browse", 162, 19, 49, 14, TAB},
    {kIdFileTypeLabel, K::Label, "File type:", 10, 37, 32, 8, GRP},
    {kIdFileType, K::Edit, "", 10, 46, 69, 12, RO},
    {kIdVersionLabel, K::Label, "Version:", 94, 37, 27, 8, GRP},
    {kIdVersion, K::Edit, "", 94, 46, 46, 12, RO},
    {kIdSubGridCountLabel, K::Label, "No. Sub-Grids:", 154, 37, 47, 8, GRP},
    {kIdSubGridCount, K::Edit, "", 154, 46, 22, 12, RO | kStyleRightAlign},
    {kIdGridLimitsGroup, K::GroupBox, "Grid Limits", 10, 63, 201, 67, GRP},
    {kIdSubGridNameLabel, K::Label, "Sub-Grid Name:", 24, 72, 54, 8, GRP},
    {kIdSubGrid, K::Combo, "", 24, 81, 62, 53, LIST},
    {kIdNorthLatLabel, K::Label, "N Latitude:", 109, 72, 43, 8, GRP},
    {kIdNorthLat, K::Edit, "", 109, 81, 46, 12, RO},
    {kIdSouthLatLabel, K::Label, "S Latitude:", 109, 101, 43, 8, GRP},
    {kIdSouthLat, K::Edit, "", 109, 110, 46, 12, RO},
    {kIdWestLongLabel, K::Label, "W Longitude:", 160, 72, 43, 8, GRP},
    {kIdWestLong, K::Edit, "", 159, 81, 46, 12, RO},
    {kIdEastLongLabel, K::Label, "E Longitude:", 159, 101, 43, 8, GRP},
    {kIdEastLong, K::Edit, "", 159, 110, 46, 12, RO},
    {kIdNewGridGroup, K::GroupBox, "New Grid", 4, 139, 213, 117, GRP},
    {kIdNewFileLabel, K::Label, "File name:", 10, 148, 34, 8, GRP},
    {kIdNewFile, K::Edit, "", 10, 157, 149, 12, TYPED},
    {kIdSaveAs, K::Button, "&Save As", 162, 156, 49, 14, TAB},
    {kIdNewLimitsGroup, K::GroupBox, "New Grid Limits", 10, 173, 201, 78, GRP},
    // Both radios are tab stops with a mnemonic: the mode is chosen from the keyboard too.
    {kIdNsewRadio, K::Radio, "N, S, E, W  &Limits", 24, 187, 71, 9, GRP | TAB},
    {kIdLocationRadio, K::Radio, "L&ocation and Radius", 109, 187, 86, 9, TAB},
    {kIdAdoptLimitsLabel, K::Label, "Adopt Limits from:", 24, 200, 60, 8, GRP},
    {kIdAdoptLimits, K::Combo, "", 24, 209, 62, 51, LIST},
    {kIdNewNorthLabel, K::Label, "N Latitude:", 109, 200, 43, 8, GRP},
    {kIdNewNorth, K::Edit, "", 109, 209, 46, 12, TYPED},
    {kIdNewSouthLabel, K::Label, "S Latitude:", 109, 224, 43, 8, GRP},
    {kIdNewSouth, K::Edit, "", 109, 233, 46, 12, TYPED},
    {kIdNewWestLabel, K::Label, "W Longitude:", 160, 200, 43, 8, GRP},
    {kIdNewWest, K::Edit, "", 159, 209, 46, 12, TYPED},
    {kIdNewEastLabel, K::Label, "E Longitude:", 159, 224, 43, 8, GRP},
    {kIdNewEast, K::Edit, "", 159, 233, 46, 12, TYPED},
    {kIdRadiusLabel, K::Label, "Radius (m):", 24, 200, 43, 8, GRP},
    {kIdRadius, K::Edit, "", 24, 209, 43, 12, TYPED},
    {kIdLocationLatLabel, K::Label, "Latitude:", 109, 200, 43, 8, GRP},
    {kIdLocationLat, K::Edit, "", 109, 209, 46, 12, TYPED | kStyleMultiLine},
    {kIdLocationLongLabel, K::Label, "Longitude:", 109, 224, 43, 8, GRP},
    {kIdLocationLong, K::Edit, "", 109, 233, 46, 12, TYPED | kStyleMultiLine},
    {kIdExtract, K::DefaultButton, "&Extract", 4, 259, 50, 14, TAB},
    {kIdExit, K::Button, "E&xit", 85, 259, 50, 14, TAB},
    {kIdHelp, K::Button, "&Help", 167, 259, 50, 14, TAB},
    {kIdLatInc, K::Edit, "", 16, 110, 38, 12, RO},
    {kIdLongInc, K::Edit, "", 59, 110, 38, 12, RO},
    {kIdLatIncLabel, K::Label, "Lat Int:", 16, 101, 37, 8, GRP},
    {kIdLongIncLabel, K::Label, "Long Int:", 59, 101, 44, 8, GRP},
};

// Tooltips are keyed by their control's id, and each id in kToolTipControls has an entry. 1040 and
// 1041 are pane texts although two labels carry the same numbers, so looking up those labels
// yields blanks and not a tooltip.
const std::map<int, const char*>& stringTable() {
    // Built once, on the first call. A repeated id would raise no error: the map keeps one of the
    // entries and drops the other.
    static const std::map<int, const char*> table = {
        {1000, "Opens an existing distortion grid"},
        {1001, "Save the new distortion grid file as..."},
        {1003, "Click here to extract the specified grid shift data"},
        {1017, "Distortion grid filename"},
        {1018, "Distortion grid filetype"},
        {1019, "Release name / date (VERSION)"},
        {1020, "Number of sub grids (NUM_FILE)"},
        {1021, "New distortion grid filename"},
        {1023, "Northern latitude limit (N_LAT)"},
        {1024, "Southern latitude limit (S_LAT)"},
        {1025, "Eastern longitude limit (E_LONG)"},
        {1026, "Western longitude limit (W_LONG)"},
        {1027, "New northern latitude limit (N_LAT)"},
        {1028, "New southern latitude limit (S_LAT)"},
        {1029, "Sub grid name (SUB_NAME)"},
        {1030, "Sub grid name (SUB_NAME)"},
        {1031, "New eastern longitude limit (E_LONG)"},
        {1032, "New western longitude limit (W_LONG)"},
        {1038, "Latitude interval (LAT_INC)"},
        {1039, "Longitude interval (LONG_INC)"},
        {1040, "                 "}, // 17 blanks: status pane 0
        {1041, "       "},           // 7 blanks: status pane 1
        {1043, "Latitude of known location"},
        {1045, "Longitude of known location"},
        {1047, "Distance from known location to limits of new grid"},
        {1048, "Creates a new grid from a known location and radius distance"},
        {1049, "Creates a new grid from North, South, East and West limits"},
    };
    return table;
}
} // namespace

// The span looks into a static array, so it and pointers to its rows stay valid for the whole run.
std::span<const ControlTemplate> dialogTemplate() {
    return kTemplate;
}

bool isFittedDisplay(int id) {
    for (int fitted : kFittedDisplays)
        if (fitted == id)
            return true;
    return false;
}

const ControlTemplate* findControlTemplate(int id) {
    // The first "File name:" label is stored under kIdNone, so without this test a search for "no
    // control" would find that label.
    if (id == kIdNone)
        return nullptr;
    // The first match wins, so every id other than kIdNone has to be unique in the table.
    for (const ControlTemplate& row : kTemplate)
        if (row.id == id)
            return &row;
    return nullptr;
}

// An unknown id is no error but gives empty text; dialogResourceScript() relies on this to skip
// unused numbers as it tries 0 to 65535. The blank pane texts are not empty, so they are written.
std::string stringResource(int id) {
    auto it = stringTable().find(id);
    return it == stringTable().end() ? std::string() : std::string(it->second);
}

// BeginExtract() uses the result to move the focus after a refusal, and only if that edit is
// visible.
int editOfField(RequestField field) {
    switch (field) {
    case RequestField::NewGrid:
        return kIdNewFile;
    case RequestField::North:
        return kIdNewNorth;
    case RequestField::South:
        return kIdNewSouth;
    case RequestField::East:
        return kIdNewEast;
    case RequestField::West:
        return kIdNewWest;
    case RequestField::Latitude:
        return kIdLocationLat;
    case RequestField::Longitude:
        return kIdLocationLong;
    case RequestField::Radius:
        return kIdRadius;
    // The open grid's name stands in a read-only display, so there is no edit to correct it in.
    case RequestField::Grid:
    case RequestField::None:
        break;
    }
    return kIdNone;
}
