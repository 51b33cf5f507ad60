/*
 * Keeps a window beside the dialog with a map picture on top, status lines under it and the
 * read-only plan text at the bottom. Data takes two paths: Refresh fetches the dialog model's
 * preview state, hands it to the map model and rewrites the plan, while mouse and key events on
 * the picture go straight to the map model. Both end in Follow, which updates the status and the
 * picture only when the map's revision differs from the last one painted. The windows are made at
 * the first Show; while they are hidden, changes of the dialog model are ignored, since Show
 * refreshes. A burst of changes shares one timer and so one refresh.
 */
#include "Win32Preview.h"

#include "GdiCanvas.h"
#include "WideText.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace {
// Sizes in 96-dpi pixels, the Qt preview's.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 440;
constexpr int kPlanLinesShown = 8;
constexpr int kPlanLineColumns = 116;
constexpr int kStatusLines = 3;     // the lines the map's status has
constexpr int kStatusColumns = 96;  // characters in its widest line (the shifts, accuracies)
constexpr int kStatusBreaks = 3;    // a narrow window breaks each line into at most so many
constexpr int kGap = 8;          // between the dialog's frame and the window's
constexpr int kLeastWidth = 360; // below this the picture is no use beside the dialog
constexpr UINT_PTR kPlanTimer = 1;
constexpr UINT_PTR kEscapeSubclass = 1;

const wchar_t kWindowClass[] = L"TesselPreview";
const wchar_t kPictureClass[] = L"TesselPreviewPicture";
const wchar_t kCaption[] = L"NTv2 Tessel - Preview";

// Falls back from the window's DPI to the screen's and then to 96. The result is never zero, which
// matters because HandlePicture divides by the scale made from it.
UINT windowDpi(HWND window) {
    // GetDpiForWindow is the monitor's DPI where the system knows one (Windows 10 and later).
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up at run time, once, so that the program still loads where user32.dll has no such
    // function.
    static const auto dpiForWindow = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow != nullptr && window != nullptr)
        if (const UINT dpi = dpiForWindow(window); dpi != 0)
            return dpi;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

// There is no default case, so a compiler that checks enum switches can point out a cursor added
// later; until it is mapped it shows as the arrow.
LPCWSTR cursorOf(MapCursor cursor) {
    switch (cursor) {
    case MapCursor::Cross:
        return IDC_CROSS;
    case MapCursor::Move:
    case MapCursor::Pan:
        return IDC_SIZEALL;
    case MapCursor::SizeNorthSouth:
        return IDC_SIZENS;
    case MapCursor::SizeEastWest:
        return IDC_SIZEWE;
    case MapCursor::SizeNorthEast:
        return IDC_SIZENESW;
    case MapCursor::SizeNorthWest:
        return IDC_SIZENWSE;
    case MapCursor::Arrow:
        break;
    }
    return IDC_ARROW;
}

// Escape in the preview closes the preview alone, as a separate window's Escape does.
LRESULT CALLBACK escapeCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    // Key messages go to the child with the focus, not to its parent, so the frame's own Escape
    // case would miss them. GA_ROOT climbs from the child to the preview's frame, which is hidden
    // and not destroyed.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ShowWindow(GetAncestor(window, GA_ROOT), SW_HIDE);
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
} // namespace

// CWin32Dialog declares m_model ahead of m_preview, so member destruction takes the preview first,
// while the model handed in here still exists.
CWin32Preview::CWin32Preview(CDialogModel& model)
    : m_model(model), m_map(std::make_unique<CMapModel>(model)) {}

