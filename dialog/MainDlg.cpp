// The main dialog's Qt view: the controls from template 102, the status bar, the preview, and
// the forwarding of every event to the dialog model, whose state is painted back.
#include "MainDlg.h"

#include "DialogTemplate.h"
#include "DialogTexts.h"
#include "HelpFile.h"
#include "PreviewWindow.h"
#include "Services.h"
#include "ViewServices.h"
#include "WindowFrame.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The icon's resource lives in the static library; nothing else would pull it in.
static void loadResources() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(Tessel);
        return true;
    }();
    (void)loaded;
}

namespace {
constexpr int kStatusPane1Width = 130; // pixels
// The windows' layout in the user's settings: the preview's size beside the dialog, the
// docked window's size and its split (whether it was open: kPreviewOpenSetting).
const char* const kPreviewSizeSetting = "PreviewSize";
const char* const kDockedSizeSetting = "DockedSize";
const char* const kDockSplitSetting = "DockSplit";
constexpr int kLeastDockedWidth = 320; // pixels: the docked window's smallest size
constexpr int kLeastDockedHeight = 240;
// Fitting the template to a small screen: the font shrinks in steps, to 60 % at most.
constexpr int kScaleSteps = 8;
constexpr double kScaleStep = 0.97;
constexpr double kSmallestScale = 0.6;
constexpr int kStatusBarPadding = 8; // pixels around the status bar's text
constexpr int kPollMilliseconds = 100;
constexpr int kProgressMaximum = 100;
constexpr int kEditTextMargin = 4; // pixels between an edit's frame and its text, each side
constexpr int kDockGap = 6;        // pixels between the template and a docked preview
constexpr int kFrameChecks = 40;   // times the preview waits for the dialog's frame at start-up
constexpr int kFrameCheckInterval = 25; // milliseconds

// The typed edits whose every change the model hears of.
constexpr int kTypedEdits[] = {kIdNewFile,  kIdNewNorth,    kIdNewSouth,     kIdNewEast,
                               kIdNewWest,  kIdLocationLat, kIdLocationLong, kIdRadius};

QString qt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// Two whole numbers "A,B" (a size, a split) as the settings keep them; none when unreadable.
QString pairText(int a, int b) {
    return QString::number(a) + QLatin1Char(',') + QString::number(b);
}
std::optional<std::pair<int, int>> pairOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    bool first = false;
    bool second = false;
    if (parts.size() != 2)
        return std::nullopt;
    const int a = parts[0].toInt(&first);
    const int b = parts[1].toInt(&second);
    if (!first || !second || a <= 0 || b <= 0)
        return std::nullopt;
    return std::make_pair(a, b);
}

// Dialog units over the dialog's font. Windows' rule gives the base units: the average width
// of the 52 letters and the font's height; a dialog unit is a quarter of the first across and
// an eighth of the second down. The template was drawn for 8-point MS Sans Serif, narrower
// than most fonts elsewhere, so the bases grow until every text of the template fits its
// control and every edit shows a whole line: the layout keeps its proportions.
struct DialogUnits {
    double baseX;
    double baseY;
    explicit DialogUnits(const QFont& font) {
        QFontMetrics metrics(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
        baseY = metrics.height();
    }
    void fit(const ControlTemplate& row, const QWidget* widget) {
        QSize need = neededSize(row, widget);
        // One pixel more than needed: edges round to whole pixels.
        if (need.width() > 0)
            baseX = qMax(baseX, (need.width() + 1) * 4.0 / row.width);
        if (need.height() > 0)
            baseY = qMax(baseY, (need.height() + 1) * 8.0 / row.height);
    }
    int x(int du) const { return qRound(du * baseX / 4.0); }
    int y(int du) const { return qRound(du * baseY / 8.0); }
    QRect rect(int left, int top, int width, int height) const {
        return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
    }

private:
    static QSize neededSize(const ControlTemplate& row, const QWidget* widget) {
        QFontMetrics metrics(widget->font());
        QString text = QString::fromUtf8(row.text).remove(QLatin1Char('&'));
        switch (row.kind) {
        case ControlKind::Label:
            return QSize(metrics.horizontalAdvance(text), metrics.height());
        case ControlKind::GroupBox:
            return QSize(widget->minimumSizeHint().width(), 0);
        case ControlKind::Radio:
            return QSize(widget->sizeHint().width(), 0);
        case ControlKind::Button:
        case ControlKind::DefaultButton:
            return QSize(metrics.horizontalAdvance(text) +
                             2 * widget->style()->pixelMetric(QStyle::PM_ButtonMargin),
                         0);
        case ControlKind::Edit:
            return QSize(0, widget->minimumSizeHint().height());
        case ControlKind::Combo:
            break; // the closed box takes its own height
        }
        return QSize();
    }
};

// A group box drawn as Windows draws one: an etched frame whose top line runs through the
// middle of the title, so that controls placed just below the title clear the frame.
class CGroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFontMetrics metrics(font());
        QRect frame = rect().adjusted(0, metrics.height() / 2, -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.translated(1, 1));
        if (title().isEmpty())
            return;
        const int indent = metrics.averageCharWidth();
        QRect text(indent, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        painter.fillRect(text, palette().color(QPalette::Window));
        style()->drawItemText(&painter, text, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
};

// The style's own look with a focus frame drawn over every button, radio button and closed
// combo that has the focus: some styles show none on the default button or a drop-down list,
// and a keyboard user must see where the focus is at every Tab stop.
class CFocusStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        QProxyStyle::drawControl(element, option, painter, widget);
        if ((element == CE_PushButton || element == CE_RadioButton) &&
            (option->state & State_HasFocus))
            drawFocus(option->rect.adjusted(2, 2, -3, -3), option, painter);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox && (option->state & State_HasFocus))
            drawFocus(option->rect.adjusted(2, 2, -3, -3), option, painter);
    }

