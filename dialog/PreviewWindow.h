// The preview: a window beside the dialog with the picture of the open grid and of what the
// new limits will extract, and the plan's lines under it. It follows every change of the
// limits, the limits mode, the new file's name and the open grid at once; nothing is read or
// written for it, and the plan comes from the engine's own selection, as Extract runs it.
#pragma once

#include "ExtractPlan.h"
#include "GridDrawing.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class CMainDlg;
class QPlainTextEdit;
class QPushButton;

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
    // A window of its own, owned by the dialog; it also puts its "Pre&view" button into the
    // dialog, at a free place of the Parent Grid group, and listens to the dialog's controls.
    explicit CPreviewWindow(CMainDlg& dialog);

    QPushButton* m_btnPreview = nullptr;
    CPreviewPicture* m_wndPicture = nullptr;
    QPlainTextEdit* m_edtPlan = nullptr;

    // Computes the plan again from what the dialog holds now and redraws; only while shown.
    void Refresh();
    // The lines under the picture.
    QStringList PlanLines() const;
    // The last plan; valid when HasPlan().
    const ExtractPlan& Plan() const { return m_plan; }
    bool HasPlan() const { return m_bHasPlan; }
    // How many times the plan has been computed (each change of the dialog's inputs once).
    int RefreshCount() const { return m_nRefreshes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ListenToDialog();
    void ShowLines(const QStringList& lines);

    CMainDlg& m_dialog;
    // Copies of the open grid's records: the picture never reads the dialog's, which the
    // next open replaces.
    GridFileInfo m_grid{};
    std::vector<SubGridInfo> m_table;
    ExtractPlan m_plan;
    bool m_bHasPlan = false;
    int m_nRefreshes = 0;
    bool m_bPlaced = false;
};
