/*
 * Shows the dialog model in a Win32 dialog: window messages become calls on the model, and the
 * model's state is painted back onto the controls. DialogProc ties the object to its window and
 * passes messages through Handle to OnCommand, which calls the model; the model's change callback
 * then runs Paint. An extraction locks the dialog, starts the model's worker and polls it by timer
 * until it can be finished. The lock flag is shared with painting, so a repaint during the run
 * does not switch controls back on. Extra controls, tooltips and the status bar are made by code,
 * outside the template.
 */
#include "MainWindow.h"

#include "DialogTemplate.h"
#include "DialogTexts.h"
#include "WideText.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {
constexpr UINT_PTR kWorkerTimer = 1;
constexpr UINT kPollMilliseconds = 100;
constexpr int kStatusBarId = 59393; // AFX_IDW_STATUS_BAR
constexpr int kLocationSquareId = 2000;
constexpr int kPreviewButtonId = 2001;
constexpr int kGridUnitId = 2002;
constexpr int kNewVersionId = 2003;
constexpr UINT kShowPreviewMessage = WM_APP + 1;

// The one dialog of the program, for the message filter.
CWin32Dialog* g_pDialog = nullptr;
constexpr int kStatusPane1Width = 130; // pixels at 96 dpi
// The model's progress is sent to the bar unscaled, so it is read against 0 to 100.
constexpr int kProgressMaximum = 100;

const char* const kHelpPage = "index.html";

// The help page beside the program (a copied folder), or in the installed share folder.
std::vector<std::string> helpPlaces() {
    // Long enough for the longest path Windows allows; a MAX_PATH buffer would cut a deeper one.
    wchar_t module[32768] = {};
    GetModuleFileNameW(nullptr, module, DWORD(std::size(module)));
    const std::filesystem::path folder = std::filesystem::path(module).parent_path();
    std::vector<std::string> places;
    // The order is the order of search. Normalising folds the "..": from C:\tessel\bin the second
    // place becomes C:\tessel\share\tessel\help\index.html, which also reads well in a message.
    for (const std::filesystem::path& place :
         {folder / "help" / kHelpPage, folder / ".." / "share" / "tessel" / "help" / kHelpPage})
        places.push_back(utf8OfWide(place.lexically_normal().wstring()));
    return places;
}

// An extra's place in the dialog's pixels.
RECT pixelsOf(HWND dialog, const ExtraPlace& place) {
    // MapDialogRect converts dialog units by the dialog's own font, so the extras scale with the
    // template's controls. It maps edges, not sizes, hence the right and bottom sums.
    RECT r{place.x, place.y, place.x + place.width, place.y + place.height};
    MapDialogRect(dialog, &r);
    return r;
}

// Asks the template's style, not the window's present one: an edit that Lock made read-only still
// counts as typed, while a pure display's change notices never reach the model.
bool isTypedEdit(int id) {
    const ControlTemplate* row = findControlTemplate(id);
    return row != nullptr && row->kind == ControlKind::Edit && !(row->styles & kStyleReadOnly);
}
} // namespace

CWin32Dialog::CWin32Dialog(std::FILE* log, const std::string& logPath, std::string startupGrid)
    : m_strStartupGrid(std::move(startupGrid)) {
    // The order counts: the model is built on the services and the preview on the model. No window
    // exists yet, and Paint returns at once until DialogProc has stored the handle.
    m_model = std::make_unique<CDialogModel>(m_services, log, logPath);
    m_model->m_strAppName = "tessel";
    m_preview = std::make_unique<CWin32Preview>(*m_model);
    // Brings the controls up to date before a modal box covers or blocks them.
    m_services.m_fnBeforeModal = [this] { Paint(); };
}

