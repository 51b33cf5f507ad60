// Opening a grid (Browse and the start-up grid) and showing its properties.
#include "MainDlg.h"

#include "DialogTemplate.h"
#include "DmsText.h"
#include "FileSelector.h"
#include "Geodesy.h"
#include "Services.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstring>

namespace {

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
// Adding or removing a control means changing this count too, so an entry lost by accident stops
// the build.
static_assert(std::size(kGridControls) == 43);

// The property values that go blank without an open grid.
constexpr int kPropertyEdits[] = {kIdFileType, kIdVersion,  kIdSubGridCount,
                                  kIdNorthLat, kIdSouthLat, kIdEastLong,
                                  kIdWestLong, kIdLatInc,   kIdLongInc};

// An eight-character header text as the record holds it, padding included.
QString headerText(const char* field) {
    // The length is bounded by kNameSize - 1, so a field without a terminating zero is not read
    // past its end. Padding blanks count as text and stay.
    return QString::fromLatin1(field, static_cast<qsizetype>(strnlen(field, kNameSize - 1)));
}

// A header angle in seconds as the dialog shows it.
QString angleText(double seconds, bool withoutSign) {
    // Works in two steps, from seconds to packed text and from that to the display form. Without
    // sign is meant for longitudes on a southern-eastern grid, where the minus would only repeat
    // what the user knows.
    return PackedToDmsText(PackedTextOfSeconds(seconds, withoutSign));
}

// A header position in seconds with its hemisphere letter, for grids outside south and east.
QString positionText(double seconds, AngleAxis axis) {
    return HemisphereDmsText(PackedHemisphereText(seconds, axis), axis);
}
} // namespace

// The dialog opens at the folder, name and type of the file now in the edit. After a choice, the
// path is stored before the grid is opened, so a file that fails to open still stays named in the
// edit while the grid controls go dark.
void CMainDlg::OnBrowse() {
    QString path = Edit(kIdParentFile)->text();
    QString folder = CFileSelector::FolderOf(path);
    QString extension = CFileSelector::ExtensionOf(path);
    QString name = CFileSelector::FileNameOf(path);
    int filter = extension == QLatin1String("gsb") ? kBinaryFilter : kAsciiFilter;

    QString chosen = CFileSelector(m_services, this)
                         .SelectFile(false, folder, name, QString::fromUtf8(kGridFileTitle),
                                     extension, QString::fromUtf8(kGridFileFilter), filter);
    // Cancelling returns before anything is changed, so the grid that was open stays open.
    if (chosen.isEmpty())
        return;
    m_strParentFile = chosen;
    Edit(kIdParentFile)->setText(chosen);
    if (OpenGrid(chosen, CFileSelector::ExtensionOf(chosen)) > 0) {
        DisableGridControls();
        return;
    }
    ShowGridProperties();
    Combo(kIdSubGrid)->setFocus(Qt::OtherFocusReason);
}

// A start-up grid that cannot be opened gives no message, only disabled controls; LoadNamedGrid is
// the variant that tells the user why.
void CMainDlg::LoadStartupGrid() {
    if (m_strParentFile.isEmpty()) {
        DisableGridControls();
        return;
    }
    if (OpenGrid(m_strParentFile, CFileSelector::ExtensionOf(m_strParentFile)) > 0)
        DisableGridControls();
    else
        ShowGridProperties();
}