private:
    static void drawFocus(const QRect& rect, const QStyleOption* option, QPainter* painter) {
        painter->save();
        QPen pen(option->palette.color(QPalette::Highlight), 1, Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        painter->restore();
    }
};

// A small downward triangle, as on a drop-down list's button, in the text's colour.
QIcon dropDownIcon(const QColor& colour) {
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPointF corners[3] = {QPointF(3.5, 6), QPointF(12.5, 6), QPointF(8, 11)};
    painter.drawPolygon(corners, 3);
    return QIcon(picture);
}

QStyle* focusStyle() {
    static CFocusStyle* style = [] {
        auto* made = new CFocusStyle;
        made->setParent(qApp); // lives as long as the application
        return made;
    }();
    return style;
}

QWidget* createControl(const ControlTemplate& row, QWidget* parent) {
    const QString text = QString::fromUtf8(row.text);
    QWidget* widget = nullptr;
    switch (row.kind) {
    case ControlKind::GroupBox: {
        auto* box = new CGroupFrame(text, parent);
        box->setFocusPolicy(Qt::NoFocus);
        widget = box;
        break;
    }
    case ControlKind::Label: {
        auto* label = new QLabel(text, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(row.styles & kStyleReadOnly);
        edit->setFrame(row.styles & kStyleBorder);
        if (row.styles & kStyleRightAlign)
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (row.styles & kStyleReadOnly) {
            // A read-only edit shows the dialog's face, as a display rather than an input.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        widget = edit;
        break;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(text, parent);
        button->setDefault(row.kind == ControlKind::DefaultButton);
        widget = button;
        break;
    }
    case ControlKind::Radio:
        widget = new QRadioButton(text, parent);
        break;
    case ControlKind::Combo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setInsertPolicy(QComboBox::InsertAtBottom);
        widget = combo;
        break;
    }
    }

    if (row.kind != ControlKind::GroupBox && row.kind != ControlKind::Label)
        widget->setFocusPolicy((row.styles & kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    if (row.kind == ControlKind::Button || row.kind == ControlKind::DefaultButton ||
        row.kind == ControlKind::Radio || row.kind == ControlKind::Combo)
        widget->setStyle(focusStyle());
    widget->setObjectName(QStringLiteral("control%1").arg(row.id));
    return widget;
}

void placeControl(const ControlTemplate& row, QWidget* widget, const DialogUnits& units) {
    QRect place = units.rect(row.x, row.y, row.width, row.height);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The template's height includes the dropped list; the closed box has its own.
        int closed = combo->sizeHint().height();
        combo->setMaxVisibleItems(qMax(1, static_cast<int>((place.height() - closed) / units.baseY)));
        place.setHeight(closed);
    }
    widget->setGeometry(place);
}

// Every enabled command and editable text of the dialog, switched off for the run and back.
class CCommandLock {
public:
    explicit CCommandLock(QWidget* dialog) {
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isEnabled()) {
                b->setEnabled(false);
                m_disabled.push_back(b);
            }
        for (QComboBox* c : dialog->findChildren<QComboBox*>())
            if (c->isEnabled()) {
                c->setEnabled(false);
                m_disabled.push_back(c);
            }
        // The focused edit keeps the focus (so no focus handler, nor the extension warning's
        // box, runs in the middle of a run): it is made read-only and only painted as
        // disabled. Every other typed edit is disabled.
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>()) {
            if (e->isReadOnly() || !e->isEnabled())
                continue;
            if (e->hasFocus()) {
                m_readOnly.push_back({e, e->palette()});
                QPalette looks = e->palette();
                for (QPalette::ColorRole role : {QPalette::Base, QPalette::Text})
                    looks.setColor(QPalette::Active, role,
                                   looks.color(QPalette::Disabled, role == QPalette::Base
                                                                       ? QPalette::Window
                                                                       : QPalette::Text));
                looks.setColor(QPalette::Inactive, QPalette::Base,
                               looks.color(QPalette::Active, QPalette::Base));
                looks.setColor(QPalette::Inactive, QPalette::Text,
                               looks.color(QPalette::Active, QPalette::Text));
                e->setPalette(looks);
                e->setReadOnly(true);
            } else {
                e->setEnabled(false);
                m_disabled.push_back(e);
            }
        }
    }
    ~CCommandLock() {
        for (auto& w : m_disabled)
            if (w)
                w->setEnabled(true);
        for (auto& [e, palette] : m_readOnly)
            if (e) {
                e->setReadOnly(false);
                e->setPalette(palette);
            }
    }

private:
    std::vector<QPointer<QWidget>> m_disabled;
    std::vector<std::pair<QPointer<QLineEdit>, QPalette>> m_readOnly;
};

} // namespace