// The hook and the callbacks go first, so that nothing can call into the dialog while its parts
// are being taken down.
CWin32Dialog::~CWin32Dialog() {
    if (m_hMessageFilter != nullptr)
        UnhookWindowsHookEx(m_hMessageFilter);
    g_pDialog = nullptr;
    m_model->m_fnChanged = nullptr;
    m_preview.reset();
    m_services.m_fnBeforeModal = nullptr;
    if (m_hIcon != nullptr)
        DestroyIcon(m_hIcon);
    // Starts at 1 because entry 0 is the dialog's own font, which FitFont only borrows.
    for (std::size_t step = 1; step < m_fitFonts.size(); ++step)
        DeleteObject(m_fitFonts[step]);
}

// Blocks until Close calls EndDialog. The object travels as the parameter that WM_INITDIALOG
// delivers to DialogProc.
void CWin32Dialog::DoModal(HINSTANCE instance) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kDialogTemplateId), nullptr, DialogProc,
                    reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CWin32Dialog::DialogProc(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CWin32Dialog*>(lParam);
        // Messages sent before WM_INITDIALOG find no pointer here and get FALSE, the dialog
        // manager's default handling.
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->m_hWnd = window;
        self->m_services.m_hOwner = window;
    }
    auto* self = reinterpret_cast<CWin32Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

// TRUE tells the dialog manager that a message was dealt with, FALSE leaves it to the default.
// WM_INITDIALOG is the exception: there the result decides about the focus.
INT_PTR CWin32Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        // The model has put the focus where it belongs (the sub-grid list after a grid opened,
        // nowhere without one); TRUE would move it to the first Tab stop.
        return FALSE;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_TIMER:
        if (wParam == kWorkerTimer)
            OnWorkerTick();
        return TRUE;
    case WM_CLOSE:
        Close(false);
        return TRUE;
    case WM_CONTEXTMENU:
        // The recent grid files from Browse's context menu (the mouse's or the keyboard's).
        if (reinterpret_cast<HWND>(wParam) == GetDlgItem(m_hWnd, kIdBrowse)) {
            // The macros keep the sign: on a screen left of the primary one, x = -10 would read as
            // 65526 through LOWORD. An lParam of -1 means the keyboard asked, so there is no mouse
            // point to use.
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (lParam == -1)
                at = BelowBrowse();
            ShowRecentMenu(at);
            return TRUE;
        }
        return FALSE;
    case kShowPreviewMessage:
        // The message was posted, so the preview may have been opened before it arrives.
        if (!m_preview->Visible())
            m_preview->Show(m_hWnd);
        return TRUE;
    default:
        return FALSE;
    }
}

// The extras must exist before the model is initialised, because any change it reports runs Paint,
// which writes to them. The last Paint covers an initialisation that reported nothing.
void CWin32Dialog::OnInitDialog() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResourceId),
                                            IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (m_hIcon != nullptr) {
        SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    }
    CreateExtras();
    g_pDialog = this;
    // DialogBoxParamW runs its own message loop, so this hook is the place to see a key before the
    // dialog manager does. It is limited to this thread and gets no object pointer, hence the
    // global set just before.
    m_hMessageFilter = SetWindowsHookExW(WH_MSGFILTER, MessageFilter, nullptr, GetCurrentThreadId());
    m_model->m_fnChanged = [this] { Paint(); };
    m_model->Initialise(m_strStartupGrid);
    Paint();
    // The preview as it was left: open again once the dialog is on the screen.
    if (m_services.ReadUserSetting(kPreviewOpenSetting) == "1")
        PostMessageW(m_hWnd, kShowPreviewMessage, 0, 0);
}

