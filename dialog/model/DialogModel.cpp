// The dialog model: start-up, the open grid and its properties, the limits entry with the
// angle edits' two faces and adoption, the new file's name, Help and closing.
#include "DialogModel.h"

#include "AngleText.h"
#include "DialogTexts.h"
#include "Geodesy.h"
#include "HeaderText.h"
#include "LocalTime.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "Selection.h"
#include "TextOut.h"
#include "Version.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

constexpr const char* kNoGridSpecified = "no_grid_specified";

// The controls that need an open grid.
constexpr int kGridControls[] = {
    // Parent Grid
    kIdFileTypeLabel, kIdVersionLabel, kIdSubGridCountLabel, kIdFileType, kIdVersion,
    kIdSubGridCount,
    // Grid Limits
    kIdGridLimitsGroup, kIdSubGridNameLabel, kIdSubGrid, kIdNorthLatLabel, kIdEastLongLabel,
    kIdSouthLatLabel, kIdWestLongLabel, kIdLatIncLabel, kIdLongIncLabel, kIdNorthLat,
    kIdSouthLat, kIdEastLong, kIdWestLong, kIdLatInc, kIdLongInc,
    // New Grid
    kIdNewGridGroup, kIdNewFileLabel, kIdNewFile, kIdSaveAs,
    // New Grid Limits
    kIdNewLimitsGroup, kIdAdoptLimitsLabel, kIdAdoptLimits, kIdNewNorthLabel, kIdNewEastLabel,
    kIdNewSouthLabel, kIdNewWestLabel, kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest,
    kIdLocationLatLabel, kIdLocationLongLabel, kIdRadiusLabel, kIdLocationLat, kIdLocationLong,
    kIdRadius,
    // Command
    kIdExtract,
};
static_assert(std::size(kGridControls) == 43);

// The property values that go blank without an open grid.
constexpr int kPropertyEdits[] = {kIdFileType, kIdVersion,  kIdSubGridCount,
                                  kIdNorthLat, kIdSouthLat, kIdEastLong,
                                  kIdWestLong, kIdLatInc,   kIdLongInc};

// The two sets of controls that share the group's place.
constexpr int kLimitsSet[] = {
    kIdNewNorthLabel, kIdNewEastLabel, kIdNewSouthLabel, kIdNewWestLabel,     kIdNewNorth,
    kIdNewEast,       kIdNewSouth,     kIdNewWest,       kIdAdoptLimitsLabel, kIdAdoptLimits};
constexpr int kLocationSet[] = {kIdLocationLatLabel, kIdLocationLongLabel, kIdRadiusLabel,
                                kIdLocationLat,      kIdLocationLong,      kIdRadius};
constexpr int kAngleEdits[] = {kIdNewNorth, kIdNewSouth,    kIdNewEast,
                               kIdNewWest,  kIdLocationLat, kIdLocationLong};

const std::string kEmpty;
const std::vector<std::string> kNoEntries;

bool contains(const int* begin, const int* end, int id) {
    for (const int* p = begin; p != end; ++p)
        if (*p == id)
            return true;
    return false;
}

AngleAxis axisOf(int editId) {
    return editId == kIdNewNorth || editId == kIdNewSouth || editId == kIdLocationLat
               ? AngleAxis::Latitude
               : AngleAxis::Longitude;
}

// A header angle in seconds as stored packed text: DegreesToPackedDms(seconds / 3600) printed
// with "%.4f", without its sign when withoutSign (longitudes, positive west).
std::string packedTextOfSeconds(double seconds, bool withoutSign) {
    const double packed = DegreesToPackedDms(seconds / kSecondsPerDegree);
    return packedText(withoutSign ? std::fabs(packed) : packed);
}

std::string angleText(double seconds, bool withoutSign) {
    return packedToDmsText(packedTextOfSeconds(seconds, withoutSign));
}

std::string positionText(double seconds, AngleAxis axis) {
    return hemisphereDmsText(packedHemisphereText(seconds, axis), axis);
}

} // namespace