CMainDlg::CMainDlg(CDialogServices& services, std::FILE* logFile, const QString& logPath,
                   QWidget* parent)
    : QDialog(parent), m_services(services) {
    loadResources();
    m_viewServices = std::make_unique<CViewServices>(services, this);
    m_viewServices->m_fnBeforeModal = [this] { Paint(); };
    m_model = std::make_unique<CDialogModel>(*m_viewServices, logFile, utf8(logPath));
    m_model->m_strAppName = utf8(QCoreApplication::applicationName());
    m_model->m_fnChanged = [this] { Paint(); };
    m_hIcon = QIcon(QString::fromUtf8(kIconResource));
    BuildTemplate();
    m_pPreview = new CPreviewWindow(*m_model, this);
    connect(m_pPreview, &CPreviewWindow::misplaced, this, [this] { PreviewMisplaced(); });
    ConnectControls();
    Paint();
}

CMainDlg::~CMainDlg() {
    m_model->m_fnChanged = nullptr;
    m_viewServices->m_fnBeforeModal = nullptr;
}

void CMainDlg::BuildTemplate() {
    setWindowTitle(QString::fromUtf8(kDialogCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    setAcceptDrops(true);

    // The controls sit on a page of the template's size; the page scrolls only when the
    // screen is too small for it (a large scale factor, a small screen).
    m_pScroll = new QScrollArea(this);
    m_pScroll->setObjectName(QStringLiteral("templateScroll"));
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setWidgetResizable(false);
    m_pPage = new QWidget;
    m_pPage->setObjectName(QStringLiteral("templatePage"));
    // In place before any control is made: the default button finds its dialog through its
    // parents when it is made.
    m_pScroll->setWidget(m_pPage);

    for (const ControlTemplate& row : dialogTemplate()) {
        QWidget* widget = createControl(row, m_pPage);
        m_placed.emplace_back(&row, widget);
        if (row.id != kIdNone)
            m_controls[row.id] = widget;
    }
    // The limits a location and radius give, where the limits set's longitudes lie.
    m_stLocationSquare = new QLabel(m_pPage);
    m_stLocationSquare->setObjectName(QStringLiteral("locationSquare"));
    m_stLocationSquare->setTextFormat(Qt::PlainText);
    m_stLocationSquare->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The preview's button lives outside the template: the template's controls keep their
    // places and tab order.
    m_btnPreview = new QPushButton(QString::fromUtf8(kPreviewText), m_pPage);
    m_btnPreview->setObjectName(QStringLiteral("previewButton"));
    m_btnPreview->setToolTip(QString::fromUtf8(kPreviewTip));
    m_btnPreview->setAutoDefault(false);
    // The open grid's GS_TYPE, right of "File type:".
    m_stGridUnit = new QLabel(m_pPage);
    m_stGridUnit->setObjectName(QStringLiteral("gridUnit"));
    m_stGridUnit->setTextFormat(Qt::PlainText);
    m_stGridUnit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_stGridUnit->setToolTip(QStringLiteral("The unit of the header's angles (GS_TYPE)"));
    // The new grid's VERSION, before Extract, right of the new name's label.
    m_stNewVersion = new QLabel(m_pPage);
    m_stNewVersion->setObjectName(QStringLiteral("newVersion"));
    m_stNewVersion->setTextFormat(Qt::PlainText);
    m_stNewVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_stNewVersion->setToolTip(QString::fromUtf8(kNewVersionTip));
    // The recent grid files: a button inside the grid's name, the context menu of Browse and
    // Alt+R from anywhere in the dialog.
    m_pRecentMenu = new QMenu(this);
    m_pRecentMenu->setObjectName(QStringLiteral("recentFiles"));
    QAction* recent = Edit(kIdParentFile)->addAction(dropDownIcon(palette().color(QPalette::Text)),
                                                      QLineEdit::TrailingPosition);
    recent->setObjectName(QStringLiteral("recentFilesAction"));
    recent->setToolTip(QString::fromUtf8(kRecentTip));
    connect(recent, &QAction::triggered, this, [this] {
        QLineEdit* edit = Edit(kIdParentFile);
        ShowRecentMenu(edit->mapToGlobal(edit->rect().bottomRight()));
    });
    Button(kIdBrowse)->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Button(kIdBrowse), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowRecentMenu(Button(kIdBrowse)->mapToGlobal(at));
    });
    auto* recentKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_R), this);
    connect(recentKey, &QShortcut::activated, this, [this] {
        QPushButton* browse = Button(kIdBrowse);
        ShowRecentMenu(browse->mapToGlobal(browse->rect().bottomLeft()));
    });

    PlaceTemplate();
    ScaleToScreen();
    FitToScreen();

    // The form the edits take, shown while they are empty (27.3015 is 27 deg 30' 15").
    for (int id : kTypedEdits)
        if (CDialogModel::IsAngleEdit(id))
            Edit(id)->setPlaceholderText(QStringLiteral("D.MMSS"));
    Edit(kIdRadius)->setPlaceholderText(QStringLiteral("metres"));
    // The data exchange's start: every edit empty, the first radio of the group checked.
    Radio(kIdNsewRadio)->setChecked(true);
}