// Alt+R opens the recent files menu. The root window test lets the key pass when it was pressed in
// another top-level window of the thread. TRUE swallows the key; everything else goes on to the
// next hook.
LRESULT CALLBACK CWin32Dialog::MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && g_pDialog != nullptr && msg->message == WM_SYSKEYDOWN &&
        msg->wParam == 'R' && GetAncestor(msg->hwnd, GA_ROOT) == g_pDialog->m_hWnd) {
        g_pDialog->ShowRecentMenu(g_pDialog->BelowBrowse());
        return TRUE;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// In screen coordinates, as TrackPopupMenu expects them.
POINT CWin32Dialog::BelowBrowse() const {
    RECT browse{};
    GetWindowRect(GetDlgItem(m_hWnd, kIdBrowse), &browse);
    return POINT{browse.left, browse.bottom};
}

// Shows the recent files and opens the chosen one; does nothing during an extraction. Entry ids
// are the index plus one, because TrackPopupMenu returns 0 when the menu is dismissed.
void CWin32Dialog::ShowRecentMenu(POINT at) {
    if (m_model->ExtractionRunning() || m_bLocked)
        return;
    const HMENU menu = CreatePopupMenu();
    const std::vector<std::string>& files = m_model->RecentFiles();
    if (files.empty())
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, wideText(kNoRecentText).c_str());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Numbered for the keyboard; a '&' of the path itself is shown, not taken as a mark.
        std::string text;
        // As the second entry, C:\a&b.gsb becomes "&2 C:\a&&b.gsb": key 2 chooses it and the path
        // shows one '&'. From the tenth entry on there is no number, since one key cannot give it.
        for (char c : files[i])
            text += c == '&' ? std::string("&&") : std::string(1, c);
        if (i < 9)
            text = "&" + std::to_string(i + 1) + " " + text;
        AppendMenuW(menu, MF_STRING, UINT_PTR(i + 1), wideText(text).c_str());
    }
    // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND, where small entry
    // ids could be taken for control ids.
    const int chosen = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN |
                                                     TPM_RIGHTBUTTON,
                                          at.x, at.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (chosen > 0 && std::size_t(chosen) <= files.size()) {
        const std::string path = files[std::size_t(chosen) - 1]; // the open rewrites the list
        m_model->OpenPressed(path);
    }
}

// The count passed to GetWindowTextW includes the closing NUL, so "abc" needs a buffer of four,
// cut back to three afterwards.
std::string CWin32Dialog::ItemText(int id) const {
    const HWND item = GetDlgItem(m_hWnd, id);
    const int length = GetWindowTextLengthW(item);
    std::wstring text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(item, text.data(), length + 1);
    text.resize(std::size_t(length));
    return utf8OfWide(text);
}

// Writing only a different text is what ends the circle of edit, model and Paint: setting a text
// raises EN_CHANGE again and puts the caret back at the start, which would disturb typing.
void CWin32Dialog::SetItemText(int id, const std::string& text) {
    if (ItemText(id) != text)
        SetDlgItemTextW(m_hWnd, id, wideText(text).c_str());
}