CDialogModel::CDialogModel(CModelServices& services, std::FILE* log, std::string logPath)
    : m_pLogFile(log), m_services(services), m_logPath(std::move(logPath)) {
    m_paneTexts[0] = stringResource(kStringStatusPane0);
    m_paneTexts[1] = stringResource(kStringStatusPane1);
}

CDialogModel::~CDialogModel() = default; // a job still running is waited for

bool CDialogModel::IsAngleEdit(int id) {
    return contains(std::begin(kAngleEdits), std::end(kAngleEdits), id);
}

const std::string& CDialogModel::Text(int id) const {
    auto it = m_texts.find(id);
    return it == m_texts.end() ? kEmpty : it->second;
}

bool CDialogModel::Visible(int id) const {
    if (contains(std::begin(kLimitsSet), std::end(kLimitsSet), id))
        return m_bNSEWLimits == 1;
    if (contains(std::begin(kLocationSet), std::end(kLocationSet), id))
        return m_bNSEWLimits == 0;
    return true;
}

const std::vector<std::string>& CDialogModel::Entries(int comboId) const {
    if (comboId == kIdSubGrid)
        return m_subGridEntries;
    if (comboId == kIdAdoptLimits)
        return m_adoptEntries;
    return kNoEntries;
}

int CDialogModel::Selected(int comboId) const {
    if (comboId == kIdSubGrid)
        return m_subGridEntries.empty() ? -1 : m_nSubGrid;
    if (comboId == kIdAdoptLimits)
        return m_nAdoptSelected;
    return -1;
}

int CDialogModel::TakeFocusRequest() {
    const int id = m_nFocusRequest;
    m_nFocusRequest = kIdNone;
    return id;
}

void CDialogModel::SetText(int id, const std::string& text) {
    std::string& held = m_texts[id];
    if (held != text) {
        held = text;
        ++m_nRevision;
    }
}

void CDialogModel::Changed() {
    ++m_nRevision;
    if (m_fnChanged)
        m_fnChanged();
}

CModelServices::Answer CDialogModel::Ask(const std::string& caption, const std::string& text,
                                         CModelServices::Icon icon,
                                         CModelServices::Buttons buttons) {
    Changed(); // the view shows the state the box speaks of
    return m_services.MessageBox(caption, text, icon, buttons);
}

void CDialogModel::ShowError(const std::string& caption, const std::string& text) {
    Ask(caption, text, CModelServices::Icon::Exclamation, CModelServices::Buttons::Ok);
}

std::string CDialogModel::MessageText(int code) const {
    // The table is filled at the first open; before that the fixed texts stand in.
    return resultText(m_szMessages, code);
}

// --- start-up ------------------------------------------------------------------------------

void CDialogModel::Initialise(const std::string& startupGrid) {
    m_pParentGrid = nullptr;
    std::memset(m_szMessages, 0, sizeof m_szMessages);
    m_bCurrentFormat = 1;
    m_bNSEWLimits = 1;

    LoadRecentFiles();
    const bool named = !startupGrid.empty();
    std::string text = startupGrid;
    if (!named) {
        switch (m_services.ReadMachineSetting(kFileLocationsKey, kDefaultGridValueName, text)) {
        case CModelServices::Setting::Found:
            break;
        case CModelServices::Setting::ValueMissing:
            text.clear();
            break;
        case CModelServices::Setting::KeyMissing:
            text.clear();
            // The application's title is the caption, as for any box without one of its own.
            Ask(m_strAppName,
                std::string("Could not retieve information from system registry...\n\n\t"
                            "Value Name: \"") +
                    kDefaultGridValueName + "\".",
                CModelServices::Icon::None, CModelServices::Buttons::Ok);
            break;
        }
    }
    if (text.empty() || (!named && text == kNoGridSpecified)) {
        DisableGridControls();
        Changed();
        return;
    }
    SetText(kIdParentFile, text);
    m_strParentFile = text;
    LoadStartupGrid(named);
    m_bToolTips = true;
    WriteLogHeader();
    m_bStatusBar = true;
    SetText(kIdRadius, "");
    RequestFocus(kIdSubGrid);
    Changed();
}

