#include "PreviewWindow.h"

#include "DialogTemplate.h"
#include "MapShading.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {
constexpr int kPlanLinesShown = 6;
constexpr int kPlanLineColumns = 116;
constexpr int kGap = 8;          // pixels between the dialog's frame and the window's
constexpr int kGripRoom = 8;     // pixels kept free below the frame for a resize grip
constexpr int kLeastWidth = 360; // below this the map is no use beside the dialog
constexpr int kLeastPictureHeight = 200;
constexpr int kPlanLinesLeast = 2;
constexpr int kDockedPictureWidth = 120; // the map's least size docked in a small window
constexpr int kDockedPictureHeight = 40;
constexpr int kDockedSpacing = 2;
constexpr int kUsablePicture = 120; // docked, the map's least useful height: else compact
constexpr int kStatusLines = 3;    // the lines the map's status has
constexpr int kStatusColumns = 96; // average characters in its widest line
constexpr int kStatusFitSteps = 3; // the displays' smaller font steps (kFitFactor), to 73 % at most
constexpr int kFrameWait = 2000; // milliseconds a window manager may take to frame the window

const char* const kCaption = "NTv2 Tessel - Preview";

// The status's font after so many of its smaller steps.
QFont statusFont(QFont font, int steps) {
    for (int step = 0; step < steps && font.pointSizeF() > 0; ++step)
        font.setPointSizeF(font.pointSizeF() * kFitFactor);
    return font;
}

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The shading layer's choices, "off" first (the default).
struct ShadingEntry {
    const char* text;
    bool on;
    ShadeMode mode;
};
constexpr ShadingEntry kShadings[] = {
    {"Off", false, ShadeMode::Latitude},
    {"Latitude shift", true, ShadeMode::Latitude},
    {"Longitude shift", true, ShadeMode::Longitude},
    {"Shift magnitude", true, ShadeMode::Magnitude},
    {"Accuracy", true, ShadeMode::Accuracy},
};
// The map's tools in one row, or in two (the buttons above the shading) where the window is
// too narrow for one: its least width is that of the two rows.
class CToolRow : public QWidget {
public:
    explicit CToolRow(QWidget* parent) : QWidget(parent) {
        m_pRow = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_pRow->setContentsMargins(0, 0, 0, 0);
        m_pButtons = new QHBoxLayout;
        m_pShading = new QHBoxLayout;
        m_pRow->addLayout(m_pButtons);
        m_pRow->addStretch(1);
        m_pRow->addLayout(m_pShading);
    }
    QHBoxLayout* Buttons() const { return m_pButtons; }
    QHBoxLayout* Shading() const { return m_pShading; }
    // Once their widgets are in: each part keeps its widgets together at its left in two rows.
    void Finish() {
        m_pButtons->addStretch(0);
        m_pShading->addStretch(0);
    }
    bool TwoRows() const { return m_pRow->direction() == QBoxLayout::TopToBottom; }
    QSize minimumSizeHint() const override {
        return QSize(qMax(m_pButtons->minimumSize().width(), m_pShading->minimumSize().width()),
                     m_pRow->minimumSize().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const bool two = width() < m_pButtons->minimumSize().width() + m_pRow->spacing() +
                                       m_pShading->minimumSize().width();
        if (two == TwoRows())
            return;
        m_pRow->setDirection(two ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        m_pButtons->setStretch(m_pButtons->count() - 1, two ? 1 : 0);
        m_pShading->setStretch(m_pShading->count() - 1, two ? 1 : 0);
        updateGeometry(); // another height
    }

private:
    QBoxLayout* m_pRow;
    QHBoxLayout* m_pButtons;
    QHBoxLayout* m_pShading;
};
} // namespace

CPreviewWindow::CPreviewWindow(CDialogModel& model, QWidget* dialog)
    : QWidget(dialog, Qt::Window), m_model(model) {
    setObjectName(QStringLiteral("previewWindow"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMinimumWidth(kLeastWidth);
    m_pMap = std::make_unique<CMapModel>(model);

    auto* tools = new CToolRow(this);
    m_pTools = tools;
    tools->setObjectName(QStringLiteral("mapTools"));
    m_btnFitGrid = new QPushButton(tr("Fit &grid"), tools);
    m_btnFitGrid->setObjectName(QStringLiteral("fitGrid"));
    m_btnFitLimits = new QPushButton(tr("Fit new &limits"), tools);
    m_btnFitLimits->setObjectName(QStringLiteral("fitLimits"));
    auto* zoomIn = new QPushButton(QStringLiteral("+"), tools);
    auto* zoomOut = new QPushButton(QString::fromUtf8("\u2212"), tools);
    zoomIn->setToolTip(tr("Zoom in (+, or the wheel over the map)"));
    zoomOut->setToolTip(tr("Zoom out (\u2212)"));
    for (QPushButton* button : {m_btnFitGrid, m_btnFitLimits, zoomIn, zoomOut}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    const int square = zoomIn->sizeHint().height();
    zoomIn->setFixedWidth(square);
    zoomOut->setFixedWidth(square);
    m_cbShading = new QComboBox(tools);
    m_cbShading->setObjectName(QStringLiteral("shading"));
    for (const ShadingEntry& entry : kShadings)
        m_cbShading->addItem(tr(entry.text));
    auto* shadingLabel = new QLabel(tr("&Shading:"), tools);
    shadingLabel->setBuddy(m_cbShading);
    for (QPushButton* button : {m_btnFitGrid, m_btnFitLimits, zoomIn, zoomOut})
        tools->Buttons()->addWidget(button);
    tools->Shading()->addWidget(shadingLabel);
    tools->Shading()->addWidget(m_cbShading);
    tools->Finish();

    m_wndPicture = new CMapWidget(*m_pMap, m_state, this);
    m_wndPicture->setMinimumSize(kLeastWidth - 20, kLeastPictureHeight);
    m_stStatus = new QLabel(this);
    m_stStatus->setObjectName(QStringLiteral("mapStatus"));
    m_stStatus->setTextFormat(Qt::PlainText);
    m_stStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFontMetrics metrics(fixed);
    m_stStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Its height follows its width alone (StatusRoom): a line coming or going never resizes
    // the map under the pointer. Long lines are broken, never widen the window.
    m_stStatus->setFixedHeight(StatusRoom(QWIDGETSIZE_MAX, false));
    m_stStatus->setMinimumWidth(1);
    m_stStatus->installEventFilter(this);

    m_stPlanHead = new QLabel(this);
    m_stPlanHead->setObjectName(QStringLiteral("planHead"));
    m_stPlanHead->setTextFormat(Qt::PlainText);
    m_stPlanHead->setMinimumWidth(1);
    m_edtPlan = new QPlainTextEdit(this);
    m_edtPlan->setObjectName(QStringLiteral("plan"));
    m_edtPlan->setReadOnly(true);
    m_edtPlan->setFocusPolicy(Qt::ClickFocus);
    m_edtPlan->setLineWrapMode(QPlainTextEdit::NoWrap);
    SetPlanFont();
    // Wide enough for a whole plan line where the screen allows.
    resize(qMax(m_wndPicture->sizeHint().width(),
                metrics.horizontalAdvance(QLatin1Char('0')) * kPlanLineColumns + 40),
           m_wndPicture->sizeHint().height() + m_edtPlan->maximumHeight() +
               4 * metrics.lineSpacing() + tools->sizeHint().height());
    auto* layout = new QVBoxLayout(this);
    m_margins = layout->contentsMargins();
    m_nSpacing = layout->spacing();
    layout->addWidget(tools);
    layout->addWidget(m_wndPicture, 1);
    layout->addWidget(m_stStatus);
    layout->addWidget(m_stPlanHead);
    layout->addWidget(m_edtPlan);

    connect(m_btnFitGrid, &QPushButton::clicked, this, [this] {
        m_pMap->FitGrid();
        m_wndPicture->Follow();
    });
    connect(m_btnFitLimits, &QPushButton::clicked, this, [this] {
        m_pMap->FitNewLimits();
        m_wndPicture->Follow();
    });
    connect(zoomIn, &QPushButton::clicked, this, [this] {
        m_pMap->Key(MapKey::ZoomIn);
        m_wndPicture->Follow();
    });
    connect(zoomOut, &QPushButton::clicked, this, [this] {
        m_pMap->Key(MapKey::ZoomOut);
        m_wndPicture->Follow();
    });
    connect(m_cbShading, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int entry) { ShadingChosen(entry); });
    connect(m_wndPicture, &CMapWidget::statusChanged, this, [this] { ShowStatus(); });

    m_pCoalesce = new QTimer(this);
    m_pCoalesce->setSingleShot(true);
    m_pCoalesce->setInterval(0);
    connect(m_pCoalesce, &QTimer::timeout, this, [this] { Refresh(); });
    m_pPlaceCheckEnd = new QTimer(this);
    m_pPlaceCheckEnd->setSingleShot(true);
    m_pPlaceCheckEnd->setInterval(kFrameWait);
    connect(m_pPlaceCheckEnd, &QTimer::timeout, this, [this] { CheckPlace(true); });
    ShowStatus();
}

// Defined here, where CMapShading is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete it.
CPreviewWindow::~CPreviewWindow() = default;

// Changes that come while the timer is waiting join it: ten edits made by one event handler lead
// to a single Refresh().
void CPreviewWindow::ModelChanged() {
    if (isVisible() && !m_pCoalesce->isActive())
        m_pCoalesce->start();
}

void CPreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (isWindow() && windowHandle() != nullptr) {
        // Its place is checked once the window manager has framed it: the frame it has then
        // is the one it keeps. Without a window manager there is no frame to wait for.
        windowHandle()->installEventFilter(this);
        m_bCheckPlace = true;
        m_pPlaceCheckEnd->start();
    }
    Refresh();
}

bool CPreviewWindow::RefreshPending() const {
    return m_pCoalesce->isActive();
}

QStringList CPreviewWindow::PlanLines() const {
    QStringList lines;
    for (const std::string& line : m_state.lines)
        lines << qt(line);
    return lines;
}

QString CPreviewWindow::StatusText() const {
    return m_status.join(QLatin1Char('\n'));
}

QString CPreviewWindow::StatusShown() const {
    return m_stStatus->text();
}

void CPreviewWindow::ShowStatus() {
    QStringList lines;
    for (const std::string& line : m_pMap->StatusLines())
        lines << qt(line);
    SetStatus(lines);
}

void CPreviewWindow::SetStatus(const QStringList& lines) {
    if (lines == m_status && m_nStatusWidth == m_stStatus->contentsRect().width())
        return;
    m_status = lines;
    FitStatus();
}

namespace {
// The height of n lines as they are drawn: a scaled font's lines are a fraction of a pixel
// taller than lineSpacing() says, which over three lines cut the last one's descenders.
int linesHeight(const QFont& font, int n) {
    return static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing() * n));
}
} // namespace