// Sorts by control before looking at the code, because notification codes mean different things
// for edits, lists and buttons.
void CWin32Dialog::OnCommand(int id, int code) {
    if (isTypedEdit(id)) {
        if (code == EN_CHANGE) {
            m_model->TextChanged(id, ItemText(id));
        } else if (code == EN_SETFOCUS && CDialogModel::IsAngleEdit(id)) {
            // Entering an angle edit can change its text to the packed face. It is written before
            // the selection is made, since setting the text afterwards would drop the selection.
            m_model->FocusEntered(id);
            SetItemText(id, m_model->Text(id));
            SendDlgItemMessageW(m_hWnd, id, EM_SETSEL, 0, -1);
        } else if (code == EN_KILLFOCUS && (id == kIdNewFile || CDialogModel::IsAngleEdit(id))) {
            // The second argument is true when the focus moved within this dialog, false when
            // another window became active.
            m_model->FocusLeft(id, GetActiveWindow() == m_hWnd);
        }
        return;
    }
    if ((id == kIdSubGrid || id == kIdAdoptLimits) && code == CBN_SELCHANGE) {
        // Windows sends CBN_SELCHANGE for the user's choice, not for CB_SETCURSEL, so the
        // selection Paint sets does not come back here.
        const int index = int(SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0));
        if (id == kIdSubGrid)
            m_model->SubGridChosen(index);
        else
            m_model->AdoptChosen(index);
        return;
    }
    // Escape's IDCANCEL carries code 0, which equals BN_CLICKED, and so passes this test.
    if (code != BN_CLICKED)
        return;
    switch (id) {
    case kPreviewButtonId:
        m_preview->Show(m_hWnd);
        break;
    case kIdBrowse:
        m_model->BrowsePressed();
        break;
    case kIdSaveAs:
        m_model->SaveAsPressed();
        break;
    case kIdExtract:
        OnExtract();
        break;
    case kIdNsewRadio:
    case kIdLocationRadio:
        // Both radio buttons lead here; the check state of one tells which of the two is chosen.
        m_model->LimitsModeChosen(IsDlgButtonChecked(m_hWnd, kIdNsewRadio) == BST_CHECKED);
        break;
    case kIdHelp: {
        // The first place that exists wins. If none does, the page stays empty and the model still
        // gets the places that were searched.
        const std::vector<std::string> places = helpPlaces();
        std::string page;
        for (const std::string& place : places)
            if (GetFileAttributesW(wideText(place).c_str()) != INVALID_FILE_ATTRIBUTES) {
                page = place;
                break;
            }
        m_model->HelpPressed(page, places);
        break;
    }
    case kIdExit:
        Close(false);
        break;
    case IDCANCEL: // Escape
        Close(true);
        break;
    default:
        break;
    }
}


// The window's close box, the Exit button and Escape all end here, and the model can refuse. The
// preview's state is stored only once the model agrees, and before the dialog ends. During an
// extraction Escape goes to the model even with the preview open.
void CWin32Dialog::Close(bool byEscape) {
    if (byEscape && m_preview->Visible() && !m_model->ExtractionRunning()) {
        m_preview->Hide(); // Escape closes the preview first, not the program
        return;
    }
    if (m_model->CloseRequested(byEscape)) {
        m_services.WriteUserSetting(kPreviewOpenSetting, m_preview->Visible() ? "1" : "0");
        EndDialog(m_hWnd, IDOK);
    }
}

// A refusal by BeginExtract leaves the dialog as it was. After that there is one FinishExtract for
// each run: here if the worker did not start, otherwise from OnWorkerTick.
void CWin32Dialog::OnExtract() {
    if (m_model->ExtractionRunning())
        return; // never a second worker
    if (!m_model->BeginExtract())
        return;
    Lock(true);
    m_bWorkerStarted = m_model->StartWorker();
    if (!m_bWorkerStarted) {
        Lock(false);
        m_model->FinishExtract(false);
        return;
    }
    // Ticks arrive on the dialog's own thread about ten times a second, so the controls are
    // updated from the thread that owns them.
    SetTimer(m_hWnd, kWorkerTimer, kPollMilliseconds, nullptr);
}

void CWin32Dialog::OnWorkerTick() {
    // The display gets one more update after the poll that sees the flag clear.
    const bool done = m_model->WorkerDone();
    m_model->PollWorker();
    if (m_hProgress != nullptr)
        SendMessageW(m_hProgress, PBM_SETPOS, WPARAM(m_model->Progress()), 0);
    Paint();
    if (!done)
        return;
    // The timer stops before FinishExtract: a message box shown from there would keep delivering
    // ticks, and a further tick would finish the same run again. Unlocking first gives the
    // controls back their state before the result is handled.
    KillTimer(m_hWnd, kWorkerTimer);
    Lock(false);
    m_model->FinishExtract(m_bWorkerStarted);
}

