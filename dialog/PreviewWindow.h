// The preview: the picture of the open grid and of what the new limits will extract, and the
// plan's lines under it, from the dialog model alone. It follows every change of the model;
// nothing is read or written for it, and the plan comes from the engine's own selection, as
// Extract runs it. A window of its own beside the dialog, or docked in the dialog's window
// where the screen has no room beside it; never over the dialog.
#pragma once

#include "DialogModel.h"
#include "GridDrawing.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class QPlainTextEdit;
class QTimer;

// The picture, painted through CQtCanvas from the scene the window keeps.
class CPreviewPicture : public QWidget {
public:
    explicit CPreviewPicture(QWidget* parent);
    DrawingScene m_scene;
    QSize sizeHint() const override { return QSize(640, 440); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CPreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Owned by the dialog window.
    CPreviewWindow(const CDialogModel& model, QWidget* dialog);

    CPreviewPicture* m_wndPicture = nullptr;
    QPlainTextEdit* m_edtPlan = nullptr;

    // The model changed: the plan is computed again once the events queued now are handled,
    // so a run of keys costs one plan.
    void ModelChanged();
    // Computes the plan again from the model now and redraws; only while shown.
    void Refresh();
    // The lines under the picture.
    QStringList PlanLines() const;
    const ExtractPlan& Plan() const { return m_state.plan; }
    bool HasPlan() const { return m_state.hasPlan; }
    // A change of the model waits to be planned.
    bool RefreshPending() const;
    // How many times the plan has been computed.
    int RefreshCount() const { return m_nRefreshes; }

    // Places the window beside the dialog's frame, within the screen; false when the screen
    // has no room for it there on either side.
    bool PlaceBeside(QWidget* dialog);
    // Becomes a part of the dialog's window; the dialog gives it its place.
    void Dock(QWidget* dialog);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const CDialogModel& m_model;
    // A copy of the open grid's records: the picture never reads the model's, which the next
    // open replaces.
    GridFileInfo m_grid{};
    std::vector<SubGridInfo> m_table;
    unsigned m_nGridCopied = ~0u;
    PreviewState m_state;
    int m_nRefreshes = 0;
    QTimer* m_pCoalesce = nullptr;
};