void CDialogModel::WriteLogHeader() {
    if (m_pLogFile == nullptr)
        return;
    const std::string created = localTimeText(" %A, %d %B %Y, %I:%M:%S %p.");
    std::string text = "//////////////////     NTv2 Tessel Log File      ////////////////////////"
                       "\n\nCreated:  ";
    text += created;
    text += std::string("\n\nVersion ") + kTesselVersion + "\n";
    text += std::string(81, '/');
    text += "\n\n";
    writeText(m_pLogFile, text);
}

// --- the open grid -------------------------------------------------------------------------

void CDialogModel::LoadStartupGrid(bool named) {
    if (m_strParentFile.empty()) {
        DisableGridControls();
        return;
    }
    const int result = OpenGrid(m_strParentFile);
    if (result <= 0) {
        ShowGridProperties();
        if (named && !m_strParentFile.empty())
            RememberOpened(m_strParentFile); // asked for by name, as a chosen file
        return;
    }
    DisableGridControls();
    if (!named)
        return; // the machine's default grid fails quietly
    // The command line's grid is named in a box, since the user asked for it by name.
    const bool known = result < kMessageCount && m_szMessages[result][0] != '\0';
    ShowError(kGridFileErrorCaption,
              (known ? std::string(m_szMessages[result])
                     : "Result code " + std::to_string(result) + ".\n") +
                  kSelectNewGridLine);
}

CModelServices::FileRequest CDialogModel::GridFileRequest(const std::string& path,
                                                          const std::string& extension,
                                                          const char* filter) const {
    CModelServices::FileRequest request;
    request.folder = folderOf(path);
    if (request.folder.empty())
        request.folder = m_services.ReadUserSetting(kLastFolderSetting);
    request.name = fileNameOf(path);
    request.title = kGridFileTitle;
    request.defaultExtension = extension;
    request.filter = filter;
    // Case-sensitive on purpose: an upper-case GSB proposes the ASCII filter. A GeoTIFF grid
    // is shown among its own kind.
    request.selectedFilter = extension == "gsb" ? kBinaryFilter : kAsciiFilter;
    if (gridFileType(extension.c_str()) == kTypeGtg)
        request.selectedFilter = kTiffFilter;
    return request;
}

void CDialogModel::BrowsePressed() {
    const std::string path = Text(kIdParentFile);
    const std::string extension = extensionOf(path);
    const CModelServices::FileRequest request = GridFileRequest(path, extension, kOpenGridFilter);
    Changed();
    const std::string chosen = m_services.ChooseFile(request);
    if (chosen.empty())
        return;
    RememberFolder(chosen);
    OpenChosenGrid(chosen);
}

void CDialogModel::OpenPressed(const std::string& path) {
    if (!path.empty() && !m_bExtractRunning)
        OpenChosenGrid(path);
}

void CDialogModel::OpenChosenGrid(const std::string& chosen) {
    m_strParentFile = chosen;
    SetText(kIdParentFile, chosen);
    // The name stays, but it was chosen for another grid: the next Extract asks again.
    m_strReplaceAgreed.clear();
    if (OpenGrid(chosen) > 0) {
        DisableGridControls();
        Changed();
        return;
    }
    ShowGridProperties();
    if (!m_strParentFile.empty())
        RememberOpened(chosen);
    RequestFocus(kIdSubGrid);
    Changed();
}

// --- the user's settings -------------------------------------------------------------------

void CDialogModel::LoadRecentFiles() {
    m_recentFiles.clear();
    const std::string held = m_services.ReadUserSetting(kRecentFilesSetting);
    std::size_t start = 0;
    while (start < held.size() && m_recentFiles.size() < kRecentFilesKept) {
        std::size_t end = held.find('\n', start);
        if (end == std::string::npos)
            end = held.size();
        std::string entry = held.substr(start, end - start);
        if (!entry.empty() &&
            std::find(m_recentFiles.begin(), m_recentFiles.end(), entry) == m_recentFiles.end())
            m_recentFiles.push_back(std::move(entry));
        start = end + 1;
    }
    ++m_nRecentRevision;
}