void CMainDlg::ConnectControls() {
    connect(Button(kIdBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(Button(kIdExtract), &QPushButton::clicked, this, [this] { OnExtract(); });
    connect(Combo(kIdSubGrid), &QComboBox::activated, this,
            [this](int index) { m_model->SubGridChosen(index); });
    connect(Button(kIdSaveAs), &QPushButton::clicked, this, [this] { m_model->SaveAsPressed(); });
    connect(Button(kIdHelp), &QPushButton::clicked, this, [this] { OnHelpButton(); });
    connect(Combo(kIdAdoptLimits), &QComboBox::activated, this,
            [this](int index) { m_model->AdoptChosen(index); });
    for (int id : {kIdLocationRadio, kIdNsewRadio})
        connect(Radio(id), &QRadioButton::clicked, this, [this] { OnLimitsMode(); });
    connect(Button(kIdExit), &QPushButton::clicked, this, &CMainDlg::accept);
    connect(m_btnPreview, &QPushButton::clicked, this, [this] { ShowPreview(); });
    // The focus notifications of the edits arrive through eventFilter.
    for (int id : kTypedEdits)
        Edit(id)->installEventFilter(this);
    // The open grid's path is shown, not typed; Browse proposes what it shows.
    for (int id : {kIdParentFile, kIdNewFile, kIdNewNorth, kIdNewSouth, kIdNewEast, kIdNewWest,
                   kIdLocationLat, kIdLocationLong, kIdRadius}) {
        QLineEdit* edit = Edit(id);
        connect(edit, &QLineEdit::textChanged, this,
                [this, id](const QString& text) { m_model->TextChanged(id, utf8(text)); });
    }
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_nMouseEntryEdit != kIdNone && watched == Control(m_nMouseEntryEdit)) {
        // The press that gave the edit its focus: the whole text stays selected, as after
        // Tab, so that typing replaces the value rather than going into the middle of it.
        m_nMouseEntryEdit = kIdNone;
        return true;
    }
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
        // A context menu takes the focus only for a moment: no edit notification then.
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (int id : kTypedEdits) {
            QLineEdit* edit = Edit(id);
            if (edit != watched)
                continue;
            if (event->type() == QEvent::FocusOut) {
                if (id == kIdNewFile || CDialogModel::IsAngleEdit(id)) {
                    m_nMouseEntryEdit = kIdNone;
                    m_model->FocusLeft(id, isActiveWindow());
                }
            } else if (CDialogModel::IsAngleEdit(id)) {
                m_model->FocusEntered(id);
                // Painted now, also when the focus came from a paint (a refusal's focus).
                SetFittedText(edit, qt(m_model->Text(id)));
                edit->selectAll(); // also puts the cursor, and so the view, at the end
                // Focus by a click arrives before the click's press.
                m_nMouseEntryEdit =
                    static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason
                        ? id
                        : int(kIdNone);
            }
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* CMainDlg::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}
QLineEdit* CMainDlg::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}
QComboBox* CMainDlg::Combo(int id) const {
    return qobject_cast<QComboBox*>(Control(id));
}
QPushButton* CMainDlg::Button(int id) const {
    return qobject_cast<QPushButton*>(Control(id));
}
QRadioButton* CMainDlg::Radio(int id) const {
    return qobject_cast<QRadioButton*>(Control(id));
}

int CMainDlg::DoModal() {
    OnInitDialog();
    return exec();
}

bool CMainDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);
    OnLimitsMode();
    m_model->Initialise(utf8(m_strStartupGrid));
    Paint();
    // The preview as it was left: open again once the dialog is on the screen.
    if (m_services.ReadUserSetting(QString::fromUtf8(kPreviewOpenSetting)) == QLatin1String("1"))
        QTimer::singleShot(0, this, [this] { ShowPreviewWhenFramed(kFrameChecks); });
    return false;
}

void CMainDlg::OnBrowse() {
    m_model->BrowsePressed();
}

void CMainDlg::OnLimitsMode() {
    m_model->LimitsModeChosen(Radio(kIdNsewRadio)->isChecked());
}

void CMainDlg::SetFittedText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text)
        edit->setText(text);
    // The template's edits were made for the unsigned form and short counts; a hemisphere
    // letter or a long count makes the text longer, and a digit or letter cut off at the
    // edge would hide what it tells. Where it does not fit, the font shrinks a little.
    QFont shown = font();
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
    if (!edit->hasFocus())
        edit->setCursorPosition(0);
}

