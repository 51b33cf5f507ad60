// The frame of the main dialog: its controls from template 102, the message map, start-up,
// tooltips, the status bar, the log banner and Help.
#include "MainDlg.h"
#include "PreviewWindow.h"

#include "DialogTemplate.h"
#include "HelpFile.h"
#include "RegistryReader.h"
#include "Version.h"
#include "Services.h"
#include "TextOut.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>

#include <cstring>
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
constexpr const char* kNoGridSpecified = "no_grid_specified";
constexpr int kStatusPane1Width = 130; // pixels
constexpr int kTimeTextSize = 100;
// The square of the location mode, in dialog units: where the limits set's longitude edits
// are, which that mode hides.
constexpr int kSquareX = 159;
constexpr int kSquareY = 200;
constexpr int kSquareWidth = 52;
constexpr int kSquareHeight = 45;
// Fitting the template to a small screen: the font shrinks in steps, to 60 % at most.
constexpr int kScaleSteps = 8;
constexpr double kScaleStep = 0.97;
constexpr double kSmallestScale = 0.6;
constexpr int kStatusBarPadding = 8; // pixels around the status bar's text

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

// The angle edits whose focus changes the limits entry handles, and the new file's edit.
constexpr int kAngleEdits[] = {kIdNewNorth, kIdNewEast, kIdNewSouth,
                               kIdNewWest,  kIdLocationLat, kIdLocationLong};

bool isAngleEdit(int id) {
    for (int angle : kAngleEdits)
        if (angle == id)
            return true;
    return false;
}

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
} // namespace

