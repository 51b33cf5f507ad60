// New-grid limits entry: the two limit modes, the angle edits' two faces (packed text while
// focused, display form otherwise) and adopting a sub-grid's limits.
//
// An edit shows its stored packed text only while it has the focus, and only that face is
// ever stored back: leaving, Extract and Return commit it, nothing else does.

#include "MainDlg.h"

#include "DialogTemplate.h"
#include "DmsText.h"

#include "ExtractRequest.h"
#include "HemisphereText.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace {

// The two sets of controls that share the group's place.
constexpr int kLimitsSet[] = {
    kIdNewNorthLabel, kIdNewEastLabel, kIdNewSouthLabel, kIdNewWestLabel,     kIdNewNorth,
    kIdNewEast,       kIdNewSouth,     kIdNewWest,       kIdAdoptLimitsLabel, kIdAdoptLimits};
constexpr int kLocationSet[] = {kIdLocationLatLabel, kIdLocationLongLabel, kIdRadiusLabel,
                                kIdLocationLat,      kIdLocationLong,      kIdRadius};
constexpr int kAngleEdits[] = {kIdNewNorth, kIdNewSouth,    kIdNewEast,
                               kIdNewWest,  kIdLocationLat, kIdLocationLong};

// Shrinking a hemisphere display that does not fit its edit: steps of 10%, three at most.
constexpr int kFitSteps = 3;
constexpr double kFitFactor = 0.9;
constexpr int kEditTextMargin = 4; // pixels between an edit's frame and its text, each side

AngleAxis axisOf(int editId) {
    return editId == kIdNewNorth || editId == kIdNewSouth || editId == kIdLocationLat
               ? AngleAxis::Latitude
               : AngleAxis::Longitude;
}

} // namespace

void CMainDlg::OnLimitsMode() {
    m_bNSEWLimits = Radio(kIdNsewRadio)->isChecked() ? 1 : 0;
    ShowLimitsControls();
}

void CMainDlg::ShowLimitsControls() {
    // Nothing is cleared or converted: the hidden set keeps its texts.
    for (int id : kLimitsSet)
        if (QWidget* w = Control(id))
            w->setVisible(m_bNSEWLimits == 1);
    for (int id : kLocationSet)
        if (QWidget* w = Control(id))
            w->setVisible(m_bNSEWLimits == 0);
    if (m_stLocationSquare != nullptr)
        m_stLocationSquare->setVisible(m_bNSEWLimits == 0);
}

void CMainDlg::ShowLocationSquare() {
    if (m_stLocationSquare == nullptr)
        return;
    // What Extract would take: the focused edit's text, the others' stored texts.
    auto current = [this](int id) {
        return m_packedFaceEdits.contains(id) ? Edit(id)->text() : *StoredAngleText(id);
    };
    const std::optional<NewLimits> square =
        locationSquare(current(kIdLocationLat).toStdString(),
                       current(kIdLocationLong).toStdString(),
                       Edit(kIdRadius)->text().toStdString(), AngleRule());
    if (!square) {
        m_stLocationSquare->clear();
        return;
    }
    // As the grid's own limits are shown: on a southern-eastern grid latitudes with their sign
    // and longitudes bare, elsewhere with the hemisphere letter.
    auto shown = [this](double degrees, AngleAxis axis) {
        const double seconds = degrees * kSecondsPerDegree;
        if (m_bSouthEastGrid)
            return PackedToDmsText(PackedTextOfSeconds(seconds, axis == AngleAxis::Longitude));
        return QString::fromStdString(
            hemisphereDmsText(packedHemisphereText(seconds, axis), axis));
    };
    const QStringList lines = {QStringLiteral("New limits:"),
                               "N " + shown(square->north, AngleAxis::Latitude),
                               "S " + shown(square->south, AngleAxis::Latitude),
                               "E " + shown(square->east, AngleAxis::Longitude),
                               "W " + shown(square->west, AngleAxis::Longitude)};
    // Its place was made for the display form without letter: a little smaller where the
    // letters would not fit.
    m_stLocationSquare->setFont(QFont());
    QFont font = m_stLocationSquare->font();
    auto widest = [&] {
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, QFontMetrics(font).horizontalAdvance(line));
        return width;
    };
    for (int step = 0; step < kFitSteps && widest() > m_stLocationSquare->width(); ++step)
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * kFitFactor);
    m_stLocationSquare->setFont(font);
    m_stLocationSquare->setText(lines.join(QLatin1Char('\n')));
}

void CMainDlg::OnKillFocusAngle(int editId) {
    QString* stored = StoredAngleText(editId);
    QLineEdit* edit = Edit(editId);
    if (stored == nullptr || edit == nullptr)
        return;
    // Only the packed face holds a value: an edit that loses the focus before it showed that
    // face (a box opened while the focus was on its way in) shows the display form, which
    // must never become the value.
    if (!m_packedFaceEdits.remove(editId))
        return;
    m_nMouseEntryEdit = kIdNone;
    // Stored as typed; Extract checks it.
    *stored = edit->text();
    if (stored->isEmpty())
        return;
    SetAngleEditText(edit, AngleDisplay(editId, *stored));
}