void CMainDlg::Paint() {
    if (m_bPainting) {
        m_bPaintAgain = true; // a change while painting (a focus moved): once more after
        return;
    }
    m_bPainting = true;
    do {
        m_bPaintAgain = false;
        const CDialogModel& model = *m_model;
        for (const auto& [row, widget] : m_placed) {
            if (row->id == kIdNone)
                continue;
            if (!m_bLocked && widget->isEnabled() != model.Enabled(row->id))
                widget->setEnabled(model.Enabled(row->id));
            if (widget->isVisibleTo(m_pPage) != model.Visible(row->id))
                widget->setVisible(model.Visible(row->id));
            if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
                const QString text = qt(model.Text(row->id));
                if (isFittedDisplay(row->id)) {
                    if (edit->text() != text || !edit->hasFocus())
                        SetFittedText(edit, text);
                } else if (edit->text() != text) {
                    edit->setText(text);
                    edit->setCursorPosition(0);
                }
            }
        }
        if (m_nEntriesPainted != model.EntriesRevision()) {
            m_nEntriesPainted = model.EntriesRevision();
            for (int id : {kIdSubGrid, kIdAdoptLimits}) {
                QComboBox* combo = Combo(id);
                combo->clear();
                for (const std::string& entry : model.Entries(id))
                    combo->addItem(qt(entry));
            }
        }
        for (int id : {kIdSubGrid, kIdAdoptLimits})
            if (Combo(id)->currentIndex() != model.Selected(id))
                Combo(id)->setCurrentIndex(model.Selected(id));
        const bool nsew = model.m_bNSEWLimits != 0;
        if (Radio(kIdNsewRadio)->isChecked() != nsew)
            Radio(nsew ? kIdNsewRadio : kIdLocationRadio)->setChecked(true);
        m_btnPreview->setEnabled(!m_bLocked);
        const std::string version = model.NewVersionText();
        const QString versionText =
            version.empty() ? QString() : QStringLiteral("Version: ") + qt(version);
        SetFittedLabel(m_stNewVersion, versionText);
        SetFittedLabel(m_stGridUnit, qt(model.GridUnitText()));
        PaintLocationSquare();
        if (model.HasToolTips() && !m_bToolTips)
            CreateToolTips();
        if (model.HasStatusBar() && m_wndStatusBar == nullptr)
            CreateStatusBar();
        for (int pane = 0; pane < 2; ++pane)
            if (QLabel* label = StatusPane(pane); label != nullptr && label->text() != qt(model.PaneText(pane)))
                label->setText(qt(model.PaneText(pane)));
        if (model.PaneBordered() && StatusPane(1) != nullptr)
            StatusPane(1)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (const int id = m_model->TakeFocusRequest(); id != kIdNone)
            if (QWidget* target = Control(id);
                target != nullptr && model.Visible(id) && target->isEnabled())
                target->setFocus(Qt::OtherFocusReason);
    } while (m_bPaintAgain);
    m_bPainting = false;
    if (m_pPreview != nullptr)
        m_pPreview->ModelChanged();
}

void CMainDlg::SetFittedLabel(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    QFont shown = font();
    for (int step = 0; step < kFitSteps &&
                       QFontMetrics(shown).horizontalAdvance(text) > label->width();
         ++step)
        if (shown.pointSizeF() > 0)
            shown.setPointSizeF(shown.pointSizeF() * kFitFactor);
    label->setFont(shown);
    label->setText(text);
}

void CMainDlg::PaintLocationSquare() {
    const bool shown = m_model->m_bNSEWLimits == 0;
    m_stLocationSquare->setVisible(shown);
    QStringList lines;
    for (const std::string& line : m_model->LocationSquareLines())
        lines << qt(line);
    const QString text = lines.join(QLatin1Char('\n'));
    if (m_stLocationSquare->text() == text)
        return;
    // Its place was made for the display form without letter: a little smaller where the
    // letters would not fit.
    QFont shrunk = font();
    auto widest = [&] {
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, QFontMetrics(shrunk).horizontalAdvance(line));
        return width;
    };
    for (int step = 0; step < kFitSteps && widest() > m_stLocationSquare->width(); ++step)
        if (shrunk.pointSizeF() > 0)
            shrunk.setPointSizeF(shrunk.pointSizeF() * kFitFactor);
    m_stLocationSquare->setFont(shrunk);
    m_stLocationSquare->setText(text);
}

void CMainDlg::CreateToolTips() {
    for (int id : kToolTipControls)
        Control(id)->setToolTip(qt(stringResource(id)));
    m_bToolTips = true;
}

void CMainDlg::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_wndStatusBar->setSizeGripEnabled(false);
    m_wndStatusBar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); }"));

    m_statusPanes[0] = new QLabel(qt(m_model->PaneText(0)));
    m_statusPanes[1] = new QLabel(qt(m_model->PaneText(1)));
    m_statusPanes[1]->setFixedWidth(kStatusPane1Width);
    for (QLabel* pane : m_statusPanes)
        pane->setTextFormat(Qt::PlainText);
    m_wndStatusBar->addWidget(m_statusPanes[0], 1);
    m_wndStatusBar->addPermanentWidget(m_statusPanes[1]);

    // The dialog grows by the bar's height; the controls keep their places above it.
    FitToScreen();
    m_wndStatusBar->show();
}