void CMainDlg::LoadNamedGrid() {
    const int result = OpenGrid(m_strParentFile, CFileSelector::ExtensionOf(m_strParentFile));
    if (result <= 0) {
        ShowGridProperties();
        return;
    }
    // The range test must come first, because it protects the table lookup. A code beyond the
    // table or with an empty entry is shown as a number: 57 without a text would read "Result code
    // 57."
    const bool known = result < kMessageCount && m_szMessages[result][0] != '\0';
    m_services.MessageBox(this, QStringLiteral("Grid File Error"),
                          (known ? QString::fromLatin1(m_szMessages[result])
                                 : QStringLiteral("Result code %1.\n").arg(result)) +
                              QStringLiteral("\nPlease select a new grid file."),
                          CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
    DisableGridControls();
}

// Reads the header into the one shared record, so the previous grid's data is replaced even if the
// caller then reports a failure. Callers treat only a result above 0 as failure. No box is shown
// here, which lets OnExtract use it to read the open grid again.
int CMainDlg::OpenGrid(const QString& path, const QString& type) {
    if (m_pParentGrid == nullptr)
        m_pParentGrid = new GridFileInfo{};
    // Starts as a failure, so a reader that returned without setting a result would not pass for a
    // success.
    int result = kInputNotOpened;
    // The byte arrays need names: the pointers from constData are valid only as long as the arrays
    // live, and they must last through the call.
    const QByteArray pathBytes = path.toUtf8();
    const QByteArray typeBytes = type.toUtf8();
    ReadGridFileHeader(pathBytes.constData(), typeBytes.constData(), m_pParentGrid, &result);
    // Loaded after a failed read as well, since callers look up the text for the returned code
    // straight afterwards.
    CGridEngine::LoadMessages(m_szMessages);
    m_bCurrentFormat = result == kObsoleteFormat ? 0 : 1;
    // The hemisphere rule follows the grid that is open; without one, the original rule.
    const bool southEast = result > 0 || liesSouthAndEast(*m_pParentGrid);
    // Only a change of rule needs a redraw. The stored packed texts stay as they are;
    // RefreshAngleDisplays just shows them in the other form and skips the edit that has the
    // focus.
    if (southEast != m_bSouthEastGrid) {
        m_bSouthEastGrid = southEast;
        RefreshAngleDisplays();
    }
    return result;
}

// Needs a successful OpenGrid first, since the record is used without a null check. The first
// top-level sub-grid becomes the selected one, its limits are shown, both lists are filled, and
// the controls are enabled last.
void CMainDlg::ShowGridProperties() {
    m_nSubGrid = -1;
    // Without a sub-grid array the count is 0, so the loop finds nothing and the grid is refused
    // below.
    const int count = m_pParentGrid->pSubGrids != nullptr ? m_pParentGrid->NUM_FILE : 0;
    for (int i = 0; i < count; ++i) {
        if (sameName(m_pParentGrid->pSubGrids[i].PARENT, kTopLevelParent)) {
            m_nSubGrid = i;
            break;
        }
    }
    if (m_nSubGrid < 0) {
        m_services.MessageBox(this, QStringLiteral("Grid File Error"),
                              QString::fromLatin1(m_szMessages[kGridHasErrors]) +
                                  QStringLiteral("\nPlease select a new grid file."),
                              CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
        // Forgetting the path keeps a later Extract from taking the refused grid as its parent.
        m_strParentFile.clear();
        DisableGridControls();
        return;
    }
    ShowSubGridLimits();

    // The type shown follows the file's extension, in either case, and not its content; the
    // old-format flag only makes a difference for gsb files.
    if (CFileSelector::ExtensionOf(m_strParentFile)
            .compare(QLatin1String("gsb"), Qt::CaseInsensitive) == 0)
        Edit(kIdFileType)
            ->setText(m_bCurrentFormat == 0 ? QStringLiteral("Binary (Australian)")
                                            : QStringLiteral("Binary"));
    else
        Edit(kIdFileType)->setText(QStringLiteral("ASCII"));
    Edit(kIdVersion)->setText(headerText(m_pParentGrid->VERSION));
    Edit(kIdSubGridCount)->setText(QString::number(m_pParentGrid->NUM_FILE));

    QComboBox* subGrids = Combo(kIdSubGrid);
    subGrids->clear();
    m_cbAdoptLimits->clear();
    // The blank first entry shifts this list by one against the sub-grid array: sub-grid 2 is
    // entry 3, and OnAdoptLimits subtracts the 1 again. Choosing the blank entry empties the limit
    // edits.
    m_cbAdoptLimits->addItem(QString());
    for (int i = 0; i < count; ++i) {
        QString name = headerText(m_pParentGrid->pSubGrids[i].SUB_NAME);
        subGrids->addItem(name);
        m_cbAdoptLimits->addItem(name);
    }
    // Adding the first item to an empty combo box selects it, so the selection is removed again;
    // no limits count as adopted until the user picks some.
    m_cbAdoptLimits->setCurrentIndex(-1);
    subGrids->setCurrentIndex(m_nSubGrid);
    EnableGridControls();
}

void CMainDlg::OnSelectSubGrid() {
    m_nSubGrid = Combo(kIdSubGrid)->currentIndex();
    ShowSubGridLimits();
}

void CMainDlg::ShowSubGridLimits() {
    // An emptied combo box gives index -1, and this test turns that into no change at all instead
    // of a read outside the array.
    if (m_pParentGrid == nullptr || m_pParentGrid->pSubGrids == nullptr || m_nSubGrid < 0 ||
        m_nSubGrid >= m_pParentGrid->NUM_FILE)
        return;
    const SubGridInfo& grid = m_pParentGrid->pSubGrids[m_nSubGrid];
    // Longitudes are positive west in the record, so eastern ones are negative: -540000 seconds is
    // 150 degrees east and is shown here without its minus. Latitudes keep their sign.
    if (m_bSouthEastGrid) {
        Edit(kIdNorthLat)->setText(angleText(grid.N_LAT, false));
        Edit(kIdSouthLat)->setText(angleText(grid.S_LAT, false));
        Edit(kIdEastLong)->setText(angleText(grid.E_LONG, true));
        Edit(kIdWestLong)->setText(angleText(grid.W_LONG, true));
    } else {
        // A hemisphere letter makes the text longer, so these go through SetAngleEditText, which
        // shrinks the font where they would not fit.
        SetAngleEditText(Edit(kIdNorthLat), positionText(grid.N_LAT, AngleAxis::Latitude));
        SetAngleEditText(Edit(kIdSouthLat), positionText(grid.S_LAT, AngleAxis::Latitude));
        SetAngleEditText(Edit(kIdEastLong), positionText(grid.E_LONG, AngleAxis::Longitude));
        SetAngleEditText(Edit(kIdWestLong), positionText(grid.W_LONG, AngleAxis::Longitude));
    }
    // Increments are distances between grid nodes, not positions, so they have no hemisphere
    // letter on any grid.
    Edit(kIdLatInc)->setText(angleText(grid.LAT_INC, false));
    Edit(kIdLongInc)->setText(angleText(grid.LONG_INC, false));
}

// Extract is among these controls, so it cannot be clicked without an open grid. Only the property
// values and the sub-grid list are emptied; what the user typed for the new grid stays for the
// next one.
void CMainDlg::DisableGridControls() {
    for (int id : kGridControls)
        Control(id)->setEnabled(false);
    for (int id : kPropertyEdits)
        Edit(id)->clear();
    Combo(kIdSubGrid)->clear();
}

// Uses the same list as DisableGridControls, so whatever that switched off comes back on.
void CMainDlg::EnableGridControls() {
    for (int id : kGridControls)
        Control(id)->setEnabled(true);
}
