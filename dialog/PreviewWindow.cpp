#include "PreviewWindow.h"

#include "QtCanvas.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPlanLinesShown = 8;
constexpr int kPlanLineColumns = 116;
constexpr int kGap = 8;          // pixels between the dialog's frame and the window's
constexpr int kLeastWidth = 360; // below this the picture is no use beside the dialog
constexpr int kLeastPictureHeight = 200;

const char* const kCaption = "NTv2 Tessel - Preview";

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

CPreviewPicture::CPreviewPicture(QWidget* parent) : QWidget(parent) {
    setMinimumSize(kLeastWidth - 20, kLeastPictureHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPreviewPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    CQtCanvas canvas(painter);
    drawGridPicture(canvas, m_scene, width(), height());
}

CPreviewWindow::CPreviewWindow(const CDialogModel& model, QWidget* dialog)
    : QWidget(dialog, Qt::Window), m_model(model) {
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(kLeastWidth);
    m_wndPicture = new CPreviewPicture(this);
    m_edtPlan = new QPlainTextEdit(this);
    m_edtPlan->setReadOnly(true);
    m_edtPlan->setFocusPolicy(Qt::ClickFocus);
    m_edtPlan->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edtPlan->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(m_edtPlan->font());
    m_edtPlan->setFixedHeight(metrics.lineSpacing() * kPlanLinesShown +
                              2 * m_edtPlan->frameWidth() + 8);
    // Wide enough for a whole plan line where the screen allows.
    resize(qMax(m_wndPicture->sizeHint().width(),
                metrics.horizontalAdvance(QLatin1Char('0')) * kPlanLineColumns + 40),
           m_wndPicture->sizeHint().height() + m_edtPlan->height());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_wndPicture, 1);
    layout->addWidget(m_edtPlan);

    m_pCoalesce = new QTimer(this);
    m_pCoalesce->setSingleShot(true);
    m_pCoalesce->setInterval(0);
    connect(m_pCoalesce, &QTimer::timeout, this, [this] { Refresh(); });
}

void CPreviewWindow::ModelChanged() {
    if (isVisible() && !m_pCoalesce->isActive())
        m_pCoalesce->start();
}

void CPreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

bool CPreviewWindow::RefreshPending() const {
    return m_pCoalesce->isActive();
}

QStringList CPreviewWindow::PlanLines() const {
    return m_edtPlan->toPlainText().split(QLatin1Char('\n'));
}

bool CPreviewWindow::PlaceBeside(QWidget* dialog) {
    const QScreen* screen = dialog->screen();
    if (screen == nullptr)
        return true;
    const QRect room = screen->availableGeometry();
    const QRect frame = dialog->frameGeometry();
    // The window manager's frame around this window, as around the dialog's.
    const QSize decoration = frame.size() - dialog->size();
    const int height = qMin(room.height() - decoration.height(), this->height());
    if (height < kLeastPictureHeight + m_edtPlan->height())
        return false;
    const int right = room.right() - frame.right() - kGap - decoration.width();
    const int left = frame.left() - room.left() - kGap - decoration.width();
    const int width = qMax(right, left);
    if (width < kLeastWidth)
        return false;
    resize(qMin(width, this->width()), height);
    const int x = right >= left ? frame.right() + 1 + kGap
                                : frame.left() - kGap - this->width() - decoration.width();
    const int y = qMax(room.top(), qMin(frame.top(), room.bottom() - height - decoration.height()));
    move(x, y);
    return true;
}

void CPreviewWindow::Dock(QWidget* dialog) {
    setParent(dialog, Qt::Widget);
    setMinimumWidth(0);
}

void CPreviewWindow::Refresh() {
    if (!isVisible())
        return;
    m_pCoalesce->stop();
    ++m_nRefreshes;
    DrawingScene& scene = m_wndPicture->m_scene;
    scene = DrawingScene{};
    m_model.Preview(m_state);
    if (m_state.lines.size() == 1 && !m_state.hasPlan && m_model.m_pParentGrid == nullptr)
        m_table.clear();
    const GridFileInfo* open = m_model.m_pParentGrid;
    const bool gridOpen = open != nullptr && open->pSubGrids != nullptr && open->NUM_FILE > 0 &&
                          !m_model.m_strParentFile.empty() && m_model.Enabled(kIdExtract);
    if (gridOpen) {
        if (m_nGridCopied != m_model.GridRevision() || m_table.empty()) {
            m_grid = *open;
            m_table.assign(open->pSubGrids, open->pSubGrids + open->NUM_FILE);
            m_grid.pSubGrids = m_table.data();
            m_nGridCopied = m_model.GridRevision();
        }
        scene.grid = &m_grid;
        scene.highlighted = m_model.m_nSubGrid;
        if (m_state.hasPlan)
            scene.plan = &m_state.plan;
        scene.location = m_state.location;
        scene.locationLatitude = m_state.locationLatitude;
        scene.locationLongitude = m_state.locationLongitude;
    }
    QStringList lines;
    for (const std::string& line : m_state.lines)
        lines << qt(line);
    m_edtPlan->setPlainText(lines.join(QLatin1Char('\n')));
    m_wndPicture->update();
}