void CMainDlg::PlaceTemplate() {
    DialogUnits units(font());
    for (const auto& [row, widget] : m_placed)
        units.fit(*row, widget);
    for (const auto& [row, widget] : m_placed)
        placeControl(*row, widget, units);
    m_baseUnits = QSizeF(units.baseX, units.baseY);
    auto placeOf = [&units](const ExtraPlace& p) { return units.rect(p.x, p.y, p.width, p.height); };
    m_stLocationSquare->setGeometry(placeOf(kLocationSquarePlace));
    m_btnPreview->setGeometry(placeOf(kPreviewButtonPlace));
    m_stNewVersion->setGeometry(placeOf(kNewVersionPlace));
    m_stGridUnit->setGeometry(placeOf(kGridUnitPlace));
    m_sizeTemplate = units.rect(0, 0, kDialogWidthDu, kDialogHeightDu).size();
    m_pPage->setFixedSize(m_sizeTemplate);
}

QSize CMainDlg::ScreenRoom() const {
    QScreen* where = screen();
    if (where == nullptr)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Room for the window manager's frame, which is not known before the first show.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int border = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8;
    return where->availableGeometry().size() - QSize(border, titleBar + border);
}

void CMainDlg::ScaleToScreen() {
    // The status bar comes later (with the first grid); its height counts already.
    const int barHeight = QFontMetrics(font()).height() + kStatusBarPadding;
    const QSize room = ScreenRoom();
    auto fits = [&] {
        return m_sizeTemplate.width() <= room.width() &&
               m_sizeTemplate.height() + barHeight <= room.height();
    };
    if (fits())
        return; // the template's own layout, untouched
    // A smaller font, and the template laid out over it again: the layout keeps its
    // proportions, every control stays in sight. Below a legible size the page scrolls.
    const QFont start = font();
    const qreal startSize = start.pointSizeF() > 0 ? start.pointSizeF() : start.pixelSize();
    qreal factor = qMin(qreal(room.width()) / m_sizeTemplate.width(),
                        qreal(room.height() - barHeight) / m_sizeTemplate.height());
    for (int step = 0; step < kScaleSteps && factor >= kSmallestScale && !fits(); ++step) {
        QFont smaller = start;
        if (start.pointSizeF() > 0)
            smaller.setPointSizeF(startSize * factor);
        else
            smaller.setPixelSize(qMax(1, qRound(startSize * factor)));
        setFont(smaller);
        PlaceTemplate();
        factor *= kScaleStep;
    }
}

void CMainDlg::FitToScreen() {
    const int barHeight = m_wndStatusBar != nullptr ? m_wndStatusBar->sizeHint().height() : 0;
    const QSize wanted(m_sizeTemplate.width(), m_sizeTemplate.height() + barHeight);
    QSize client = wanted;
    const QSize room = ScreenRoom();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (wanted.width() > room.width() || wanted.height() > room.height()) {
        // Still too large: as large as the screen allows, the page scrolling in it.
        client = QSize(qMin(wanted.width() + bar, room.width()),
                       qMin(wanted.height() + bar, room.height()));
    }
    if (m_bDocked) {
        // Shared with the preview: a window the user may resize within the screen, the
        // template and the preview split by a handle.
        QSize least(kLeastDockedWidth, kLeastDockedHeight);
        if (m_pSplitter != nullptr)
            least = least.expandedTo(m_pSplitter->minimumSizeHint() + QSize(0, barHeight));
        setMinimumSize(least.boundedTo(room));
        setMaximumSize(room);
        LayoutDocked();
        return;
    }
    setFixedSize(client);
    m_pScroll->setGeometry(0, 0, client.width(), client.height() - barHeight);
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->setGeometry(0, client.height() - barHeight, client.width(), barHeight);
}

void CMainDlg::LayoutDocked() {
    if (m_pSplitter == nullptr)
        return;
    const int barHeight = m_wndStatusBar != nullptr ? m_wndStatusBar->sizeHint().height() : 0;
    m_pSplitter->setGeometry(0, 0, width(), height() - barHeight);
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (m_bDocked)
        LayoutDocked();
}

QLabel* CMainDlg::StatusPane(int pane) const {
    return pane >= 0 && pane < 2 ? m_statusPanes[pane] : nullptr;
}

void CMainDlg::ShowPreview() {
    if (m_pPreview->isVisible()) {
        m_pPreview->raise();
        return;
    }
    if (!m_bDocked) {
        // The size it had last, where the screen holds it beside the dialog.
        if (const auto size = pairOf(m_services.ReadUserSetting(kPreviewSizeSetting)))
            m_pPreview->resize(qMax(size->first, m_pPreview->minimumWidth()),
                               qMax(size->second, m_pPreview->minimumHeight()));
        if (m_pPreview->PlaceBeside(this) || (MakeRoomBeside() && m_pPreview->PlaceBeside(this))) {
            m_pPreview->show();
            m_pPreview->raise();
            return;
        }
        DockPreview();
    }
    m_pPreview->show();
}