// Edits become read-only instead of disabled, so their text stays legible and can be scrolled.
// Unlocking does not simply enable everything: the model decides for each control, and displays
// that are read-only in the template stay so.
void CWin32Dialog::Lock(bool locked) {
    m_bLocked = locked;
    for (const ControlTemplate& row : dialogTemplate())
        if (row.id != kIdNone && row.kind != ControlKind::Label &&
            row.kind != ControlKind::GroupBox) {
            const bool enabled = !locked && m_model->Enabled(row.id);
            if (row.kind == ControlKind::Edit)
                SendDlgItemMessageW(m_hWnd, row.id, EM_SETREADONLY,
                                    locked || (row.styles & kStyleReadOnly), 0);
            else
                EnableWindow(GetDlgItem(m_hWnd, row.id), enabled);
        }
    if (m_hPreviewButton != nullptr)
        EnableWindow(m_hPreviewButton, !locked);
    if (m_hStatusBar == nullptr)
        return;
    // The bar is a child of the status bar and covers its second pane; SB_GETRECT answers in the
    // status bar's own coordinates, so they fit as they are. Without a status bar there is no
    // progress bar, which OnWorkerTick allows for.
    if (locked && m_hProgress == nullptr) {
        RECT pane{};
        SendMessageW(m_hStatusBar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&pane));
        m_hProgress = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, pane.left,
                                      pane.top, pane.right - pane.left, pane.bottom - pane.top,
                                      m_hStatusBar, nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(m_hProgress, PBM_SETRANGE32, 0, kProgressMaximum);
    } else if (!locked && m_hProgress != nullptr) {
        DestroyWindow(m_hProgress);
        m_hProgress = nullptr;
    }
    SetCursor(LoadCursorW(nullptr, locked ? IDC_WAIT : IDC_ARROW));
}

