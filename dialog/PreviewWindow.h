// The preview: a map of the open grid to work on (zoom, pan, draw the new limits, pick a
// sub-grid, read the values under the pointer, shade the values) and the plan of what the new
// limits will extract under it, from the dialog model alone. It follows every change of the
// model; nothing is written for it, and the plan comes from the engine's own selection, as
// Extract runs it. A window of its own beside the dialog, or docked in the dialog's window
// where the screen has no room beside it; never over the dialog.
#pragma once

#include "DialogModel.h"
#include "GridDrawing.h"
#include "MapModel.h"
#include "MapWidget.h"

#include <QMargins>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class CMapShading;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class CPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Owned by the dialog window.
    CPreviewWindow(CDialogModel& model, QWidget* dialog);
    ~CPreviewWindow() override;

    CMapWidget* m_wndPicture = nullptr;
    QLabel* m_stStatus = nullptr;     // the line under the pointer
    QLabel* m_stPlanHead = nullptr;   // the plan's total and its column header, always in sight
    QPlainTextEdit* m_edtPlan = nullptr; // one line per sub-grid
    QPushButton* m_btnFitGrid = nullptr;
    QPushButton* m_btnFitLimits = nullptr;
    QComboBox* m_cbShading = nullptr;
    std::unique_ptr<CMapModel> m_pMap;

    // The model changed: the plan is computed again once the events queued now are handled,
    // so a run of keys costs one plan.
    void ModelChanged();
    // Computes the plan again from the model now and redraws; only while shown.
    void Refresh();
    // The plan's lines: the column header, a line per sub-grid, the total.
    QStringList PlanLines() const;
    const ExtractPlan& Plan() const { return m_state.plan; }
    bool HasPlan() const { return m_state.hasPlan; }
    // What the map draws now.
    DrawingScene Scene() const { return m_pMap->Scene(m_state).scene; }
    // The status under the pointer, its lines as the map gives them.
    QString StatusText() const;
    // As it is shown: broken to the label's width, a smaller font where needed.
    QString StatusShown() const;
    // A change of the model waits to be planned.
    bool RefreshPending() const;
    // How many times the plan has been computed.
    int RefreshCount() const { return m_nRefreshes; }

    // Places the window beside the dialog's frame, within the screen; false when the screen
    // has no room for it there on either side.
    bool PlaceBeside(QWidget* dialog);
    // Its place beside the dialog's frame (the client's, as setGeometry takes it), with the
    // frames as they are known now; false where there is no room.
    bool Beside(const QWidget* dialog, QRect& place) const;
    // The margins of its frame: the window manager's once it has framed the window, before
    // that as the dialog's, with room for a resize grip below.
    QMargins Decoration(const QWidget* dialog) const;
    // Its place beside the dialog waits to be checked once the window is framed.
    bool PlaceCheckPending() const { return m_bCheckPlace; }
    // Becomes a part of the dialog's window; the dialog gives it its place.
    void Dock(QWidget* dialog);
    // A window of its own again.
    void Undock(QWidget* dialog);
    // Docked and too short for the whole preview: the plan shows its total alone (the rest in
    // its tooltip) and the status a smaller font, so the map keeps a usable height.
    bool Compact() const { return m_bCompact; }
    // The least height at which a compact preview's map gets a usable height.
    int UsableHeight(int width) const;

signals:
    // Once framed, the window does not lie where it was placed beside the dialog (the window
    // manager placed it itself, or the dialog's frame was not known yet).
    void misplaced();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShadingChosen(int entry);
    // The plan's font and heights, after the window's font.
    void SetPlanFont();
    // Checks the place it was shown at, once the window manager has framed it.
    void CheckPlace(bool last);
    void ShowStatus();
    void SetStatus(const QStringList& lines);
    // Fits the status's lines into its label.
    void FitStatus();
    // The label's height at this width.
    int StatusRoom(int width, bool compact) const;
    // The parts' heights but the map's, compact or whole.
    int PartsHeight(bool compact, int width) const;
    // Compact or whole, as the preview's height calls for.
    void FitParts();
    void ShowPlan();
    // Gives the label that height at the window's width.
    void FitStatusRoom();

    CDialogModel& m_model;
    PreviewState m_state;
    int m_nRefreshes = 0;
    QTimer* m_pCoalesce = nullptr;
    bool m_bDocked = false;
    bool m_bCompact = false;
    QWidget* m_pTools = nullptr;
    QMargins m_margins; // around its parts as a window of its own
    int m_nSpacing = 0;
    QStringList m_status;
    int m_nStatusWidth = -1;
    bool m_bCheckPlace = false;
    QTimer* m_pPlaceCheckEnd = nullptr;
    std::unique_ptr<CMapShading> m_pShading;
};