CMainDlg::CMainDlg(CDialogServices& services, std::FILE* logFile, const QString& logPath,
                   QWidget* parent)
    : QDialog(parent), m_pLogFile(logFile), m_services(services), m_logPath(logPath) {
    loadResources();
    m_hIcon = QIcon(QString::fromUtf8(kIconResource));
    BuildTemplate();
    ConnectMessageMap();
    m_pPreview = new CPreviewWindow(*this);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::BuildTemplate() {
    setWindowTitle(QString::fromUtf8(kDialogCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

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

    PlaceTemplate();
    ScaleToScreen();
    FitToScreen();

    // The form the edits take, shown while they are empty (27.3015 is 27 deg 30' 15").
    for (int id : kAngleEdits)
        Edit(id)->setPlaceholderText(QStringLiteral("D.MMSS"));
    Edit(kIdRadius)->setPlaceholderText(QStringLiteral("metres"));

    m_cbAdoptLimits = Combo(kIdAdoptLimits);
    // The data exchange's start: every edit empty, the first radio of the group checked.
    Radio(kIdNsewRadio)->setChecked(true);
}

void CMainDlg::ConnectMessageMap() {
    connect(Button(kIdBrowse), &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(Button(kIdExtract), &QPushButton::clicked, this, [this] { OnExtract(); });
    connect(Combo(kIdSubGrid), &QComboBox::activated, this, [this] { OnSelectSubGrid(); });
    connect(Button(kIdSaveAs), &QPushButton::clicked, this, [this] { OnSaveAs(); });
    connect(Button(kIdHelp), &QPushButton::clicked, this, [this] { OnHelpButton(); });
    connect(Combo(kIdAdoptLimits), &QComboBox::activated, this, [this] { OnAdoptLimits(); });
    connect(Radio(kIdLocationRadio), &QRadioButton::clicked, this, [this] { OnLimitsMode(); });
    connect(Radio(kIdNsewRadio), &QRadioButton::clicked, this, [this] { OnLimitsMode(); });
    connect(Button(kIdExit), &QPushButton::clicked, this, &CMainDlg::accept);
    // The focus notifications of the edits arrive through eventFilter.
    for (int id : kAngleEdits)
        Edit(id)->installEventFilter(this);
    Edit(kIdNewFile)->installEventFilter(this);
    // The square of the location mode follows every change of its three edits.
    for (int id : {kIdLocationLat, kIdLocationLong, kIdRadius})
        connect(Edit(id), &QLineEdit::textChanged, this, [this] { ShowLocationSquare(); });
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
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A context menu takes the focus only for a moment: no edit notification then.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            for (const auto& [id, widget] : m_controls) {
                if (widget != watched)
                    continue;
                if (event->type() == QEvent::FocusOut && id == kIdNewFile)
                    OnKillFocusNewFile();
                else if (event->type() == QEvent::FocusOut && isAngleEdit(id))
                    OnKillFocusAngle(id);
                else if (event->type() == QEvent::FocusIn && isAngleEdit(id)) {
                    OnSetFocusAngle(id);
                    // Focus by a click arrives before the click's press.
                    m_nMouseEntryEdit =
                        static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason
                            ? id
                            : int(kIdNone);
                }
                break;
            }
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
    m_pParentGrid = nullptr;
    m_pNewGrid = nullptr;
    std::memset(m_szMessages, 0, sizeof m_szMessages);
    m_bCurrentFormat = 1;
    OnLimitsMode();

    const bool named = !m_strStartupGrid.isEmpty();
    QString text = named ? m_strStartupGrid
                         : CRegistryReader(m_services, this)
                               .ReadString(QString::fromUtf8(kFileLocationsKey),
                                           QString::fromUtf8(kDefaultGridValueName));
    if (text.isEmpty() || (!named && text == QLatin1String(kNoGridSpecified))) {
        DisableGridControls();
        return false;
    }
    Edit(kIdParentFile)->setText(text);
    m_strParentFile = text;
    if (named)
        LoadNamedGrid();
    else
        LoadStartupGrid();
    CreateToolTips();
    WriteLogHeader();
    CreateStatusBar();
    Edit(kIdRadius)->clear();
    Combo(kIdSubGrid)->setFocus(Qt::OtherFocusReason);
    return false;
}

void CMainDlg::CreateToolTips() {
    for (int id : kToolTipControls)
        Control(id)->setToolTip(stringResource(id));
    m_ToolTip = true;
}

bool CMainDlg::CreateStatusBar() {
    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setObjectName(QStringLiteral("statusBar"));
    m_wndStatusBar->setSizeGripEnabled(false);
    m_wndStatusBar->setStyleSheet(QStringLiteral("QStatusBar { border-top: 1px solid palette(mid); }"));

    m_statusPanes[0] = new QLabel(stringResource(kStringStatusPane0));
    m_statusPanes[1] = new QLabel(stringResource(kStringStatusPane1));
    m_statusPanes[1]->setFixedWidth(kStatusPane1Width);
    for (QLabel* pane : m_statusPanes)
        pane->setTextFormat(Qt::PlainText);
    m_wndStatusBar->addWidget(m_statusPanes[0], 1);
    m_wndStatusBar->addPermanentWidget(m_statusPanes[1]);

    // The dialog grows by the bar's height; the controls keep their places above it.
    FitToScreen();
    m_wndStatusBar->show();
    return true;
}

void CMainDlg::PlaceTemplate() {
    DialogUnits units(font());
    for (const auto& [row, widget] : m_placed)
        units.fit(*row, widget);
    for (const auto& [row, widget] : m_placed)
        placeControl(*row, widget, units);
    m_baseUnits = QSizeF(units.baseX, units.baseY);
    m_stLocationSquare->setGeometry(units.rect(kSquareX, kSquareY, kSquareWidth, kSquareHeight));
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
    if (wanted.width() > room.width() || wanted.height() > room.height()) {
        // Still too large: as large as the screen allows, the page scrolling in it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        client = QSize(qMin(wanted.width() + bar, room.width()),
                       qMin(wanted.height() + bar, room.height()));
    }
    setFixedSize(client);
    m_pScroll->setGeometry(0, 0, client.width(), client.height() - barHeight);
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->setGeometry(0, client.height() - barHeight, client.width(), barHeight);
}

QLabel* CMainDlg::StatusPane(int pane) const {
    return pane >= 0 && pane < 2 ? m_statusPanes[pane] : nullptr;
}

void CMainDlg::SetPaneText(int pane, const QString& text) {
    if (QLabel* label = StatusPane(pane))
        label->setText(text);
}

void CMainDlg::WriteLogHeader() {
    if (m_pLogFile == nullptr)
        return;
    char created[kTimeTextSize] = {};
    CGridEngine::FormatTime(created, " %A, %d %B %Y, %I:%M:%S %p.");
    std::string text = "//////////////////     NTv2 Tessel Log File      ////////////////////////"
                       "\n\nCreated:  ";
    text += created;
    text += std::string("\n\nVersion ") + kTesselVersion + "\n";
    text += std::string(81, '/');
    text += "\n\n";
    writeText(m_pLogFile, text);
}

void CMainDlg::OnHelpButton() {
    QString path = findHelpFile();
    if (path.isEmpty()) {
        m_services.MessageBox(this, QStringLiteral("Help"),
                              QStringLiteral("The help file could not be found.\n\n"
                                             "It belongs in one of these places:\n") +
                                  helpFileLocations().join(QLatin1Char('\n')),
                              CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
        return;
    }
    if (!m_services.OpenWithDefaultProgram(path))
        m_services.MessageBox(this, QStringLiteral("Help"),
                              QStringLiteral("The help file could not be opened:\n") + path,
                              CDialogServices::Icon::Exclamation, CDialogServices::Buttons::Ok);
}

void CMainDlg::accept() {
    if (g_bExtracting || ExtractionRunning())
        return;
    QDialog::accept();
}

void CMainDlg::reject() {
    if (g_bExtracting || ExtractionRunning())
        return;
    QDialog::reject();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    if (g_bExtracting || ExtractionRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
