// tessel.exe's preview: the map of the open grid and of what the new limits extract, drawn by
// the drawing path through a GDI canvas, the status lines of the point under the pointer and
// the plan's lines under it, all from the dialog model and its map model as the Qt preview
// shows them: the wheel zooms about the pointer, a right or middle drag pans, a left drag draws
// the new limits, a click selects a sub-grid and a double click adopts it. A window of its own
// beside the dialog; nothing is written for it.
#pragma once

#include "WinApi.h"

#include "DialogModel.h"
#include "MapModel.h"
#include "MapShading.h"

#include <memory>
#include <string>
#include <vector>

class CWin32Preview {
public:
    explicit CWin32Preview(CDialogModel& model);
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
    CMapModel& Map() { return *m_map; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandlePicture(UINT message, WPARAM wParam, LPARAM lParam);
    // Repaints what the map model changed: the picture, its cursor, the status lines.
    void Follow();
    void Create(HWND dialog);
    void Place(HWND dialog);
    void Layout();
    void MakePlanFont();
    void PaintPicture(HDC dc, const RECT& client);
    // S steps the shading layer through off, latitude, longitude, magnitude and accuracy.
    void NextShading();
    double Scale() const;
    int PlanHeight() const;

    CDialogModel& m_model;
    std::unique_ptr<CMapModel> m_map;
    std::unique_ptr<CMapShading> m_shading;
    std::size_t m_nShading = 0; // 0: off
    HWND m_hWnd = nullptr;
    HWND m_hPicture = nullptr;
    HWND m_hStatus = nullptr;
    HWND m_hPlan = nullptr;
    unsigned m_nPainted = ~0u;
    bool m_bTrackingLeave = false;
    HFONT m_hPlanFont = nullptr;
    int m_nPlanLineHeight = 14;
    int m_nCharWidth = 8; // the plan's and the status's fixed font
    bool m_bPending = false;
    // The preview's state the map's scene points into: it outlives every paint.
    PreviewState m_state;
};
