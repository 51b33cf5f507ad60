// The main dialog's Qt view: the controls of template 102, laid out in dialog units over the
// dialog's font, a status bar, the preview's button and window. What the dialog decides lives
// in CDialogModel (no Qt); this class forwards the user's events to it and paints its state.
#pragma once

#include "DialogModel.h"

#include <QDialog>
#include <QIcon>
#include <QSizeF>
#include <QString>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CDialogServices;
class CPreviewWindow;
class CViewServices;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSplitter;
class QStatusBar;

class CMainDlg : public QDialog {
    Q_OBJECT
public:
    // services outlive the dialog; logPath is the fixed log file's path (for the log's view).
    CMainDlg(CDialogServices& services, std::FILE* logFile, const QString& logPath,
             QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Initialises the dialog once its controls exist; returns false (it sets the focus
    // itself). DoModal runs it and then the dialog; tests call it and show the dialog.
    bool OnInitDialog();
    int DoModal();

    CDialogModel& Model() { return *m_model; }
    const CDialogModel& Model() const { return *m_model; }

    // The control of template 102 with this id, or nullptr.
    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QPushButton* Button(int id) const;
    QRadioButton* Radio(int id) const;
    // Pixels per dialog unit times 4 across and times 8 down, as the template was laid out.
    QSizeF DialogBaseUnits() const { return m_baseUnits; }
    // The page that holds the template's controls.
    QWidget* TemplatePage() const { return m_pPage; }
    // The label of status pane 0 or 1, or nullptr while there is no status bar.
    QLabel* StatusPane(int pane) const;

    // Commands as the buttons run them (tests press them here too).
    void OnBrowse();
    void OnLimitsMode();
    void OnExtract();
    QString MessageText(int code) const { return QString::fromStdString(m_model->MessageText(code)); }
    bool ExtractionRunning() const { return m_model->ExtractionRunning(); }

    // Shows the model's state in the controls.
    void Paint();

    // Set before DoModal: the grid named on the command line, opened in place of the
    // machine's default grid (and then the settings are not read at all).
    QString m_strStartupGrid;
    QStatusBar* m_wndStatusBar = nullptr;
    CPreviewWindow* m_pPreview = nullptr;
    // The preview shares the dialog's window (a screen without room beside the dialog).
    bool PreviewDocked() const { return m_bDocked; }
    // Where a docked preview and the template share the window: the user drags its handle.
    QSplitter* DockSplitter() const { return m_pSplitter; }
    // The menu of the recent grid files (filled from the model each time it opens).
    QMenu* RecentMenu() const { return m_pRecentMenu; }
    void FillRecentMenu();
    // Opens the preview, beside the dialog or docked in its window.
    void ShowPreview();

public slots:
    // Exit ends the dialog; Escape closes an open preview first, and asks before it ends
    // the dialog with typed text not yet taken; nothing ends while an extraction runs.
    void accept() override;
    void reject() override;
    // Every way the dialog ends: the windows' layout is kept for the next start.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A grid file dropped on the window opens as Browse opens the file it chose.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildTemplate();
    void ConnectControls();
    void CreateToolTips();
    void CreateStatusBar();
    void RunWorker();
    void OnHelpButton();
    void ShowRecentMenu(const QPoint& where);
    // The docked window's parts: the splitter above the status bar.
    void LayoutDocked();
    void DockPreview();
    // The preview as it was left open, once the window manager has framed the dialog.
    void ShowPreviewWhenFramed(int checks);
    // The window manager did not leave the preview where it was put.
    void PreviewMisplaced();
    // Moves the dialog so that the preview fits beside it; false when the screen is too narrow.
    bool MakeRoomBeside();
    void UndockPreview();
    void SaveLayout();
    // Sets an edit's text; a text that would not fit gets a smaller font.
    void SetFittedText(QLineEdit* edit, const QString& text);
    void PaintLocationSquare();
    // A label's text in the label's place, the font a little smaller where it would not fit.
    void SetFittedLabel(QLabel* label, const QString& text);
    void PlaceTemplate();
    void ScaleToScreen();
    // The window at the template's size when the screen holds it, else as large as the screen
    // allows with the controls scrolling; the status bar below them and, docked, the preview.
    void FitToScreen();
    QSize ScreenRoom() const;

    CDialogServices& m_services;
    std::unique_ptr<CViewServices> m_viewServices;
    std::unique_ptr<CDialogModel> m_model;
    QIcon m_hIcon;
    std::map<int, QWidget*> m_controls; // template id -> control
    std::vector<std::pair<const struct ControlTemplate*, QWidget*>> m_placed; // in tab order
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pPage = nullptr; // holds the template's controls
    QSize m_sizeTemplate;
    QLabel* m_stLocationSquare = nullptr;
    std::array<QLabel*, 2> m_statusPanes{};
    QSizeF m_baseUnits;
    QPushButton* m_btnPreview = nullptr;
    QLabel* m_stNewVersion = nullptr;
    QLabel* m_stGridUnit = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    QSplitter* m_pSplitter = nullptr;
    bool m_bDocked = false;
    bool m_bToolTips = false;
    unsigned m_nEntriesPainted = ~0u;
    bool m_bPainting = false;
    bool m_bPaintAgain = false;
    bool m_bLocked = false; // an extraction runs: the lock holds the controls' enabled state
    bool m_bClosing = false; // the window's Close, not Escape
    // The angle edit that a mouse press has just entered: that press selects its whole text
    // instead of placing the cursor.
    int m_nMouseEntryEdit = -1;
};
