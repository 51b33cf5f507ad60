#include "Win32Preview.h"

#include "GdiCanvas.h"
#include "WideText.h"

#include <commctrl.h>

#include <algorithm>

namespace {
// Sizes in 96-dpi pixels, the Qt preview's.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 440;
constexpr int kPlanLinesShown = 8;
constexpr int kPlanLineColumns = 116;
constexpr int kGap = 8;          // between the dialog's frame and the window's
constexpr int kLeastWidth = 360; // below this the picture is no use beside the dialog
constexpr UINT_PTR kPlanTimer = 1;
constexpr UINT_PTR kEscapeSubclass = 1;

const wchar_t kWindowClass[] = L"TesselPreview";
const wchar_t kPictureClass[] = L"TesselPreviewPicture";
const wchar_t kCaption[] = L"NTv2 Tessel - Preview";

UINT windowDpi(HWND window) {
    // GetDpiForWindow is the monitor's DPI where the system knows one (Windows 10 and later).
    using DpiForWindow = UINT(WINAPI*)(HWND);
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

// Escape in the preview closes the preview alone, as a separate window's Escape does.
LRESULT CALLBACK escapeCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ShowWindow(GetAncestor(window, GA_ROOT), SW_HIDE);
        return 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
} // namespace

CWin32Preview::~CWin32Preview() {
    if (m_hWnd != nullptr) {
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    if (m_hPlanFont != nullptr)
        DeleteObject(m_hPlanFont);
}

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
    window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window.lpszClassName = kWindowClass;
    window.hIcon = reinterpret_cast<HICON>(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0));
    RegisterClassExW(&window);
    WNDCLASSEXW picture = window;
    picture.lpfnWndProc = PictureProc;
    picture.hbrBackground = nullptr; // painted whole, from a buffer
    picture.lpszClassName = kPictureClass;
    picture.hIcon = nullptr;
    RegisterClassExW(&picture);

    // Owned by the dialog: above it, minimised and closed with it.
    m_hWnd = CreateWindowExW(0, kWindowClass, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, kPictureWidth, kPictureHeight, dialog, nullptr,
                             instance, this);
    m_hPicture = CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                 m_hWnd, nullptr, instance, this);
    m_hPlan = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE |
                                  ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                              0, 0, 0, 0, m_hWnd, nullptr, instance, nullptr);
    SetWindowSubclass(m_hPlan, escapeCloses, kEscapeSubclass, 0);
    SetWindowSubclass(m_hPicture, escapeCloses, kEscapeSubclass, 0);
    MakePlanFont();
}

void CWin32Preview::MakePlanFont() {
    const double scale = Scale();
    const HFONT font = CreateFontW(-int(13 * scale + 0.5), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   CLEARTYPE_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
    SendMessageW(m_hPlan, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (m_hPlanFont != nullptr)
        DeleteObject(m_hPlanFont);
    m_hPlanFont = font;
    const HDC dc = GetDC(m_hPlan);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_hPlan, dc);
    m_nPlanLineHeight = std::max(1, int(metrics.tmHeight + metrics.tmExternalLeading));
}

int CWin32Preview::PlanHeight() const {
    return m_nPlanLineHeight * kPlanLinesShown + 2 * GetSystemMetrics(SM_CYEDGE) +
           GetSystemMetrics(SM_CYHSCROLL) + 4;
}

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
    RECT wanted{0, 0,
                std::max(int(kPictureWidth * scale), int(digit.cx) * kPlanLineColumns +
                                                         GetSystemMetrics(SM_CXVSCROLL) + 8),
                int(kPictureHeight * scale) + PlanHeight()};
    AdjustWindowRectEx(&wanted, WS_OVERLAPPEDWINDOW, FALSE, 0);
    int width = wanted.right - wanted.left;
    const int height = std::min<int>(room.bottom - room.top, wanted.bottom - wanted.top);
    const int gap = int(kGap * scale);
    const int least = int(kLeastWidth * scale);
    int right = room.right - frame.right - gap;
    int left = frame.left - room.left - gap;
    if (std::max(right, left) < least) {
        // No room beside the dialog where it stands: it moves to the screen's left edge.
        const int top = std::clamp<int>(frame.top, room.top,
                                        std::max<int>(room.top, room.bottom - (frame.bottom - frame.top)));
        SetWindowPos(dialog, nullptr, room.left, top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetWindowRect(dialog, &frame);
        right = room.right - frame.right - gap;
        left = -1;
    }
    int x = 0;
    if (right >= left) {
        width = std::max(std::min(width, right), std::min(least, int(room.right - room.left)));
        x = std::min<int>(frame.right + gap, room.right - width);
    } else {
        width = std::min(width, left);
        x = frame.left - gap - width;
    }
    const int y = std::max<int>(room.top, std::min<int>(frame.top, room.bottom - height));
    SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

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

void CWin32Preview::ModelChanged() {
    // A timer's message comes after every input message queued: the keys typed are taken first.
    if (Visible() && !m_bPending) {
        m_bPending = true;
        SetTimer(m_hWnd, kPlanTimer, USER_TIMER_MINIMUM, nullptr);
    }
}

void CWin32Preview::Layout() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int plan = std::min<int>(PlanHeight(), client.bottom);
    MoveWindow(m_hPicture, 0, 0, client.right, client.bottom - plan, TRUE);
    MoveWindow(m_hPlan, 0, client.bottom - plan, client.right, plan, TRUE);
}

void CWin32Preview::Refresh() {
    if (!Visible())
        return;
    if (m_bPending) {
        KillTimer(m_hWnd, kPlanTimer);
        m_bPending = false;
    }
    m_scene = DrawingScene{};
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
        m_scene.grid = &m_grid;
        m_scene.highlighted = m_model.m_nSubGrid;
        if (m_state.hasPlan)
            m_scene.plan = &m_state.plan;
        m_scene.location = m_state.location;
        m_scene.locationLatitude = m_state.locationLatitude;
        m_scene.locationLongitude = m_state.locationLongitude;
    }
    std::string text;
    for (const std::string& line : m_state.lines)
        text += (text.empty() ? "" : "\r\n") + line;
    SetWindowTextW(m_hPlan, wideText(text).c_str());
    InvalidateRect(m_hPicture, nullptr, FALSE);
}

void CWin32Preview::PaintPicture(HDC dc, const RECT& client) {
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    // Drawn into a buffer first, so thousands of rectangles never flicker.
    const HDC buffer = CreateCompatibleDC(dc);
    const HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    const HGDIOBJ old = SelectObject(buffer, bitmap);
    const double scale = Scale();
    {
        CGdiCanvas canvas(buffer, scale);
        drawGridPicture(canvas, m_scene, width / scale, height / scale);
    }
    BitBlt(dc, 0, 0, width, height, buffer, 0, 0, SRCCOPY);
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
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        const HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        if (self != nullptr)
            self->PaintPicture(dc, client);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK CWin32Preview::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<CWin32Preview*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
        MakePlanFont();
        SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Layout();
        InvalidateRect(m_hPicture, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            Hide();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}
