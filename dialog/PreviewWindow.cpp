#include "PreviewWindow.h"

#include "DialogTemplate.h"
#include "ExtractRequest.h"
#include "GridEngine.h"
#include "MainDlg.h"
#include "PathNames.h"
#include "PlanText.h"
#include "QtCanvas.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The button's place in dialog units: right of "No. Sub-Grids:", under "&Browse".
constexpr int kButtonX = 178;
constexpr int kButtonY = 45;
constexpr int kButtonWidth = 33;
constexpr int kButtonHeight = 14;
constexpr int kPlanLinesShown = 8;
constexpr int kPlanLineColumns = 116;
constexpr int kGap = 8; // pixels between the dialog and the window

const char* const kCaption = "NTv2 Tessel - Preview";
const char* const kButtonText = "Pre&view";
const char* const kButtonTip = "Shows where the sub-grids lie and what the new limits extract";
const char* const kNoGridLine = "No grid is open.";

// The edits whose every change the preview follows.
constexpr int kFollowedEdits[] = {kIdNewNorth, kIdNewSouth,    kIdNewEast,       kIdNewWest,
                                  kIdLocationLat, kIdLocationLong, kIdRadius,     kIdNewFile,
                                  kIdParentFile,  kIdVersion,      kIdSubGridCount};

QString lineOf(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

CPreviewPicture::CPreviewPicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(360, 260);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPreviewPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CQtCanvas canvas(painter);
    drawGridPicture(canvas, m_scene, width(), height());
}

CPreviewWindow::CPreviewWindow(CMainDlg& dialog)
    : QWidget(&dialog, Qt::Window), m_dialog(dialog) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_wndPicture = new CPreviewPicture(this);
    m_edtPlan = new QPlainTextEdit(this);
    m_edtPlan->setReadOnly(true);
    m_edtPlan->setFocusPolicy(Qt::ClickFocus);
    m_edtPlan->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edtPlan->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(m_edtPlan->font());
    m_edtPlan->setFixedHeight(metrics.lineSpacing() * kPlanLinesShown +
                              2 * m_edtPlan->frameWidth() + 8);
    // Wide enough for a whole plan line.
    resize(qMax(m_wndPicture->sizeHint().width(), metrics.horizontalAdvance(QLatin1Char('0')) *
                                                      kPlanLineColumns + 40),
           m_wndPicture->sizeHint().height() + m_edtPlan->height());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndPicture, 1);
    layout->addWidget(m_edtPlan);

    // The button lives in the dialog, outside its template: the template's controls keep
    // their places and tab order.
    m_btnPreview = new QPushButton(QString::fromUtf8(kButtonText), dialog.TemplatePage());
    m_btnPreview->setObjectName(QStringLiteral("previewButton"));
    m_btnPreview->setToolTip(QString::fromUtf8(kButtonTip));
    m_btnPreview->setAutoDefault(false);
    const QSizeF units = dialog.DialogBaseUnits();
    auto x = [&](int du) { return qRound(du * units.width() / 4.0); };
    auto y = [&](int du) { return qRound(du * units.height() / 8.0); };
    m_btnPreview->setGeometry(QRect(QPoint(x(kButtonX), y(kButtonY)),
                                    QPoint(x(kButtonX + kButtonWidth) - 1,
                                           y(kButtonY + kButtonHeight) - 1)));
    connect(m_btnPreview, &QPushButton::clicked, this, [this] {
        if (!isVisible() && !m_bPlaced) {
            // Beside the dialog the first time, so that neither hides the other.
            const QRect frame = m_dialog.frameGeometry();
            QPoint place(frame.right() + kGap, frame.top());
            if (const QScreen* screen = m_dialog.screen()) {
                const QRect room = screen->availableGeometry();
                place.setX(qMax(room.left(), qMin(place.x(), room.right() - width())));
                place.setY(qMax(room.top(), qMin(place.y(), room.bottom() - height())));
            }
            move(place);
            m_bPlaced = true;
        }
        // Shown without taking the focus: typing goes on in the dialog, the window follows.
        show();
        raise();
    });
    ListenToDialog();
}