void CWin32Dialog::CreateStatusBar() {
    m_hStatusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                   m_hWnd, reinterpret_cast<HMENU>(INT_PTR(kStatusBarId)),
                                   GetModuleHandleW(nullptr), nullptr);
    RECT bar{};
    GetWindowRect(m_hStatusBar, &bar);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    // The template's height stays the page's: the bar is added below it.
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top + (bar.bottom - bar.top),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The status bar places itself along the bottom edge on WM_SIZE, so this has to follow the
    // growth of the dialog.
    SendMessageW(m_hStatusBar, WM_SIZE, 0, 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const HDC screen = GetDC(m_hWnd);
    // At 144 dpi the 130 pixels become 195. In a client area 900 wide the first pane then ends at
    // 705, and -1 lets the second run to the right edge.
    const int scaled = MulDiv(kStatusPane1Width, GetDeviceCaps(screen, LOGPIXELSX), 96);
    ReleaseDC(m_hWnd, screen);
    int edges[2] = {client.right - scaled, -1};
    SendMessageW(m_hStatusBar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
}

void CWin32Dialog::CreateExtras() {
    // Outside the template, made after its controls: the template's places and tab order stay,
    // and the preview's button is the last Tab stop.
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const WPARAM font = SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
    auto make = [&](const wchar_t* kind, const std::string& text, DWORD style,
                    const ExtraPlace& place, int id) {
        const RECT r = pixelsOf(m_hWnd, place);
        const HWND control = CreateWindowExW(
            0, kind, wideText(text).c_str(), WS_CHILD | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, m_hWnd, reinterpret_cast<HMENU>(INT_PTR(id)), instance, nullptr);
        // A control made by code starts with the system font, not the dialog's.
        SendMessageW(control, WM_SETFONT, font, TRUE);
        return control;
    };
    // Made without WS_VISIBLE, because Paint shows it only while the limits are given by location.
    m_hLocationSquare = make(L"STATIC", "", SS_LEFT, kLocationSquarePlace, kLocationSquareId);
    m_hGridUnit = make(L"STATIC", "", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS,
                       kGridUnitPlace, kGridUnitId);
    // SS_NOTIFY: a static has its tooltip only when it takes the mouse.
    m_hNewVersion = make(L"STATIC", "", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX | SS_NOTIFY,
                         kNewVersionPlace, kNewVersionId);
    m_hPreviewButton = make(L"BUTTON", kPreviewText, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                            kPreviewButtonPlace, kPreviewButtonId);
}

void CWin32Dialog::AddToolTip(HWND control, const std::string& text) {
    std::wstring wide = wideText(text);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is named by its window handle, and the tooltip watches that control's mouse
    // messages itself, so the dialog need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    SendMessageW(m_hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CWin32Dialog::CreateToolTips() {
    m_hToolTip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 m_hWnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Each tip's text is the string resource with the same id as its control.
    for (int id : kToolTipControls)
        AddToolTip(GetDlgItem(m_hWnd, id), stringResource(id));
    AddToolTip(m_hPreviewButton, kPreviewTip);
    AddToolTip(m_hNewVersion, kNewVersionTip);
}

// Each property is compared before it is set, which avoids flicker and needless notifications on
// frequent repaints.
void CWin32Dialog::PaintControl(int id) {
    const ControlTemplate* row = findControlTemplate(id);
    const HWND item = GetDlgItem(m_hWnd, id);
    if (row == nullptr || item == nullptr)
        return;
    const bool visible = m_model->Visible(id);
    // The style, not IsWindowVisible: the dialog itself is not shown yet on the first paint.
    if (((GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ShowWindow(item, visible ? SW_SHOWNA : SW_HIDE);
    // Left alone while locked, or the model's answer would re-enable what Lock has switched off.
    if (!m_bLocked && (IsWindowEnabled(item) != FALSE) != m_model->Enabled(id))
        EnableWindow(item, m_model->Enabled(id));
    if (row->kind == ControlKind::Edit) {
        SetItemText(id, m_model->Text(id));
        if (isFittedDisplay(id))
            FitItemFont(id);
    }
}

// Returns the dialog's font made smaller by the given number of steps, creating and keeping sizes
// as they are first needed. Entry 0 is the dialog's font itself.
HFONT CWin32Dialog::FitFont(int step) {
    // Made again from the dialog's font when that changed (a move to a screen of other DPI).
    const HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (m_fitFonts.empty() || m_fitFonts[0] != dialogFont) {
        for (std::size_t made = 1; made < m_fitFonts.size(); ++made)
            DeleteObject(m_fitFonts[made]);
        m_fitFonts.assign(1, dialogFont);
    }
    LOGFONTW shown{};
    GetObjectW(m_fitFonts[0], sizeof shown, &shown);
    const LONG height = shown.lfHeight;
    // Each height comes from the original one, so rounding does not build up. With a factor of
    // 0.9, a height of -16 would give -14 and then -13. The power starts at the first size not yet
    // made.
    for (double factor = std::pow(kFitFactor, double(m_fitFonts.size()));
         int(m_fitFonts.size()) <= step; factor *= kFitFactor) {
        shown.lfHeight = LONG(std::lround(height * factor));
        m_fitFonts.push_back(CreateFontIndirectW(&shown));
    }
    return m_fitFonts[std::size_t(step)];
}

void CWin32Dialog::FitItemFont(int id) {
    // The template's edits were made for the unsigned form and short counts: where the text
    // does not fit, a smaller font, as the Qt dialog does.
    const HWND item = GetDlgItem(m_hWnd, id);
    RECT room{};
    SendMessageW(item, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
    const std::wstring text = wideText(ItemText(id));
    const HDC dc = GetDC(item);
    int step = 0;
    // Takes the first step whose text width fits the room. If none does, the loop ends at
    // kFitSteps and that smallest font is used without measuring.
    for (; step < kFitSteps; ++step) {
        const HGDIOBJ before = SelectObject(dc, FitFont(step));
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        SelectObject(dc, before);
        if (size.cx <= room.right - room.left)
            break;
    }
    ReleaseDC(item, dc);
    const HFONT font = FitFont(step);
    if (reinterpret_cast<HFONT>(SendMessageW(item, WM_GETFONT, 0, 0)) != font)
        SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Writes the model's state to the window. Painting can itself change the model, through edit
// notices or a moved focus; such a nested call only sets a flag, and the loop runs again until a
// pass brings no change.
void CWin32Dialog::Paint() {
    if (m_hWnd == nullptr)
        return;
    if (m_bPainting) {
        m_bPaintAgain = true; // a change while painting (a focus moved): once more after
        return;
    }
    m_bPainting = true;
    do {
        m_bPaintAgain = false;
        for (const ControlTemplate& row : dialogTemplate())
            if (row.id != kIdNone)
                PaintControl(row.id);
        // Refilled only for a new revision, since a reset also clears the selection. The loop
        // below therefore comes after it and restores the selection; -1 on either side means none.
        if (m_nEntriesPainted != m_model->EntriesRevision()) {
            m_nEntriesPainted = m_model->EntriesRevision();
            for (int id : {kIdSubGrid, kIdAdoptLimits}) {
                SendDlgItemMessageW(m_hWnd, id, CB_RESETCONTENT, 0, 0);
                for (const std::string& entry : m_model->Entries(id))
                    SendDlgItemMessageW(m_hWnd, id, CB_ADDSTRING, 0,
                                        reinterpret_cast<LPARAM>(wideText(entry).c_str()));
            }
        }
        for (int id : {kIdSubGrid, kIdAdoptLimits})
            if (int(SendDlgItemMessageW(m_hWnd, id, CB_GETCURSEL, 0, 0)) != m_model->Selected(id))
                SendDlgItemMessageW(m_hWnd, id, CB_SETCURSEL, WPARAM(m_model->Selected(id)), 0);
        const bool nsew = m_model->m_bNSEWLimits != 0;
        CheckRadioButton(m_hWnd, kIdLocationRadio, kIdNsewRadio,
                         nsew ? kIdNsewRadio : kIdLocationRadio);
        std::string square;
        for (const std::string& line : m_model->LocationSquareLines())
            square += (square.empty() ? "" : "\r\n") + line;
        ShowWindow(m_hLocationSquare, nsew ? SW_HIDE : SW_SHOWNA);
        SetWindowTextW(m_hLocationSquare, wideText(square).c_str());
        const std::string version = m_model->NewVersionText();
        SetWindowTextW(m_hNewVersion, wideText(version.empty() ? "" : "Version: " + version).c_str());
        SetWindowTextW(m_hGridUnit, wideText(m_model->GridUnitText()).c_str());
        if (m_model->HasToolTips() && m_hToolTip == nullptr)
            CreateToolTips();
        if (m_model->HasStatusBar() && m_hStatusBar == nullptr)
            CreateStatusBar();
        // The drawing flag shares a number with the pane index: pane 1 without a border is sent as
        // 1 | SBT_NOBORDERS.
        if (m_hStatusBar != nullptr)
            for (int pane = 0; pane < 2; ++pane)
                SendMessageW(m_hStatusBar, SB_SETTEXTW,
                             WPARAM(pane | (pane == 1 && !m_model->PaneBordered() ? SBT_NOBORDERS : 0)),
                             reinterpret_cast<LPARAM>(wideText(m_model->PaneText(pane)).c_str()));
        // Enabled equal to locked means the button is in the wrong state.
        if (m_hPreviewButton != nullptr && (IsWindowEnabled(m_hPreviewButton) != FALSE) == m_bLocked)
            EnableWindow(m_hPreviewButton, !m_bLocked);
        // Comes last, when visibility and enabling are settled, because a hidden or disabled
        // control cannot take the focus. WM_NEXTDLGCTL also keeps the default button right, which
        // a plain SetFocus does not.
        if (const int id = m_model->TakeFocusRequest(); id != kIdNone)
            if (const HWND target = GetDlgItem(m_hWnd, id);
                target != nullptr && m_model->Visible(id) && IsWindowEnabled(target))
                SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(target), TRUE);
    } while (m_bPaintAgain);
    m_bPainting = false;
    // The preview is told once, after the last pass, so it sees the settled state.
    m_preview->ModelChanged();
}
