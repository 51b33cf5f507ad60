// The dialog's own texts (captions, box texts, the file chooser's title and filters, the
// settings it reads) and the few small text helpers they need. No toolkit here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The companion product's key of file locations, and the values the dialog reads there: the
// default grid (the product's own) and the obsolete-layout box's web address (ours).
inline constexpr const char* kFileLocationsKey =
    "SOFTWARE\\Trevanic\\Zelt 3.0\\3.0\\Application\\FileLocations";
inline constexpr const char* kDefaultGridValueName = "DistortionGrid";
inline constexpr const char* kObsoleteUrlValueName = "ObsoleteFormatInfoUrl";

// The file chooser of Browse and Save As: its title and its filters.
inline constexpr const char* kGridFileTitle = "Select the NTv2 distortion grid file...";
inline constexpr const char* kGridFileFilter =
    "NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc||";
// Browse offers the Geodetic TIFF grids and one filter for every type besides them, after
// them so that their numbers (and which one is preselected) stay.
inline constexpr const char* kOpenGridFilter =
    "NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc|"
    "Geodetic TIFF Grid File (*.tif)|*.tif;*.tiff|"
    "Grid Files (*.gsb *.asc *.tif)|*.gsb;*.asc;*.tif;*.tiff||";
// Save As offers the Geodetic TIFF grids after the two NTv2 filters (whose numbers stay): a
// new grid may be one.
inline constexpr const char* kSaveGridFilter =
    "NTv2 Binary Grid File (*.gsb)|*.gsb|NTv2 ASCII Grid File (*.asc)|*.asc|"
    "Geodetic TIFF Grid File (*.tif)|*.tif;*.tiff||";
inline constexpr int kBinaryFilter = 1;
inline constexpr int kAsciiFilter = 2;
inline constexpr int kTiffFilter = 3;
inline constexpr int kAnyGridFilter = 4;

// The user's settings the dialog keeps: the folder a grid was last chosen in, and the grid
// files opened last, newest first, one path a line.
inline constexpr const char* kLastFolderSetting = "LastFolder";
inline constexpr const char* kRecentFilesSetting = "RecentFiles";
inline constexpr std::size_t kRecentFilesKept = 8;
// Whether the preview was open when the dialog closed: it opens again at the next start.
inline constexpr const char* kPreviewOpenSetting = "PreviewOpen";

// The controls both views add beside the template's: the Preview button, the recent-files
// menu and the new VERSION display.
inline constexpr const char* kPreviewText = "Pre&view";
inline constexpr const char* kPreviewTip = "Shows where the sub-grids lie and what the new limits extract";
inline constexpr const char* kRecentTip = "Recent grid files (Alt+R)";
inline constexpr const char* kNoRecentText = "No recent grid files";
inline constexpr const char* kNewVersionTip = "The VERSION the new grid file gets (its release)";

inline constexpr const char* kGridFileErrorCaption = "Grid File Error";
inline constexpr const char* kSelectNewGridLine = "\nPlease select a new grid file.";
inline constexpr const char* kConflictCaption = "Filename Conflict";
inline constexpr const char* kConflictText =
    "The new grid filename can not be the same as the original grid file.\n"
    "\t     Please specify a new filename.";
inline constexpr const char* kWarningCaption = "WARNING";
inline constexpr const char* kUnknownTypeText =
    "The file extension you have entered is an\nunrecognised Distortion Grid filetype.";
inline constexpr const char* kReplaceCaption = "Replace File";
inline constexpr const char* kHelpCaption = "Help";
inline constexpr const char* kNamingCaption = "File Naming Error";
inline constexpr const char* kLimitCaption = "Grid Limit Error";
inline constexpr const char* kErrorCaption = "Error";
inline constexpr const char* kPropertiesCaption = "Grid Properties";
inline constexpr const char* kObsoleteCaption = "Obsolete File Format";
inline constexpr const char* kOutcomeCaption = "NTv2 Tessel";
// Boxes about this program itself carry its name.
inline constexpr const char* kProgramCaption = "NTv2 Tessel";

// What the replace question names of a file that stands under the new name.
struct FileFacts {
    std::uintmax_t size = 0;
    std::string modified; // local time, "2026-12-21 17:47"
};
// The facts of an existing regular file, or none.
std::optional<FileFacts> fileFacts(const std::string& path);
// "The file ... already exists (size, date).\nDo you want to replace it?"; a write-protected
// file is named so, and the question is whether to replace it all the same.
std::string replaceQuestion(const std::string& path, const FileFacts& facts,
                            bool writeProtected = false);

// The system's reason why a new file cannot be made in the folder of path ("Permission
// denied"), found by making and removing an empty probe file there; empty when one can be.
std::string folderWriteProblem(const std::string& path);

// The File type display of a grid read by the header reader: its encoding as the reader took
// it (the record's szFileType) and a binary or GeoTIFF grid's byte order, in the words
// tessel-cli info uses: "Binary, little-endian". GS_TYPE is shown beside it (gridUnitText).
struct GridFileInfo;
std::string fileTypeText(const GridFileInfo& grid, int readResult);
// "GS_TYPE SECONDS", or empty text when the field is blank.
std::string gridUnitText(const GridFileInfo& grid);

// The full path of a file as the system writes it (native separators).
std::string absoluteNativePath(const std::string& path);