void CDialogModel::RememberOpened(const std::string& path) {
    // Newest first, once each; the path as it was opened (a view shows it as it stands).
    auto held = std::find(m_recentFiles.begin(), m_recentFiles.end(), path);
    if (held != m_recentFiles.end())
        m_recentFiles.erase(held);
    m_recentFiles.insert(m_recentFiles.begin(), path);
    if (m_recentFiles.size() > kRecentFilesKept)
        m_recentFiles.resize(kRecentFilesKept);
    std::string text;
    for (const std::string& entry : m_recentFiles)
        text += (text.empty() ? "" : "\n") + entry;
    m_services.WriteUserSetting(kRecentFilesSetting, text);
    ++m_nRecentRevision;
    ++m_nRevision;
}

void CDialogModel::RememberFolder(const std::string& chosen) {
    const std::string folder = folderOf(chosen);
    if (!folder.empty())
        m_services.WriteUserSetting(kLastFolderSetting, folder);
}

int CDialogModel::OpenGrid(const std::string& path) {
    if (m_pParentGrid == nullptr)
        m_pParentGrid = new GridFileInfo{};
    int result = kInputNotOpened;
    const std::string type = extensionOf(path);
    ReadGridFileHeader(path.c_str(), type.c_str(), m_pParentGrid, &result);
    FileIdentity identity;
    m_openedIdentity.reset();
    if (result <= 0 && identityOf(path, identity))
        m_openedIdentity = identity;
    loadMessages(m_szMessages);
    m_bCurrentFormat = result == kObsoleteFormat ? 0 : 1;
    ++m_nGridRevision;
    // The hemisphere rule follows the grid that is open; without one, the original rule.
    const bool southEast = result > 0 || liesSouthAndEast(*m_pParentGrid);
    if (southEast != m_bSouthEastGrid) {
        m_bSouthEastGrid = southEast;
        RefreshAngleDisplays();
    }
    return result;
}

bool CDialogModel::GridFileChanged() const {
    FileIdentity now;
    return m_openedIdentity && identityOf(m_strParentFile, now) && now != *m_openedIdentity;
}

void CDialogModel::ShowGridProperties() {
    m_nSubGrid = -1;
    const int count = m_pParentGrid->pSubGrids != nullptr ? m_pParentGrid->NUM_FILE : 0;
    for (int i = 0; i < count; ++i) {
        if (sameName(m_pParentGrid->pSubGrids[i].PARENT, kTopLevelParent)) {
            m_nSubGrid = i;
            break;
        }
    }
    if (m_nSubGrid < 0) {
        ShowError(kGridFileErrorCaption,
                  std::string(m_szMessages[kGridHasErrors]) +
                      kSelectNewGridLine);
        m_strParentFile.clear();
        DisableGridControls();
        return;
    }
    ShowSubGridLimits();

    SetText(kIdFileType, fileTypeText(*m_pParentGrid, m_bCurrentFormat == 0 ? kObsoleteFormat
                                                                          : kSuccess));
    m_strGridUnit = gridUnitText(*m_pParentGrid);
    SetText(kIdVersion, headerFieldText(m_pParentGrid->VERSION));
    SetText(kIdSubGridCount, std::to_string(m_pParentGrid->NUM_FILE));

    m_subGridEntries.clear();
    m_adoptEntries.assign(1, std::string());
    for (int i = 0; i < count; ++i) {
        std::string name = headerFieldText(m_pParentGrid->pSubGrids[i].SUB_NAME);
        m_subGridEntries.push_back(name);
        m_adoptEntries.push_back(std::move(name));
    }
    m_nAdoptSelected = -1;
    ++m_nEntriesRevision;
    EnableGridControls();
}

void CDialogModel::SubGridChosen(int index) {
    if (index < 0 || index >= static_cast<int>(m_subGridEntries.size()))
        return;
    m_nSubGrid = index;
    ShowSubGridLimits();
    Changed();
}