SignRule CMainDlg::AngleRule() const {
    return m_bSouthEastGrid ? SignRule::SouthEast : SignRule::Signed;
}

QString CMainDlg::AngleDisplay(int editId, const QString& stored) const {
    // A southern-eastern grid shows texts as it always did; a letter typed there still shows
    // as a letter, never as digits of the seconds.
    if (m_bSouthEastGrid && !hasHemisphereLetter(stored.toStdString()))
        return PackedToDmsText(stored);
    return HemisphereDmsText(stored, axisOf(editId));
}

void CMainDlg::SetAngleEditText(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    // The template's edits were made for the unsigned form; a hemisphere letter makes the text
    // longer, and a letter cut off at the edge would hide the one thing that tells the side.
    // Where it does not fit, the edit's font shrinks a little (to 70% at most).
    edit->setFont(QFont()); // the dialog's own font again
    if (!m_bSouthEastGrid) {
        QFont shown = edit->font();
        const int room = edit->contentsRect().width() - 2 * kEditTextMargin;
        for (int step = 0; step < kFitSteps && QFontMetrics(shown).horizontalAdvance(text) > room;
             ++step) {
            if (shown.pointSizeF() > 0)
                shown.setPointSizeF(shown.pointSizeF() * kFitFactor);
            else
                shown.setPixelSize(std::max(1, static_cast<int>(shown.pixelSize() * kFitFactor)));
        }
        if (shown != edit->font())
            edit->setFont(shown);
    }
    edit->setCursorPosition(0);
}

void CMainDlg::RefreshAngleDisplays() {
    for (int id : kAngleEdits) {
        QLineEdit* edit = Edit(id);
        const QString* stored = StoredAngleText(id);
        if (edit != nullptr && stored != nullptr && !stored->isEmpty() && !edit->hasFocus() &&
            !edit->text().isEmpty())
            SetAngleEditText(edit, AngleDisplay(id, *stored));
    }
}

void CMainDlg::OnSetFocusAngle(int editId) {
    QString* stored = StoredAngleText(editId);
    QLineEdit* edit = Edit(editId);
    if (stored == nullptr || edit == nullptr)
        return;
    // Every angle edit, the longitudes after an east-of-west refusal too, shows its value on
    // entry: a display form kept here would be stored as the value on the way out.
    SetAngleEditText(edit, *stored);
    edit->selectAll(); // also puts the cursor, and so the view, at the end
    m_packedFaceEdits.insert(editId);
}

void CMainDlg::CommitFocusedAngle() {
    for (int id : m_packedFaceEdits)
        if (Edit(id) != nullptr && Edit(id)->hasFocus())
            *StoredAngleText(id) = Edit(id)->text();
}

void CMainDlg::OnAdoptLimits() {
    int sel = m_cbAdoptLimits->currentIndex();
    if (sel < 0)
        return;
    if (sel == 0) {
        // Only the edits are emptied; the stored texts and decimal limits stay for Extract.
        for (int id : {kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest})
            Edit(id)->clear();
        return;
    }
    if (m_pParentGrid == nullptr || m_pParentGrid->pSubGrids == nullptr ||
        sel > m_pParentGrid->NUM_FILE)
        return;
    const SubGridInfo& g = m_pParentGrid->pSubGrids[sel - 1];

    m_dNorthLimit = g.N_LAT / kSecondsPerDegree;
    m_dSouthLimit = g.S_LAT / kSecondsPerDegree;
    m_dEastLimit = g.E_LONG / kSecondsPerDegree;
    m_dWestLimit = g.W_LONG / kSecondsPerDegree;

    if (m_bSouthEastGrid) {
        // Latitudes keep their sign; longitudes, positive west in the record, are shown bare.
        m_strNorthLimit = PackedTextOfSeconds(g.N_LAT, false);
        m_strSouthLimit = PackedTextOfSeconds(g.S_LAT, false);
        m_strEastLimit = PackedTextOfSeconds(g.E_LONG, true);
        m_strWestLimit = PackedTextOfSeconds(g.W_LONG, true);
    } else {
        // Anywhere else each limit keeps its hemisphere, as a letter.
        m_strNorthLimit = PackedHemisphereText(g.N_LAT, AngleAxis::Latitude);
        m_strSouthLimit = PackedHemisphereText(g.S_LAT, AngleAxis::Latitude);
        m_strEastLimit = PackedHemisphereText(g.E_LONG, AngleAxis::Longitude);
        m_strWestLimit = PackedHemisphereText(g.W_LONG, AngleAxis::Longitude);
    }
    SetAngleEditText(Edit(kIdNewNorth), AngleDisplay(kIdNewNorth, m_strNorthLimit));
    SetAngleEditText(Edit(kIdNewSouth), AngleDisplay(kIdNewSouth, m_strSouthLimit));
    SetAngleEditText(Edit(kIdNewEast), AngleDisplay(kIdNewEast, m_strEastLimit));
    SetAngleEditText(Edit(kIdNewWest), AngleDisplay(kIdNewWest, m_strWestLimit));
}

// The stored packed text that belongs to an angle edit, or nullptr for any other id.
QString* CMainDlg::StoredAngleText(int editId) {
    switch (editId) {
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