int CPreviewWindow::StatusRoom(int width, bool compact) const {
    // The widest line the map shows (the shifts and accuracies) takes about so many average
    // characters: a narrower label has room for each line broken once. Docked in a small
    // window, the map's height counts more than the font's size: the lines are broken only
    // where even the smallest font would not hold them, and compact, the lines have the room
    // of that font alone.
    const QFont shown = compact ? statusFont(font(), kStatusFitSteps) : font();
    const QFontMetrics metrics(shown);
    double widest = metrics.averageCharWidth() * kStatusColumns;
    if (m_bDocked && !compact)
        widest *= std::pow(kFitFactor, kStatusFitSteps);
    const int perLine = widest > width ? 2 : 1;
    return linesHeight(shown, kStatusLines * perLine) + 2 * m_stStatus->margin() + 4;
}

int CPreviewWindow::PartsHeight(bool compact, int width) const {
    const QMargins margins = layout()->contentsMargins();
    const int lines = QFontMetrics(m_stPlanHead->font()).lineSpacing() * (compact ? 1 : 2) + 2;
    int parts = m_pTools->sizeHint().height() +
                StatusRoom(width - margins.left() - margins.right(), compact) + lines +
                layout()->spacing() * (compact ? 3 : 4);
    if (!compact)
        parts += m_edtPlan->minimumHeight();
    return parts + margins.top() + margins.bottom();
}

