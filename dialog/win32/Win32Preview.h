// tessel.exe's preview: the picture of the open grid and of what the new limits extract, drawn
// by the drawing path through a GDI canvas, and the plan's lines under it, all from the dialog
// model as the Qt preview shows them. A window of its own beside the dialog; nothing is read or
// written for it.
#pragma once

#include "WinApi.h"

#include "DialogModel.h"
#include "GridDrawing.h"

#include <string>
#include <vector>

class CWin32Preview {
public:
    explicit CWin32Preview(const CDialogModel& model) : m_model(model) {}
    ~CWin32Preview();
    CWin32Preview(const CWin32Preview&) = delete;
    CWin32Preview& operator=(const CWin32Preview&) = delete;

    // Shows the window beside the dialog (made on the first call), or brings it forward.
    void Show(HWND dialog);
    void Hide();
    bool Visible() const;
    // The model changed: planned again once the input queued now is handled, so a run of
    // keys costs one plan.
    void ModelChanged();
    // Plans again from the model now and redraws; only while shown.
    void Refresh();
    HWND Window() const { return m_hWnd; }
    // The plan's lines as shown under the picture.
    const std::vector<std::string>& PlanLines() const { return m_state.lines; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Create(HWND dialog);
    void Place(HWND dialog);
    void Layout();
    void MakePlanFont();
    void PaintPicture(HDC dc, const RECT& client);
    double Scale() const;
    int PlanHeight() const;

    const CDialogModel& m_model;
    HWND m_hWnd = nullptr;
    HWND m_hPicture = nullptr;
    HWND m_hPlan = nullptr;
    HFONT m_hPlanFont = nullptr;
    int m_nPlanLineHeight = 14;
    bool m_bPending = false;
    // A copy of the open grid's records: the picture never reads the model's, which the next
    // open replaces.
    GridFileInfo m_grid{};
    std::vector<SubGridInfo> m_table;
    unsigned m_nGridCopied = ~0u;
    PreviewState m_state;
    DrawingScene m_scene;
};