void CDialogModel::ShowSubGridLimits() {
    if (m_pParentGrid == nullptr || m_pParentGrid->pSubGrids == nullptr || m_nSubGrid < 0 ||
        m_nSubGrid >= m_pParentGrid->NUM_FILE)
        return;
    const SubGridInfo& grid = m_pParentGrid->pSubGrids[m_nSubGrid];
    if (m_bSouthEastGrid) {
        SetText(kIdNorthLat, angleText(grid.N_LAT, false));
        SetText(kIdSouthLat, angleText(grid.S_LAT, false));
        SetText(kIdEastLong, angleText(grid.E_LONG, true));
        SetText(kIdWestLong, angleText(grid.W_LONG, true));
    } else {
        SetText(kIdNorthLat, positionText(grid.N_LAT, AngleAxis::Latitude));
        SetText(kIdSouthLat, positionText(grid.S_LAT, AngleAxis::Latitude));
        SetText(kIdEastLong, positionText(grid.E_LONG, AngleAxis::Longitude));
        SetText(kIdWestLong, positionText(grid.W_LONG, AngleAxis::Longitude));
    }
    SetText(kIdLatInc, angleText(grid.LAT_INC, false));
    SetText(kIdLongInc, angleText(grid.LONG_INC, false));
}

void CDialogModel::DisableGridControls() {
    for (int id : kGridControls)
        m_disabled.insert(id);
    for (int id : kPropertyEdits)
        SetText(id, "");
    m_strGridUnit.clear();
    m_subGridEntries.clear();
    ++m_nEntriesRevision;
    ++m_nRevision;
}

void CDialogModel::EnableGridControls() {
    for (int id : kGridControls)
        m_disabled.erase(id);
    ++m_nRevision;
}

// --- limits entry --------------------------------------------------------------------------

void CDialogModel::LimitsModeChosen(bool nsewLimits) {
    // Nothing is cleared or converted: the hidden set keeps its texts.
    m_bNSEWLimits = nsewLimits ? 1 : 0;
    ShowLocationSquare();
    Changed();
}

std::string* CDialogModel::StoredAngleText(int id) {
    return const_cast<std::string*>(std::as_const(*this).StoredAngleText(id));
}

const std::string* CDialogModel::StoredAngleText(int id) const {
    switch (id) {
    case kIdNewNorth:
        return &m_strNorthLimit;
    case kIdNewSouth:
        return &m_strSouthLimit;
    case kIdNewEast:
        return &m_strEastLimit;
    case kIdNewWest:
        return &m_strWestLimit;
    case kIdLocationLat:
        return &m_strLocationLat;
    case kIdLocationLong:
        return &m_strLocationLong;
    default:
        return nullptr;
    }
}

std::string CDialogModel::AngleDisplay(int id, const std::string& stored) const {
    // A southern-eastern grid shows texts as it always did; a letter typed there still shows
    // as a letter, never as digits of the seconds.
    if (m_bSouthEastGrid && !hasHemisphereLetter(stored))
        return packedToDmsText(stored);
    return hemisphereDmsText(stored, axisOf(id));
}

void CDialogModel::RefreshAngleDisplays() {
    for (int id : kAngleEdits) {
        const std::string* stored = StoredAngleText(id);
        if (stored != nullptr && !stored->empty() && m_packedFaceEdits.count(id) == 0 &&
            !Text(id).empty())
            SetText(id, AngleDisplay(id, *stored));
    }
}

void CDialogModel::TextChanged(int id, const std::string& text) {
    if (Text(id) == text)
        return;
    SetText(id, text);
    if (id == kIdNewFile)
        m_strReplaceAgreed.clear(); // a typed name has not been agreed to
    if (id == kIdLocationLat || id == kIdLocationLong || id == kIdRadius)
        ShowLocationSquare();
    Changed();
}

void CDialogModel::FocusEntered(int id) {
    std::string* stored = StoredAngleText(id);
    if (stored == nullptr)
        return;
    // Every angle edit shows its value on entry: a display form kept here would be stored as
    // the value on the way out.
    SetText(id, *stored);
    m_packedFaceEdits.insert(id);
    Changed();
}