CWin32Preview::~CWin32Preview() {
    if (m_hWnd != nullptr) {
        // Detached first: messages sent while the window is being destroyed then go to
        // DefWindowProcW and not to Handle. The child windows are destroyed along with the frame.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    // Deleted only after the controls that draw with it are gone.
    if (m_hPlanFont != nullptr)
        DeleteObject(m_hPlanFont);
}

// Device pixels for one 96-dpi pixel: 1.0 at 96 dpi, 1.5 at 144. Multiply to size windows, divide
// to turn a mouse position into map units.
double CWin32Preview::Scale() const {
    return double(windowDpi(m_hWnd)) / 96.0;
}

void CWin32Preview::Create(HWND dialog) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window{};
    window.cbSize = sizeof window;
    window.lpfnWndProc = WindowProc;
    window.hInstance = instance;
    window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A window class takes a system colour as its index plus one in place of a brush.
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = kWindowClass;
    window.hIcon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
    RegisterClassExW(&window);
    WNDCLASSEXW picture = window;
    picture.lpfnWndProc = PictureProc;
    picture.hbrBackground = nullptr; // painted whole, from a buffer
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and the second click would arrive as
    // another press.
    picture.style = CS_DBLCLKS;
    picture.lpszClassName = kPictureClass;
    picture.hIcon = nullptr;
    RegisterClassExW(&picture);

    // Owned by the dialog: above it, minimised and closed with it.
    m_hWnd = CreateWindowExW(0, kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, kPictureWidth, kPictureHeight, dialog, nullptr,
                             instance, this);
    // The children start with no size; Layout gives them one. The last argument is what
    // PictureProc stores as its object during WM_NCCREATE.
    m_hPicture = CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 m_hWnd, nullptr, instance, this);
    m_hStatus = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                0, 0, 0, 0, m_hWnd, nullptr, instance, nullptr);
    m_hPlan = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                              0, 0, 0, 0, m_hWnd, nullptr, instance, nullptr);
    // The plan and the picture are the two children that take the focus, so both need the Escape
    // filter; a static text never gets it.
    SetWindowSubclass(m_hPlan, escapeCloses, kEscapeSubclass, 0);
    SetWindowSubclass(m_hPicture, escapeCloses, kEscapeSubclass, 0);
    // Comes last because it sends the font to the plan and the status, which must exist by then.
    MakePlanFont();
}