void CPreviewWindow::ListenToDialog() {
    // Connected after the dialog's own handlers, so each change is seen once they have run.
    for (int id : kFollowedEdits)
        if (QLineEdit* edit = m_dialog.Edit(id))
            connect(edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
    for (int id : {kIdNsewRadio, kIdLocationRadio})
        connect(m_dialog.Radio(id), &QRadioButton::clicked, this, [this] { Refresh(); });
    for (int id : {kIdSubGrid, kIdAdoptLimits})
        connect(m_dialog.Combo(id), &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(m_dialog.Combo(kIdSubGrid), &QComboBox::activated, this, [this] { Refresh(); });
}

void CPreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void CPreviewWindow::ShowLines(const QStringList& lines) {
    m_edtPlan->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList CPreviewWindow::PlanLines() const {
    return m_edtPlan->toPlainText().split(QLatin1Char('\n'));
}

void CPreviewWindow::Refresh() {
    if (!isVisible())
        return;
    ++m_nRefreshes;
    m_bHasPlan = false;
    DrawingScene& scene = m_wndPicture->m_scene;
    scene = DrawingScene{};

    const GridFileInfo* open = m_dialog.m_pParentGrid;
    const bool gridOpen = open != nullptr && open->pSubGrids != nullptr && open->NUM_FILE > 0 &&
                          !m_dialog.m_strParentFile.isEmpty();
    if (!gridOpen) {
        m_table.clear();
        ShowLines({QString::fromUtf8(kNoGridLine)});
        m_wndPicture->update();
        return;
    }
    m_grid = *open;
    m_table.assign(open->pSubGrids, open->pSubGrids + open->NUM_FILE);
    m_grid.pSubGrids = m_table.data();
    scene.grid = &m_grid;
    scene.highlighted = m_dialog.m_nSubGrid;

    // The request Extract makes, from the same texts: the stored angle texts with the
    // focused edit's text in its place, the radius and new name as the edits hold them.
    ExtractRequest request;
    auto angle = [&](int id, const QString& stored) {
        QLineEdit* edit = m_dialog.Edit(id);
        return (edit != nullptr && edit->hasFocus() ? edit->text() : stored).toStdString();
    };
    request.grid = m_dialog.m_strParentFile.toStdString();
    request.limitsMode = m_dialog.m_bNSEWLimits != 0;
    request.north = angle(kIdNewNorth, m_dialog.m_strNorthLimit);
    request.south = angle(kIdNewSouth, m_dialog.m_strSouthLimit);
    request.east = angle(kIdNewEast, m_dialog.m_strEastLimit);
    request.west = angle(kIdNewWest, m_dialog.m_strWestLimit);
    request.latitude = angle(kIdLocationLat, m_dialog.m_strLocationLat);
    request.longitude = angle(kIdLocationLong, m_dialog.m_strLocationLong);
    request.radius = m_dialog.Edit(kIdRadius)->text().toStdString();
    request.signRule = m_dialog.AngleRule();
    // The new file's name decides only the encoding here; a stand-in with its extension
    // keeps the name's own checks (Extract's, with their boxes) out of the preview.
    const std::string typedName = m_dialog.Edit(kIdNewFile)->text().toStdString();
    const std::string extension = extensionOf(typedName);
    request.newGrid = extension.empty() ? "preview" : "preview." + extension;
    const RequestCheck check = checkExtractRequest(request);

    if (!check.accepted()) {
        const ExtractRefusal& refusal = *check.refusal;
        QString line;
        if (refusal.kind == ExtractRefusal::Kind::Empty)
            line = QStringLiteral("%1 is not given yet.").arg(QString::fromUtf8(fieldLabel(refusal.field)));
        else if (refusal.kind == ExtractRefusal::Kind::Code)
            line = m_dialog.MessageText(refusal.code).trimmed();
        else
            line = lineOf(refusal.text).trimmed();
        ShowLines(line.split(QLatin1Char('\n')));
        m_wndPicture->update();
        return;
    }
    const PreparedExtract& prepared = check.prepared;
    const int outType = CGridEngine::GridFileType(extensionOf(prepared.newFile).c_str());
    if (outType == kTypeUnknown) {
        ShowLines({m_dialog.MessageText(kOutputTypeUnsupported).trimmed()});
        m_wndPicture->update();
        return;
    }
    const NewLimits& l = prepared.limits;
    planExtraction(&m_grid, l.east, l.west, l.south, l.north, outType, m_plan,
                   ExtractOptions(prepared.signs));
    m_bHasPlan = true;
    scene.plan = &m_plan;
    if (!request.limitsMode) {
        scene.location = true;
        scene.locationLatitude = prepared.latitude * kSecondsPerDegree;
        scene.locationLongitude = prepared.longitude * kSecondsPerDegree;
    }
    QStringList lines;
    for (const std::string& line : planLines(m_plan, m_dialog.m_bSouthEastGrid))
        lines << lineOf(line);
    ShowLines(lines);
    m_wndPicture->update();
}