void CDialogModel::FocusLeft(int id, bool dialogActive) {
    if (id == kIdNewFile) {
        OnKillFocusNewFile(dialogActive);
        return;
    }
    std::string* stored = StoredAngleText(id);
    if (stored == nullptr)
        return;
    // Only the packed face holds a value: an edit that loses the focus before it showed that
    // face shows the display form, which must never become the value.
    if (m_packedFaceEdits.erase(id) == 0)
        return;
    *stored = Text(id); // stored as typed; Extract checks it
    if (!stored->empty())
        SetText(id, AngleDisplay(id, *stored));
    ShowLocationSquare();
    Changed();
}

std::string CDialogModel::CurrentAngleText(int id) const {
    // What Extract would take: the focused edit's text, the others' stored texts.
    return m_packedFaceEdits.count(id) != 0 ? Text(id) : *StoredAngleText(id);
}

void CDialogModel::CommitFocusedAngle() {
    for (int id : m_packedFaceEdits)
        *StoredAngleText(id) = Text(id);
}

bool CDialogModel::HasUntakenText() const {
    for (int id : m_packedFaceEdits)
        if (Text(id) != *StoredAngleText(id))
            return true;
    return false;
}

void CDialogModel::ShowLocationSquare() {
    m_locationSquare.clear();
    if (m_bNSEWLimits != 0)
        return;
    const std::optional<NewLimits> square =
        locationSquare(CurrentAngleText(kIdLocationLat), CurrentAngleText(kIdLocationLong),
                       Text(kIdRadius), AngleRule());
    if (!square)
        return;
    // The status of a location: in the letters tessel-cli prints, one form for every grid.
    auto shown = [](double degrees, AngleAxis axis) {
        return positionText(degrees * kSecondsPerDegree, axis);
    };
    m_locationSquare = {"New limits:", "N " + shown(square->north, AngleAxis::Latitude),
                        "S " + shown(square->south, AngleAxis::Latitude),
                        "E " + shown(square->east, AngleAxis::Longitude),
                        "W " + shown(square->west, AngleAxis::Longitude)};
}

void CDialogModel::AdoptChosen(int entry) {
    if (entry < 0 || entry >= static_cast<int>(m_adoptEntries.size()))
        return;
    m_nAdoptSelected = entry;
    if (entry == 0) {
        // Only the edits are emptied; the stored texts and decimal limits stay for Extract.
        for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest})
            SetText(id, "");
        Changed();
        return;
    }
    if (m_pParentGrid == nullptr || m_pParentGrid->pSubGrids == nullptr ||
        entry > m_pParentGrid->NUM_FILE)
        return;
    const SubGridInfo& g = m_pParentGrid->pSubGrids[entry - 1];

    m_dNorthLimit = g.N_LAT / kSecondsPerDegree;
    m_dSouthLimit = g.S_LAT / kSecondsPerDegree;
    m_dEastLimit = g.E_LONG / kSecondsPerDegree;
    m_dWestLimit = g.W_LONG / kSecondsPerDegree;

    if (m_bSouthEastGrid) {
        // Latitudes keep their sign; longitudes, positive west in the record, are shown bare.
        m_strNorthLimit = packedTextOfSeconds(g.N_LAT, false);
        m_strSouthLimit = packedTextOfSeconds(g.S_LAT, false);
        m_strEastLimit = packedTextOfSeconds(g.E_LONG, true);
        m_strWestLimit = packedTextOfSeconds(g.W_LONG, true);
    } else {
        // Anywhere else each limit keeps its hemisphere, as a letter.
        m_strNorthLimit = packedHemisphereText(g.N_LAT, AngleAxis::Latitude);
        m_strSouthLimit = packedHemisphereText(g.S_LAT, AngleAxis::Latitude);
        m_strEastLimit = packedHemisphereText(g.E_LONG, AngleAxis::Longitude);
        m_strWestLimit = packedHemisphereText(g.W_LONG, AngleAxis::Longitude);
    }
    for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest})
        SetText(id, AngleDisplay(id, *StoredAngleText(id)));
    Changed();
}

// --- the new file's name -------------------------------------------------------------------

