// Template 102, the main dialog: every control in tab order with its place in dialog units,
// and the string table (tooltips and status pane texts). Every view of the dialog builds its
// controls from this one table, so ids, texts, places and tab order live nowhere else. No
// toolkit here.
#pragma once

#include "ExtractRequest.h"

#include <array>
#include <span>
#include <string>

inline constexpr int kDialogTemplateId = 102;
inline constexpr int kIconResourceId = 128;
inline constexpr const char* kIconResource = ":/icons/128.svg"; // resource 128 in Tessel.qrc
inline constexpr const char* kDialogCaption = "NTv2 Tessel";
inline constexpr int kDialogWidthDu = 221;
inline constexpr int kDialogHeightDu = 276;

// Control ids of template 102.
enum ControlId : int {
    kIdNone = -1, // labels that nobody addresses
    kIdExit = 1,  // "E&xit", IDOK
    kIdBrowse = 1000,
    kIdSaveAs = 1001,
    kIdExtract = 1003,
    kIdGridLimitsGroup = 1005,
    kIdParentGridGroup = 1006,
    kIdNewGridGroup = 1007,
    kIdNewLimitsGroup = 1008,
    kIdFileTypeLabel = 1009,
    kIdVersionLabel = 1010,
    kIdSubGridCountLabel = 1011,
    kIdSubGridNameLabel = 1012,
    kIdNorthLatLabel = 1013,
    kIdEastLongLabel = 1014,
    kIdSouthLatLabel = 1015,
    kIdWestLongLabel = 1016,
    kIdParentFile = 1017,
    kIdFileType = 1018,
    kIdVersion = 1019,
    kIdSubGridCount = 1020,
    kIdNewFile = 1021,
    kIdNewFileLabel = 1022,
    kIdNorthLat = 1023,
    kIdSouthLat = 1024,
    kIdEastLong = 1025,
    kIdWestLong = 1026,
    kIdNewNorth = 1027,
    kIdNewSouth = 1028,
    kIdSubGrid = 1029,
    kIdAdoptLimits = 1030,
    kIdNewEast = 1031,
    kIdNewWest = 1032,
    kIdAdoptLimitsLabel = 1033,
    kIdNewNorthLabel = 1034,
    kIdNewEastLabel = 1035,
    kIdNewSouthLabel = 1036,
    kIdNewWestLabel = 1037,
    kIdLatInc = 1038,
    kIdLongInc = 1039,
    kIdLatIncLabel = 1040,
    kIdLongIncLabel = 1041,
    kIdLocationLatLabel = 1042,
    kIdLocationLat = 1043,
    kIdLocationLongLabel = 1044,
    kIdLocationLong = 1045,
    kIdRadiusLabel = 1046,
    kIdRadius = 1047,
    kIdLocationRadio = 1048,
    kIdNsewRadio = 1049,
    kIdHelp = 57667, // ID_HELP_FINDER
};

// String ids of the status bar's two panes (they share numbers with two labels).
inline constexpr int kStringStatusPane0 = 1040;
inline constexpr int kStringStatusPane1 = 1041;

enum class ControlKind { GroupBox, Label, Edit, Button, DefaultButton, Radio, Combo };

enum ControlStyle : unsigned {
    kStyleNone = 0,
    kStyleReadOnly = 1u << 0,
    kStyleRightAlign = 1u << 1,
    kStyleTabStop = 1u << 2,
    kStyleGroup = 1u << 3,      // starts a group (the radio group starts at 1049)
    kStyleAutoScroll = 1u << 4, // edit scrolls its text horizontally
    kStyleMultiLine = 1u << 5,  // kept from the template; behaves as a one-line edit here
    kStyleVScroll = 1u << 6,    // combo list with a vertical scroll bar
    kStyleBorder = 1u << 7,
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text; // UTF-8; '&' marks the mnemonic
    int x, y, width, height; // dialog units; a combo's height includes its dropped list
    unsigned styles;
};

// The controls of template 102 in template (= tab) order.
std::span<const ControlTemplate> dialogTemplate();
// The row of one control id, or nullptr.
const ControlTemplate* findControlTemplate(int id);

// The displays whose text may be longer than the template made room for (a hemisphere
// letter, a long count): where it does not fit, a view shrinks the font in steps of 10 %,
// six at most, so that no digit or letter is cut off at the edge.
inline constexpr std::array<int, 12> kFittedDisplays = {
    kIdFileType, kIdSubGridCount, kIdNorthLat, kIdSouthLat,    kIdEastLong,     kIdWestLong,
    kIdNewNorth, kIdNewSouth,     kIdNewEast,  kIdNewWest,     kIdLocationLat,  kIdLocationLong};
inline constexpr int kFitSteps = 6;
inline constexpr double kFitFactor = 0.9;
bool isFittedDisplay(int id);

// The string table entry of an id (UTF-8), or empty text.
std::string stringResource(int id);

// The 25 controls that carry a tooltip, in the order they are registered.
inline constexpr std::array<int, 25> kToolTipControls = {
    kIdParentFile, kIdFileType,    kIdVersion,      kIdSubGridCount,  kIdNewFile,
    kIdNorthLat,   kIdSouthLat,    kIdEastLong,     kIdWestLong,      kIdNewNorth,
    kIdNewSouth,   kIdNewEast,     kIdNewWest,      kIdSubGrid,       kIdAdoptLimits,
    kIdLatInc,     kIdLongInc,     kIdBrowse,       kIdSaveAs,        kIdExtract,
    kIdNsewRadio,  kIdLocationRadio, kIdLocationLat, kIdLocationLong, kIdRadius,
};

// What both views add to the template, outside its table (so that the template's ids, places
// and tab order stay as they are), in dialog units: the location mode's square of limits
// (where the limits set's longitudes are), the preview's button (right of "No. Sub-Grids:"),
// the open grid's GS_TYPE (right of "File type:") and the new grid's VERSION (right of the new
// name's label).
struct ExtraPlace {
    int x, y, width, height;
};
inline constexpr ExtraPlace kLocationSquarePlace{159, 200, 52, 45};
inline constexpr ExtraPlace kPreviewButtonPlace{178, 45, 33, 14};
inline constexpr ExtraPlace kGridUnitPlace{44, 37, 48, 8};
inline constexpr ExtraPlace kNewVersionPlace{80, 148, 79, 8};

// The edit a refused field of an extraction request points at, or kIdNone for one the
// dialog has no edit of.
int editOfField(RequestField field);
