// The native Windows face of the main dialog: template 102 from the resource script, every
// user event forwarded to the dialog model, the model's state painted back. Decisions are the
// model's alone, so this dialog and the Qt one cannot drift.
#pragma once

#include "WinApi.h"

#include "DialogModel.h"
#include "Win32Preview.h"
#include "Win32Services.h"

#include <memory>
#include <string>
#include <vector>

class CWin32Dialog {
public:
    CWin32Dialog(std::FILE* log, const std::string& logPath, std::string startupGrid);
    ~CWin32Dialog();
    CWin32Dialog(const CWin32Dialog&) = delete;
    CWin32Dialog& operator=(const CWin32Dialog&) = delete;

    // Shows the dialog until it closes.
    void DoModal(HINSTANCE instance);
    CDialogModel& Model() { return *m_model; }
    CWin32Preview& Preview() { return *m_preview; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnCommand(int id, int code);
    void OnExtract();
    void OnWorkerTick();
    void CreateStatusBar();
    void CreateToolTips();
    void AddToolTip(HWND control, const std::string& text);
    void CreateExtras();
    void ShowRecentMenu(POINT at);
    POINT BelowBrowse() const;
    // Alt+R from anywhere in the dialog: the modal loop hands every message to this filter.
    static LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam);
    void Paint();
    void PaintControl(int id);
    void Lock(bool locked);
    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    void FitItemFont(int id);
    HFONT FitFont(int step);
    void Close(bool byEscape);

    CWin32Services m_services;
    std::unique_ptr<CDialogModel> m_model;
    std::unique_ptr<CWin32Preview> m_preview;
    std::string m_strStartupGrid;
    HWND m_hWnd = nullptr;
    HWND m_hStatusBar = nullptr;
    HWND m_hProgress = nullptr;
    HWND m_hToolTip = nullptr;
    HWND m_hLocationSquare = nullptr;
    HWND m_hPreviewButton = nullptr;
    HWND m_hGridUnit = nullptr;
    HWND m_hNewVersion = nullptr;
    HHOOK m_hMessageFilter = nullptr;
    HICON m_hIcon = nullptr;
    std::vector<HFONT> m_fitFonts; // [0] the dialog's own font, then each step smaller (ours)
    bool m_bPainting = false;
    bool m_bPaintAgain = false;
    bool m_bLocked = false;
    bool m_bWorkerStarted = false;
    unsigned m_nEntriesPainted = ~0u;
};