void CMainDlg::ShowPreviewWhenFramed(int checks) {
    if (!isVisible() || m_pPreview->isVisible())
        return;
    // Under X11 the window manager frames (and may place) the dialog a moment after it is
    // shown: the preview goes beside the frame it then has.
    if (checks > 0 && frameMargins(this).isNull() &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        QTimer::singleShot(kFrameCheckInterval, this,
                           [this, checks] { ShowPreviewWhenFramed(checks - 1); });
        return;
    }
    ShowPreview();
}

void CMainDlg::PreviewMisplaced() {
    // Not where it was put once the window manager had framed it: beside the frames as they
    // are known now, else in the dialog's window.
    if (m_bDocked || !m_pPreview->isVisible())
        return;
    if (m_pPreview->PlaceBeside(this) || (MakeRoomBeside() && m_pPreview->PlaceBeside(this)))
        return;
    DockPreview();
    m_pPreview->show();
}

bool CMainDlg::MakeRoomBeside() {
    // The screen is wide enough for both side by side, only not on either side of the dialog
    // where it stands: the two are centred on the screen together, the dialog on the left.
    QScreen* where = screen();
    if (where == nullptr)
        return false;
    const QRect room = where->availableGeometry();
    const QRect frame = frameOf(this);
    const QMargins decoration = m_pPreview->Decoration(this);
    const int across = decoration.left() + decoration.right();
    const int previewWidth =
        qMax(m_pPreview->minimumSizeHint().width(), m_pPreview->minimumWidth()) + across;
    const int together = frame.width() + kDockGap + previewWidth;
    if (together > room.width())
        return false;
    const int wanted = frame.width() + kDockGap + qMax(previewWidth, m_pPreview->width() + across);
    const int left = room.left() + (room.width() - qMin(room.width(), wanted)) / 2;
    moveFrameTo(this, QPoint(qMax(room.left(), left), frame.top()));
    return true;
}

void CMainDlg::DockPreview() {
    // No room beside the dialog on this screen: the preview shares the dialog's window, beside
    // the template where the template keeps its whole width (its page scrolls only up and
    // down) and the map its least, else below it.
    const QSize room = ScreenRoom();
    const QSize page = m_sizeTemplate;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_bDocked = true;
    m_pPreview->Dock(this);
    const QSize least = m_pPreview->minimumSizeHint();
    const int usable = qMin(page.width() + bar, room.width());
    const bool beside = room.width() - usable - kDockGap >= least.width();
    m_pSplitter = new QSplitter(beside ? Qt::Horizontal : Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("dockSplitter"));
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->setHandleWidth(kDockGap);
    m_pSplitter->addWidget(m_pScroll);
    m_pSplitter->addWidget(m_pPreview);
    // Shown before the split is set: a part closed before (Escape) would keep no room.
    m_pPreview->show();
    m_pSplitter->setStretchFactor(1, 1);
    m_pPreview->setMinimumSize(0, 0);
    // Neither the handle nor the window's size squeezes the template's controls out of
    // sight across; down, its page scrolls (the scroll area's own least height would push
    // the preview out of a short window).
    m_pScroll->setMinimumSize(usable, 1);

    QSize size = room;
    if (const auto kept = pairOf(m_services.ReadUserSetting(kDockedSizeSetting)))
        size = QSize(qMin(kept->first, room.width()), qMin(kept->second, room.height()));
    FitToScreen();
    resize(size.expandedTo(minimumSize()));
    const int barHeight = m_wndStatusBar != nullptr ? m_wndStatusBar->sizeHint().height() : 0;
    const int along = beside ? size.width() : size.height() - barHeight;
    // Below, the map's usable height comes before more of the template: its page scrolls.
    const int previewPart = qMax(least.height(), m_pPreview->UsableHeight(size.width()));
    const int pagePart =
        beside ? usable : qMax(0, qMin(page.height() + bar, along - kDockGap - previewPart));
    QList<int> sizes = {pagePart, along - pagePart - kDockGap};
    if (const auto kept = pairOf(m_services.ReadUserSetting(kDockSplitSetting)))
        sizes = {kept->first, kept->second};
    m_pSplitter->setSizes(sizes);
    m_pSplitter->show();
    LayoutDocked();
    if (QScreen* where = screen())
        moveFrameTo(this, where->availableGeometry().topLeft());
}

void CMainDlg::UndockPreview() {
    SaveLayout(); // the shared window's size and split, for the next time it is shared
    m_pPreview->hide();
    m_services.WriteUserSetting(QString::fromUtf8(kPreviewOpenSetting), QStringLiteral("0"));
    m_pScroll->setParent(this);
    m_pScroll->setMinimumSize(0, 0);
    m_pPreview->Undock(this);
    delete m_pSplitter;
    m_pSplitter = nullptr;
    m_bDocked = false;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_pScroll->show();
    FitToScreen();
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->raise();
}