void CDialogModel::SaveAsPressed() {
    // Each refused choice proposes the same folder, name and filter again, since the edit
    // still holds its old text; the refused name never reaches the edit.
    for (;;) {
        const std::string text = Text(kIdNewFile);
        std::string extension = extensionOf(text);
        if (extension.empty())
            extension = "gsb";
        CModelServices::FileRequest request = GridFileRequest(text, extension, kSaveGridFilter);
        request.save = true;
        // The chooser's own question would come before the conflict's refusal, and without
        // the file's size and date: the model asks it, after the refusal.
        request.confirmOverwrite = false;
        Changed();
        const std::string chosen = m_services.ChooseFile(request);
        if (chosen.empty())
            return;
        if (chosen == m_strParentFile) {
            ShowError(kConflictCaption, kConflictText);
            continue;
        }
        bool writeProtected = false;
        if (!AskReplace(chosen, writeProtected))
            continue; // as a chooser does: No goes back to the choice
        RememberFolder(chosen);
        SetText(kIdNewFile, chosen);
        m_strReplaceAgreed = chosen;
        m_bReplaceAgreedProtected = writeProtected;
        Changed();
        return;
    }
}

void CDialogModel::OnKillFocusNewFile(bool dialogActive) {
    m_strNewFile = Text(kIdNewFile);
    // Only when the user moves on inside the dialog: not when another window, a message box
    // or another program, takes the focus away.
    if (!dialogActive)
        return;
    const std::string ext = extensionOf(m_strNewFile);
    if (ext.empty())
        return;
    // Only a warning: the typed name is accepted as it stands. A GeoTIFF grid is written as
    // well, so its extension is no unknown type.
    if (ext != "asc" && ext != "gsb" && ext != "tif" && ext != "tiff")
        ShowError(kWarningCaption, kUnknownTypeText);
}

bool CDialogModel::AskReplace(const std::string& path, bool& writeProtected) {
    writeProtected = false;
    const std::optional<FileFacts> facts = fileFacts(path);
    if (!facts)
        return true; // nothing stands there
    // A write-protected file is asked about as such: Yes replaces it, as tessel-cli's --force
    // does; No keeps it, as the writer would refuse it.
    writeProtected = checkReplaceable(path, false) == kOutputWriteProtected;
    return Ask(kReplaceCaption, replaceQuestion(path, *facts, writeProtected),
               CModelServices::Icon::Exclamation,
               CModelServices::Buttons::YesNoDefaultNo) == CModelServices::Answer::Yes;
}

std::string CDialogModel::NewVersionText() const {
    if (m_pParentGrid == nullptr || !Enabled(kIdExtract))
        return std::string();
    char version[kNameSize];
    stampVersion(version, m_pParentGrid->VERSION, m_fnClock ? m_fnClock() : wallClock());
    return headerFieldText(version);
}

// --- Help and closing ----------------------------------------------------------------------

void CDialogModel::HelpPressed(const std::string& page, const std::vector<std::string>& places) {
    if (page.empty()) {
        std::string text = "The help file could not be found.\n\nIt belongs in one of these places:";
        for (const std::string& place : places)
            text += "\n" + place;
        ShowError(kHelpCaption, text);
        return;
    }
    if (m_services.OpenWithDefaultProgram(page))
        return;
    if (Ask(kHelpCaption,
            "No program could be found to show the help page:\n" + page +
                "\n\nCopy its path to the clipboard, to open it in a web browser?",
            CModelServices::Icon::Exclamation,
            CModelServices::Buttons::YesNo) == CModelServices::Answer::Yes)
        m_services.CopyToClipboard(page);
}

bool CDialogModel::CloseRequested(bool byEscape) {
    if (m_bExtractRunning)
        return false;
    if (!byEscape || !HasUntakenText())
        return true;
    return Ask(kDialogCaption,
               "The text typed into the limits has not been taken yet.\n"
               "Close NTv2 Tessel all the same?",
               CModelServices::Icon::Exclamation,
               CModelServices::Buttons::YesNoDefaultNo) == CModelServices::Answer::Yes;
}

void CDialogModel::ReleaseGrids() {
    if (m_pParentGrid != nullptr) {
        FreeGridFileHeader(m_pParentGrid);
        delete m_pParentGrid;
        m_pParentGrid = nullptr;
    }
}