int CPreviewWindow::UsableHeight(int width) const {
    return PartsHeight(true, width) + kUsablePicture;
}

void CPreviewWindow::FitParts() {
    if (layout() == nullptr)
        return;
    const bool compact = m_bDocked && height() < PartsHeight(false, width()) + kUsablePicture;
    if (compact == m_bCompact)
        return;
    m_bCompact = compact;
    m_edtPlan->setVisible(!compact);
    SetPlanFont();
    ShowPlan();
    FitStatusRoom();
    layout()->activate();
}

namespace {
// The parts of a status line it may be broken between: before a " · " and before a
// parenthesis set off by two spaces, the separator going to the start of the next part.
QStringList statusParts(const QString& line) {
    static const QRegularExpression breaks(QStringLiteral("\\s+(?=\u00b7\\s)|\\s{2,}(?=\\()"));
    static const QRegularExpression separator(QStringLiteral("^\u00b7\\s+"));
    QStringList parts = line.split(breaks, Qt::SkipEmptyParts);
    for (QString& part : parts)
        part.replace(separator, QStringLiteral("\u00b7 "));
    return parts;
}

// The line broken into lines of at most width pixels: at its parts where it can, a part still
// too wide between its words; a word wider than a whole line is elided.
QStringList brokenLine(const QString& line, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(line) <= width)
        return {line};
    QStringList lines;
    QString current;
    auto add = [&](const QString& piece, const QString& gap) {
        const QString joined = current.isEmpty() ? piece : current + gap + piece;
        if (current.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
            current = joined;
            return;
        }
        lines << current;
        current = piece;
    };
    for (const QString& part : statusParts(line)) {
        if (metrics.horizontalAdvance(part) <= width) {
            add(part, QStringLiteral("  "));
            continue;
        }
        for (const QString& word : part.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            add(metrics.horizontalAdvance(word) <= width
                    ? word
                    : metrics.elidedText(word, Qt::ElideRight, width),
                QStringLiteral(" "));
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}
} // namespace

void CPreviewWindow::FitStatus() {
    const QRect room = m_stStatus->contentsRect();
    m_nStatusWidth = room.width();
    // Broken at its parts to the label's width; where the lines are then more than its height
    // holds, a smaller font, as the dialog's angle displays take, down to a legible size.
    QFont shown = font();
    QStringList lines;
    // Compact, blank lines at the end (the hint's) take no room from the others: the room is
    // only the smallest font's.
    QStringList status = m_status;
    while (m_bCompact && !status.isEmpty() && status.last().trimmed().isEmpty())
        status.removeLast();
    for (int step = 0;; ++step) {
        const QFontMetrics metrics(shown);
        lines.clear();
        for (const QString& line : std::as_const(status))
            lines << brokenLine(line, metrics, room.width());
        if (linesHeight(shown, static_cast<int>(lines.size())) <= room.height() ||
            step == kStatusFitSteps || shown.pointSizeF() <= 0)
            break;
        shown.setPointSizeF(shown.pointSizeF() * kFitFactor);
    }
    const int fits = qMax(1, static_cast<int>(room.height() / QFontMetricsF(shown).lineSpacing()));
    const bool cut = static_cast<int>(lines.size()) > fits;
    if (cut) {
        lines = lines.mid(0, fits);
        lines.last() += QString::fromUtf8(" \u2026");
    }
    // Whatever is cut off is in the tooltip, and the whole text selectable there.
    m_stStatus->setToolTip(cut ? StatusText() : QString());
    if (m_stStatus->font() != shown)
        m_stStatus->setFont(shown);
    const QString text = lines.join(QLatin1Char('\n'));
    if (m_stStatus->text() != text)
        m_stStatus->setText(text);
}

void CPreviewWindow::ShadingChosen(int entry) {
    m_pShading.reset();
    m_wndPicture->m_fnUnderlay = nullptr;
    m_wndPicture->m_fnOverlay = nullptr;
    const GridFileInfo* grid = m_pMap->Grid();
    if (entry > 0 && entry < static_cast<int>(std::size(kShadings)) && grid != nullptr) {
        m_pShading = std::make_unique<CMapShading>(*grid, kShadings[entry].mode);
        if (m_pShading->Prepare() != 0) {
            SetStatus({tr("No shading: %1").arg(qt(m_pShading->Problem()))});
            m_pShading.reset();
        } else {
            m_wndPicture->m_fnUnderlay = [this](DrawingCanvas& canvas, const MapView& view) {
                if (m_pShading)
                    m_pShading->Draw(canvas, view, m_pMap->Order());
            };
            m_wndPicture->m_fnOverlay = [this](DrawingCanvas& canvas, const MapView& view) {
                if (m_pShading)
                    m_pShading->DrawScale(canvas, view);
            };
        }
    }
    m_wndPicture->update();
}

QMargins CPreviewWindow::Decoration(const QWidget* dialog) const {
    const QMargins own = frameMargins(this);
    if (!own.isNull())
        return own;
    // A resizable window's frame may have a grip below it that the fixed dialog's has not.
    return frameMargins(dialog) + QMargins(0, 0, 0, kGripRoom);
}

bool CPreviewWindow::Beside(const QWidget* dialog, QRect& place) const {
    const QScreen* screen = dialog->screen();
    if (screen == nullptr) {
        place = geometry();
        return true;
    }
    const QRect room = screen->availableGeometry();
    const QRect frame = frameOf(dialog);
    const QMargins decoration = Decoration(dialog);
    const int across = decoration.left() + decoration.right();
    const int down = decoration.top() + decoration.bottom();
    // Never smaller than its controls need: the window would grow past the room again. Their
    // needs are known once they are polished, as the first show would do.
    ensurePolished();
    const QSize needed = minimumSizeHint().expandedTo(minimumSize());
    const int least = qMax(kLeastPictureHeight + m_edtPlan->maximumHeight() + m_stStatus->height(),
                           needed.height());
    const int height = qMin(room.height() - down, this->height());
    if (height < least)
        return false;
    const int right = room.right() - frame.right() - kGap - across;
    const int left = frame.left() - room.left() - kGap - across;
    if (qMax(right, left) < qMax(kLeastWidth, needed.width()))
        return false;
    const int width = qMin(qMax(right, left), this->width());
    // The frame's top left: level with the dialog's, higher where the screen ends below.
    const int x = right >= left ? frame.right() + 1 + kGap : frame.left() - kGap - width - across;
    const int y = qMax(room.top(), qMin(frame.top(), room.bottom() + 1 - height - down));
    place = QRect(x + decoration.left(), y + decoration.top(), width, height);
    return true;
}

bool CPreviewWindow::PlaceBeside(QWidget* dialog) {
    QRect place;
    if (!Beside(dialog, place))
        return false;
    // The client's place, not a frame's position (move()): Qt then asks the window manager
    // for exactly that place, where it would otherwise offset a frame it has yet to learn.
    setGeometry(place);
    return true;
}

void CPreviewWindow::CheckPlace(bool last) {
    if (!m_bCheckPlace || !isWindow() || !isVisible())
        return;
    const bool framed = !frameMargins(this).isNull();
    if (framed || last) {
        m_bCheckPlace = false;
        m_pPlaceCheckEnd->stop();
    }
    const QWidget* dialog = parentWidget();
    if (dialog == nullptr || dialog->screen() == nullptr)
        return;
    QRect place;
    const QRect frame = frameOf(this);
    if (!Beside(dialog, place) || place.topLeft() != geometry().topLeft() ||
        !dialog->screen()->availableGeometry().contains(frame) || frame.intersects(frameOf(dialog)))
        emit misplaced();
}

bool CPreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_stStatus && event->type() == QEvent::Resize)
        FitStatus();
    if (watched == windowHandle() &&
        (event->type() == QEvent::Expose || event->type() == QEvent::Move ||
         event->type() == QEvent::Resize))
        // After the window has taken the event: the widget's geometry follows it then.
        QMetaObject::invokeMethod(
            this, [this] { CheckPlace(false); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CPreviewWindow::Dock(QWidget* dialog) {
    setParent(dialog, Qt::Widget);
    // A part of a window that may be small: the map and the plan give way to the template.
    setMinimumWidth(0);
    m_bDocked = true;
    m_bCheckPlace = false; // the dialog gives it its place now
    m_pPlaceCheckEnd->stop();
    m_wndPicture->setMinimumSize(kDockedPictureWidth, kDockedPictureHeight);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(kDockedSpacing);
    SetPlanFont();
    FitParts();
    FitStatusRoom();
    ensurePolished();
}

void CPreviewWindow::Undock(QWidget* dialog) {
    setParent(dialog, Qt::Window);
    setMinimumWidth(kLeastWidth);
    m_bDocked = false;
    m_wndPicture->setMinimumSize(kLeastWidth - 20, kLeastPictureHeight);
    layout()->setContentsMargins(m_margins);
    layout()->setSpacing(m_nSpacing);
    FitParts();
    SetPlanFont();
    FitStatusRoom();
}

void CPreviewWindow::SetPlanFont() {
    // The plan's fixed-pitch font, as much smaller than the system's as the window's font is
    // (the dialog's, shrunk to fit a small screen, when docked in it).
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal normal = QApplication::font().pointSizeF();
    if (normal > 0 && font().pointSizeF() > 0 && fixed.pointSizeF() > 0 &&
        font().pointSizeF() < normal)
        fixed.setPointSizeF(fixed.pointSizeF() * font().pointSizeF() / normal);
    m_stPlanHead->setFont(fixed);
    m_edtPlan->setFont(fixed);
    const QFontMetrics metrics(fixed);
    m_stPlanHead->setFixedHeight(metrics.lineSpacing() * (m_bCompact ? 1 : 2) + 2);
    // Its lines as the room allows, a few at least; the map takes the rest.
    const int frame = 2 * m_edtPlan->frameWidth() + 8;
    // Docked in a small window one line, under the scroll bar across.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_edtPlan->setMinimumHeight(m_bDocked ? metrics.lineSpacing() + frame + scrollBar
                                          : metrics.lineSpacing() * kPlanLinesLeast + frame);
    m_edtPlan->setMaximumHeight(metrics.lineSpacing() * kPlanLinesShown + frame);
}

void CPreviewWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_edtPlan != nullptr) {
        SetPlanFont();
        FitStatusRoom();
    }
}

void CPreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitParts();
    FitStatusRoom();
}

void CPreviewWindow::FitStatusRoom() {
    if (layout() == nullptr)
        return;
    const QMargins margins = layout()->contentsMargins();
    const int room = StatusRoom(width() - margins.left() - margins.right(), m_bCompact);
    if (m_stStatus->maximumHeight() == room)
        return;
    m_stStatus->setFixedHeight(room);
    // Laid out again now, not at the next turn of the event loop: nothing is drawn or
    // measured with the parts over each other.
    layout()->activate();
}

void CPreviewWindow::Refresh() {
    if (!isVisible())
        return;
    m_pCoalesce->stop();
    ++m_nRefreshes;
    const unsigned shown = m_pMap->GridCopied();
    m_model.Preview(m_state);
    m_pMap->ShowState(m_state);
    if (m_pMap->GridCopied() != shown) {
        // Another grid: its shading is its own.
        ShadingChosen(m_cbShading->currentIndex());
    }
    ShowPlan();
    m_btnFitLimits->setEnabled(m_state.hasPlan);
    m_wndPicture->Follow();
    m_wndPicture->update();
}

void CPreviewWindow::ShowPlan() {
    // A plan's total and column header above its lines, so a long list never hides them;
    // compact, the total alone, its table in the tooltip.
    const QStringList lines = PlanLines();
    const bool table = m_state.hasPlan && m_state.plan.result == 0 && lines.size() >= 2;
    QString head, tip;
    if (table && m_bCompact) {
        head = lines.last();
        const QString rows = lines.mid(0, lines.size() - 1).join(QLatin1Char('\n'));
        tip = QStringLiteral("<pre>") + rows.toHtmlEscaped() + QStringLiteral("</pre>");
    } else if (table) {
        head = lines.last() + QLatin1Char('\n') + lines.first();
    } else if (m_bCompact && !lines.isEmpty()) {
        head = lines.first();
    }
    m_stPlanHead->setText(head);
    m_stPlanHead->setToolTip(tip);
    const QString list = table ? lines.mid(1, lines.size() - 2).join(QLatin1Char('\n'))
                               : lines.join(QLatin1Char('\n'));
    m_edtPlan->setPlainText(list);
}