void CMainDlg::SaveLayout() {
    m_services.WriteUserSetting(QString::fromUtf8(kPreviewOpenSetting),
                                m_pPreview->isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    if (m_bDocked && m_pSplitter != nullptr) {
        m_services.WriteUserSetting(QString::fromUtf8(kDockedSizeSetting),
                                    pairText(width(), height()));
        const QList<int> sizes = m_pSplitter->sizes();
        if (sizes.size() == 2 && sizes[0] > 0 && sizes[1] > 0)
            m_services.WriteUserSetting(QString::fromUtf8(kDockSplitSetting),
                                        pairText(sizes[0], sizes[1]));
    } else if (m_pPreview->isVisible()) {
        m_services.WriteUserSetting(QString::fromUtf8(kPreviewSizeSetting),
                                    pairText(m_pPreview->width(), m_pPreview->height()));
    }
}

void CMainDlg::done(int result) {
    SaveLayout();
    QDialog::done(result);
}

void CMainDlg::FillRecentMenu() {
    m_pRecentMenu->clear();
    const std::vector<std::string>& files = m_model->RecentFiles();
    if (files.empty()) {
        m_pRecentMenu->addAction(QString::fromUtf8(kNoRecentText))->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString path = qt(files[i]);
        // Numbered for the keyboard; a '&' of the path itself is shown, not taken as a mark.
        QString text = path;
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (i < 9)
            text = QLatin1Char('&') + QString::number(i + 1) + QLatin1Char(' ') + text;
        QAction* action = m_pRecentMenu->addAction(text);
        action->setData(path);
        connect(action, &QAction::triggered, this,
                [this, path] { m_model->OpenPressed(utf8(path)); });
    }
}

void CMainDlg::ShowRecentMenu(const QPoint& where) {
    if (m_model->ExtractionRunning() || m_bLocked)
        return;
    FillRecentMenu();
    m_pRecentMenu->popup(where);
}

void CMainDlg::OnHelpButton() {
    std::vector<std::string> places;
    for (const QString& place : helpFileLocations())
        places.push_back(utf8(place));
    m_model->HelpPressed(utf8(findHelpFile()), places);
}

void CMainDlg::OnExtract() {
    if (m_model->ExtractionRunning())
        return; // never a second worker
    if (m_model->BeginExtract())
        RunWorker();
}

void CMainDlg::RunWorker() {
    // Disabling the focused button or combo would push the focus along the tab chain: leave
    // it nowhere for the run and give it back afterwards. An edit keeps it (edits are only
    // made read-only), so no focus notification runs in the middle of a run.
    QPointer<QWidget> focused = focusWidget();
    if (qobject_cast<QLineEdit*>(focused) != nullptr)
        focused = nullptr;
    if (focused)
        focused->clearFocus();
    m_bLocked = true;
    auto lock = std::make_unique<CCommandLock>(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);

    QProgressBar* progress = nullptr;
    if (m_wndStatusBar != nullptr) {
        progress = new QProgressBar(m_wndStatusBar);
        progress->setRange(0, kProgressMaximum);
        progress->setTextVisible(false);
        if (QLabel* pane = StatusPane(1))
            progress->setGeometry(pane->geometry());
        progress->show();
    }

    const bool started = m_model->StartWorker();
    if (started) {
        // The display gets one more update after the poll that sees the flag clear.
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            const bool done = m_model->WorkerDone();
            m_model->PollWorker();
            if (progress != nullptr)
                progress->setValue(m_model->Progress());
            Paint();
            update();
            if (done)
                loop.quit();
        });
        poll.start();
        loop.exec();
    }

    delete progress;
    QApplication::restoreOverrideCursor();
    lock.reset();
    m_bLocked = false;
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
    m_model->FinishExtract(started);
}

namespace {
// The one local grid file a drop carries (by its name's type), or empty text.
QString droppedGrid(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().constFirst().isLocalFile())
        return QString();
    const QString path = QDir::toNativeSeparators(data->urls().constFirst().toLocalFile());
    const QString type = QFileInfo(path).suffix();
    for (const char* grid : {"gsb", "asc", "tif", "tiff"})
        if (type.compare(QLatin1String(grid), Qt::CaseInsensitive) == 0)
            return path;
    return QString();
}
} // namespace

void CMainDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_model->ExtractionRunning() && !droppedGrid(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainDlg::dropEvent(QDropEvent* event) {
    const QString path = droppedGrid(event->mimeData());
    if (path.isEmpty() || m_model->ExtractionRunning())
        return;
    event->acceptProposedAction();
    m_model->OpenPressed(utf8(path));
}

void CMainDlg::accept() {
    if (m_model->CloseRequested(false))
        QDialog::accept();
}

void CMainDlg::reject() {
    const bool byEscape = !m_bClosing;
    m_bClosing = false;
    if (byEscape && m_pPreview->isVisible() && !m_model->ExtractionRunning()) {
        // Escape closes the preview first, not the program: a docked one leaves the window
        // to the template again.
        if (m_bDocked)
            UndockPreview();
        else
            m_pPreview->close();
        return;
    }
    if (m_model->CloseRequested(byEscape))
        QDialog::reject();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    if (!m_model->CloseRequested(false)) {
        event->ignore();
        return;
    }
    m_bClosing = true;
    QDialog::closeEvent(event);
    m_bClosing = false;
}