// Runs at creation and again on a DPI change. The line height and character width measured here
// feed PlanHeight, Place and Layout, so it has to run before them.
void CWin32Preview::MakePlanFont() {
    const double scale = Scale();
    // A negative height asks for the character height without the internal leading. At 144 dpi it
    // is 13 * 1.5 + 0.5 = 20 pixels.
    const HFONT font = CreateFontW(-int(13 * scale + 0.5), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    SendMessageW(m_hPlan, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SendMessageW(m_hStatus, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The controls keep the handle they were given and do not copy the font, so the old one goes
    // only after both have the new one.
    if (m_hPlanFont != nullptr)
        DeleteObject(m_hPlanFont);
    m_hPlanFont = font;
    const HDC dc = GetDC(m_hPlan);
    // A DC from GetDC does not carry the control's font, so it is selected by hand for measuring
    // and the previous one put back before the release.
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_hPlan, dc);
    // At least 1 even if the metrics stay zero, because Layout divides by the character width.
    m_nPlanLineHeight = std::max(1, int(metrics.tmHeight + metrics.tmExternalLeading));
    m_nCharWidth = std::max(1, int(metrics.tmAveCharWidth));
}

// Text lines plus both sunken edges, the horizontal scroll bar and 4 pixels of slack. With
// 15-pixel lines, 2-pixel edges and a 17-pixel bar that is 120 + 4 + 17 + 4 = 145.
int CWin32Preview::PlanHeight() const {
    return m_nPlanLineHeight * kPlanLinesShown + 2 * GetSystemMetrics(SM_CYEDGE) +
           GetSystemMetrics(SM_CYHSCROLL) + 4;
}

// Puts the preview on the side of the dialog with more room, inside the work area of the dialog's
// monitor; a tie goes to the right. With a work area from 0 to 1920 and a dialog from 700 to 1200
// at 96 dpi, the right offers 712 and the left 692, so the preview starts at 1208 and is at most
// 712 wide. Needs the plan control and its font.
void CWin32Preview::Place(HWND dialog) {
    const double scale = Scale();
    RECT frame{};
    GetWindowRect(dialog, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT room = monitor.rcWork;
    // The window's frame around a client area of the wanted size.
    const HDC dc = GetDC(m_hPlan);
    const HGDIOBJ old = SelectObject(dc, m_hPlanFont);
    SIZE digit{};
    GetTextExtentPoint32W(dc, L"0", 1, &digit);
    SelectObject(dc, old);
    ReleaseDC(m_hPlan, dc);
    // The client width is the larger of the picture's and the plan's columns with their scroll
    // bar. The font has a fixed pitch, so one digit gives the width of every column.
    RECT wanted{0, 0,
                std::max(int(kPictureWidth * scale), int(digit.cx) * kPlanLineColumns +
                                                         GetSystemMetrics(SM_CXVSCROLL) + 8),
                int(kPictureHeight * scale) + PlanHeight() + 3 * m_nPlanLineHeight};
    // Grows the rectangle outward by the frame, leaving its left and top negative, so the outer
    // size is read as differences.
    AdjustWindowRectEx(&wanted, WS_OVERLAPPEDWINDOW, FALSE, 0);
    int width = wanted.right - wanted.left;
    const int height = std::min<int>(room.bottom - room.top, wanted.bottom - wanted.top);
    const int gap = int(kGap * scale);
    const int least = int(kLeastWidth * scale);
    int right = room.right - frame.right - gap;
    int left = frame.left - room.left - gap;
    // The lower bound inside the clamp covers a dialog taller than the work area: its upper limit
    // would otherwise fall below room.top, which std::clamp does not allow.
    if (std::max(right, left) < least) {
        // No room beside the dialog where it stands: it moves to the screen's left edge.
        const int top = std::clamp<int>(frame.top, room.top,
                                        std::max<int>(room.top, room.bottom - (frame.bottom - frame.top)));
        SetWindowPos(dialog, nullptr, room.left, top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(dialog, &frame);
        right = room.right - frame.right - gap;
        // The dialog now stands at the left edge, so -1 lets the right side win whenever it has
        // any room.
        left = -1;
    }
    int x = 0;
    if (right >= left) {
        // Shrinks to the room there, but not below the least width, and then overlaps the dialog.
        // With 200 pixels free of a 1024-pixel work area and a dialog ending at 816, the width is
        // 360 and x is 664, not 824.
        width = std::max(std::min(width, right), std::min(least, int(room.right - room.left)));
        x = std::min<int>(frame.right + gap, room.right - width);
    } else {
        // This side is taken only when it has at least the least width, so capping the width by
        // the room keeps x inside the work area.
        width = std::min(width, left);
        x = frame.left - gap - width;
    }
    // Level with the dialog's top, moved up if the bottom would leave the work area, but never
    // above its top edge.
    const int y = std::max<int>(room.top, std::min<int>(frame.top, room.bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order matters: Place and Layout run while the window is hidden, so it appears in its final
// shape, and Refresh follows ShowWindow because it does nothing while the window is invisible. The
// focus stays in the dialog.
void CWin32Preview::Show(HWND dialog) {
    if (m_hWnd == nullptr)
        Create(dialog);
    if (!Visible()) {
        Place(dialog);
        Layout();
        ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        Refresh();
    } else {
        SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void CWin32Preview::Hide() {
    if (m_hWnd != nullptr)
        ShowWindow(m_hWnd, SW_HIDE);
}

bool CWin32Preview::Visible() const {
    return m_hWnd != nullptr && IsWindowVisible(m_hWnd);
}

// Only the first change starts the timer; later ones find m_bPending set. None is lost, since
// Refresh reads the model as it stands when the timer fires.
void CWin32Preview::ModelChanged() {
    // A timer's message comes after every input message queued: the keys typed are taken first.
    if (Visible() && !m_bPending) {
        m_bPending = true;
        SetTimer(m_hWnd, kPlanTimer, USER_TIMER_MINIMUM, nullptr);
    }
}

// Shares out the height from the bottom up: the plan first, then the status, and the picture gets
// what remains, down to nothing in a low window.
void CWin32Preview::Layout() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int plan = std::min<int>(PlanHeight(), client.bottom);
    // The status lines broken between words where the window is narrow, in a height that
    // follows the width alone: a line coming or going never resizes the map under the pointer.
    const int columns = std::max(1, int(client.right - 8) / m_nCharWidth);
    // Rounds the division up. A 640-pixel client with 8-pixel characters holds 79 columns, so 96
    // characters take (96 + 78) / 79 = 2 lines each.
    const int breaks = std::clamp((kStatusColumns + columns - 1) / columns, 1, kStatusBreaks);
    const int status =
        std::min<int>(kStatusLines * breaks * m_nPlanLineHeight + 4, client.bottom - plan);
    const int picture = client.bottom - plan - status;
    // Resizing the picture sends it WM_SIZE, and that is how the map model learns its size.
    MoveWindow(m_hPicture, 0, 0, client.right, picture, TRUE);
    MoveWindow(m_hStatus, 4, picture + 2, client.right - 8, status - 2, TRUE);
    MoveWindow(m_hPlan, 0, client.bottom - plan, client.right, plan, TRUE);
}

void CWin32Preview::Refresh() {
    if (!Visible())
        return;
    // A Windows timer repeats until it is killed. A refresh from Show also settles one still
    // waiting.
    if (m_bPending) {
        KillTimer(m_hWnd, kPlanTimer);
        m_bPending = false;
    }
    m_model.Preview(m_state);
    m_map->ShowState(m_state);
    // The edit control breaks lines only at CR LF.
    std::string text;
    for (const std::string& line : m_state.lines)
        text += (text.empty() ? "" : "\r\n") + line;
    SetWindowTextW(m_hPlan, wideText(text).c_str());
    // Makes Follow repaint even when ShowState left the revision as it was.
    m_nPainted = ~0u;
    Follow();
}

// Called after each input event; the revision check makes a mouse move that changes nothing cheap.
void CWin32Preview::Follow() {
    if (m_nPainted == m_map->Revision())
        return;
    m_nPainted = m_map->Revision();
    std::string status;
    for (const std::string& line : m_map->StatusLines())
        status += (status.empty() ? "" : "\r\n") + line;
    SetWindowTextW(m_hStatus, wideText(status).c_str());
    // Set here as well as in WM_SETCURSOR, which Windows does not send while the mouse is
    // captured, as it is during a drag.
    SetCursor(LoadCursorW(nullptr, cursorOf(m_map->Cursor())));
    InvalidateRect(m_hPicture, nullptr, FALSE);
}

// The shading layer's choices after "off", in the order the Qt map lists them.
constexpr ShadeMode kShadeModes[] = {ShadeMode::Latitude, ShadeMode::Longitude,
                                     ShadeMode::Magnitude, ShadeMode::Accuracy};

// Steps through off and the four modes: 0 is off, 1 to 4 pick kShadeModes[0] to [3], and from 4 it
// goes (4 + 1) % 5 = 0. Without a grid it goes back to off.
void CWin32Preview::NextShading() {
    m_shading.reset();
    m_nShading = (m_nShading + 1) % (std::size(kShadeModes) + 1);
    const GridFileInfo* grid = m_map->Grid();
    if (m_nShading == 0 || grid == nullptr) {
        m_nShading = 0;
    } else {
        m_shading = std::make_unique<CMapShading>(*grid, kShadeModes[m_nShading - 1]);
        // Anything but zero is a failure: the reason is shown before the object holding it is
        // dropped, and shading is off again. The text stays until Follow next rewrites the status.
        if (m_shading->Prepare() != 0) {
            SetWindowTextW(m_hStatus, wideText("No shading: " + m_shading->Problem()).c_str());
            m_shading.reset();
            m_nShading = 0;
        }
    }
    InvalidateRect(m_hPicture, nullptr, FALSE);
}

void CWin32Preview::PaintPicture(HDC dc, const RECT& client) {
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    // Drawn into a buffer first, so thousands of rectangles never flicker.
    const HDC buffer = CreateCompatibleDC(dc);
    // Made from the window's DC, not from the buffer: a new memory DC holds a monochrome bitmap,
    // and one compatible with it would lose the colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ old = SelectObject(buffer, bitmap);
    const double scale = Scale();
    {
        CGdiCanvas canvas(buffer, scale);
        // A copy, so the shading added below changes this painting alone. Its lambdas refer to
        // locals and must not be kept past the drawGridMap call.
        MapScene scene = m_map->Scene(m_state);
        const MapView& view = m_map->View();
        if (m_shading) {
            scene.shaded = true;
            scene.underlay = [&](DrawingCanvas& c) { m_shading->Draw(c, view, m_map->Order()); };
            scene.overlay = [&](DrawingCanvas& c) { m_shading->DrawScale(c, view); };
        }
        drawGridMap(canvas, scene, view);
    }
    BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(buffer, old);
    DeleteObject(bitmap);
    DeleteDC(buffer);
}

LRESULT CALLBACK CWin32Preview::PictureProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<CWin32Preview*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // During creation m_hPicture is not yet set, so those early messages get the default handling.
    if (self == nullptr || self->m_hPicture != window)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->HandlePicture(message, wParam, lParam);
}

LRESULT CWin32Preview::HandlePicture(UINT message, WPARAM wParam, LPARAM lParam) {
    // The map model works in the picture's 96-dpi pixels.
    const double scale = Scale();
    // Holds a position only for mouse messages, and the wheel case works out its own. The macros
    // keep the sign, as a captured drag can go left of or above the picture. At 144 dpi, 300
    // becomes 200.
    const double x = GET_X_LPARAM(lParam) / scale, y = GET_Y_LPARAM(lParam) / scale;
    switch (message) {
    // Claims the background is erased; the buffer covers the whole area anyway.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(m_hPicture, &paint);
        RECT client{};
        GetClientRect(m_hPicture, &client);
        PaintPicture(dc, client);
        EndPaint(m_hPicture, &paint);
        return 0;
    }
    case WM_SIZE:
        m_map->Resize(LOWORD(lParam) / scale, HIWORD(lParam) / scale);
        Follow();
        InvalidateRect(m_hPicture, nullptr, FALSE);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, cursorOf(m_map->Cursor())));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The focus brings the keys to the map, and the capture keeps moves and the release coming
        // when a drag leaves the picture.
        SetFocus(m_hPicture);
        SetCapture(m_hPicture);
        m_map->Press(x, y, message == WM_RBUTTONDOWN   ? MapButton::Right
                           : message == WM_MBUTTONDOWN ? MapButton::Middle
                                                       : MapButton::Left);
        Follow();
        return 0;
    case WM_MOUSEMOVE:
        // Windows reports a leave once per request, so it is asked for again after each one. If
        // the request fails, the flag stays false and the next move retries.
        if (!m_bTrackingLeave) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hPicture, 0};
            m_bTrackingLeave = TrackMouseEvent(&track) != FALSE;
        }
        m_map->Move(x, y);
        Follow();
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (GetCapture() == m_hPicture)
            ReleaseCapture();
        m_map->Release(x, y);
        Follow();
        return 0;
    // Arrives in place of the second WM_LBUTTONDOWN, so that click makes no Press and takes no
    // capture, though its button-up still calls Release.
    case WM_LBUTTONDBLCLK:
        m_map->DoubleClick(x, y);
        Follow();
        return 0;
    case WM_MOUSELEAVE:
        m_bTrackingLeave = false;
        m_map->Leave();
        Follow();
        return 0;
    case WM_MOUSEWHEEL: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; // on the screen
        ScreenToClient(m_hPicture, &at);
        // A full notch is 1.0, and finer wheels send fractions: a delta of 30 gives 0.25.
        m_map->Wheel(at.x / scale, at.y / scale, GET_WHEEL_DELTA_WPARAM(wParam) / double(WHEEL_DELTA));
        Follow();
        return 0;
    }
    case WM_KEYDOWN: {
        // These are virtual key codes, where letters and digits equal their capital ASCII
        // characters, so 'S' matches with or without Shift.
        const UINT key = UINT(wParam);
        if (key == VK_ADD || key == VK_OEM_PLUS)
            m_map->Key(MapKey::ZoomIn);
        else if (key == VK_SUBTRACT || key == VK_OEM_MINUS)
            m_map->Key(MapKey::ZoomOut);
        else if (key == VK_LEFT)
            m_map->Key(MapKey::PanLeft);
        else if (key == VK_RIGHT)
            m_map->Key(MapKey::PanRight);
        else if (key == VK_UP)
            m_map->Key(MapKey::PanUp);
        else if (key == VK_DOWN)
            m_map->Key(MapKey::PanDown);
        else if (key == VK_HOME || key == '0' || key == VK_NUMPAD0)
            m_map->Key(MapKey::FitGrid);
        else if (key == VK_END)
            m_map->Key(MapKey::FitLimits);
        else if (key == 'S') {
            // Repaints the picture itself, so it needs no Follow.
            NextShading();
            return 0;
        } else
            break;
        Follow();
        return 0;
    }
    case WM_CAPTURECHANGED:
        break;
    default:
        break;
    }
    return DefWindowProcW(m_hPicture, message, wParam, lParam);
}

LRESULT CALLBACK CWin32Preview::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<CWin32Preview*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // m_hWnd is set only when CreateWindowExW returns, so a WM_SIZE during creation cannot run
    // Layout before the children and the font metrics exist.
    if (self == nullptr || self->m_hWnd == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT CWin32Preview::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Layout();
        return 0;
    case WM_TIMER:
        if (wParam == kPlanTimer)
            Refresh();
        return 0;
    case WM_CLOSE:
        Hide(); // kept for the next Preview, with its place
        return 0;
    case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        // Before the resize, because SetWindowPos can send WM_SIZE at once and Layout then needs
        // the new metrics. The later Layout covers a size that did not change.
        MakePlanFont();
        SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        InvalidateRect(m_hPicture, nullptr, FALSE);
        return 0;
    }
    // Reached when the frame itself has the focus; for its children escapeCloses does this.
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Hide();
            return 0;
        }
        break;
    // HandlePicture answers the wheel itself and does not pass it to DefWindowProcW, which would
    // send it up to this window again without end.
    case WM_MOUSEWHEEL:
        // The wheel over the map zooms it, wherever the focus is.
        return SendMessageW(m_hPicture, message, wParam, lParam);
    default:
        break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}
