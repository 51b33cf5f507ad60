// The one modal dialog of NTv2 Tessel. One class; its handlers are split by concern:
//   MainDlg.cpp        frame: construction, template, tooltips, status bar, log banner, help
//   DlgGridProps.cpp   opening a grid and showing its properties
//   DlgLimits.cpp      new-grid limits entry
//   DlgNaming.cpp      new grid file naming
//   DlgExtract.cpp     the extraction command and its worker
#pragma once

#include "GridEngine.h"
#include "GridFileInfo.h"
#include "HemisphereText.h"
#include "ResultCodes.h"

#include <QDialog>
#include <QIcon>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <array>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>
#include <utility>
#include <vector>

class CDialogServices;
class CPreviewWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStatusBar;
class QProgressBar;

// Shared with the extraction worker: set by the dialog before the start, cleared by the
// worker as its last action (the clear publishes everything the worker wrote).
extern std::atomic<int> g_bExtracting;
extern int g_nExtractResult;

class CMainDlg : public QDialog {
    Q_OBJECT
public:
    // services outlive the dialog; logPath is the fixed log file's path (for ViewLogFile).
    CMainDlg(CDialogServices& services, std::FILE* logFile, const QString& logPath,
             QWidget* parent = nullptr);
    ~CMainDlg() override;

    // Initialises the dialog once its controls exist; returns false (it sets the focus
    // itself). DoModal runs it and then the dialog; tests call it and show the dialog.
    bool OnInitDialog();
    int DoModal();

    // The control of template 102 with this id, or nullptr.
    QWidget* Control(int id) const;
    QLineEdit* Edit(int id) const;
    QComboBox* Combo(int id) const;
    QPushButton* Button(int id) const;
    QRadioButton* Radio(int id) const;
    // Pixels per dialog unit times 4 across and times 8 down, as the template was laid out.
    QSizeF DialogBaseUnits() const { return m_baseUnits; }

    // --- members, in declaration order ----------------------------------------------------
    // Both records are allocated with new GridFileInfo{} (zero-filled) and freed by CMainApp
    // after the dialog has closed, never by the dialog.
    GridFileInfo* m_pParentGrid = nullptr;
    GridFileInfo* m_pNewGrid = nullptr;
    // 0.0 until the first adoption or Extract: east equals west, so the longitude edits'
    // set-focus rule (east greater than west) does not hold before then.
    double m_dNorthLimit = 0.0;
    double m_dSouthLimit = 0.0;
    double m_dEastLimit = 0.0;
    double m_dWestLimit = 0.0;
    double m_dLocationLat = 0.0;
    double m_dLocationLong = 0.0;
    double m_dRadius = 0.0;
    std::FILE* m_pLogFile = nullptr; // borrowed from CMainApp, never closed here
    CGridEngine m_engine;
    QString m_strLocationLat;
    QString m_strLocationLong;
    QString m_strRadius;
    int m_bNSEWLimits = 0;
    QIcon m_hIcon;
    bool m_ToolTip = false; // tooltips registered (Qt keeps them on the widgets)
    QStatusBar* m_wndStatusBar = nullptr;
    QComboBox* m_cbAdoptLimits = nullptr;
    QString m_strEastLimit;
    QString m_strNorthLimit;
    QString m_strSouthLimit;
    QString m_strWestLimit;
    QString m_strParentFile;
    // Set before DoModal: the grid named on the command line, opened in place of the
    // machine's default grid (and then the settings are not read at all).
    QString m_strStartupGrid;
    QString m_strNewFile;
    QString m_strAdoptLimits;
    int m_bCurrentFormat = 1;
    int m_nSubGrid = -1;
    MessageTable m_szMessages{};
    // The open grid lies wholly south and east (or none is open): angles show and read
    // unsigned, as south latitudes and east longitudes. Otherwise they carry their hemisphere
    // letter and a text without one takes its sign, north and east positive.
    bool m_bSouthEastGrid = true;
    // How the worker hands the limits to the engine, from the last accepted Extract.
    LimitSigns m_eLimitSigns = LimitSigns::SouthEast;
    // The preview window and its button, made with the dialog (PreviewWindow.cpp).
    CPreviewWindow* m_pPreview = nullptr;

    // --- frame (MainDlg.cpp) --------------------------------------------------------------
    void CreateToolTips();
    bool CreateStatusBar();
    void WriteLogHeader();
    void OnHelpButton();
    // The label of status pane 0 or 1, or nullptr while there is no status bar.
    QLabel* StatusPane(int pane) const;
    // The window at the template's size when the screen holds it, else as large as the screen
    // allows with the controls scrolling; the status bar stays below them.
    void FitToScreen();
    // The page that holds the template's controls (a control placed by dialog units goes
    // here, so that it scrolls with the others).
    QWidget* TemplatePage() const { return m_pPage; }
    void SetPaneText(int pane, const QString& text);

    // --- grid properties (DlgGridProps.cpp) -----------------------------------------------
    void OnBrowse();
    void LoadStartupGrid();
    // The command line's grid: as LoadStartupGrid, but a grid that cannot be read is named in
    // the "Grid File Error" box, since the user asked for it by name.
    void LoadNamedGrid();
    int OpenGrid(const QString& path, const QString& type);
    void ShowGridProperties();
    void OnSelectSubGrid();
    void ShowSubGridLimits();
    void DisableGridControls();
    void EnableGridControls();

    // --- limits entry (DlgLimits.cpp) -----------------------------------------------------
    void OnLimitsMode();
    void ShowLimitsControls();
    void OnKillFocusAngle(int editId);
    void OnSetFocusAngle(int editId);
    void OnAdoptLimits();
    // Shows, in the location set, the limits that the location and radius give (what Extract
    // would use), or nothing while a text is missing or not well formed.
    void ShowLocationSquare();
    // The stored packed text paired with an angle edit, or nullptr for any other id.
    QString* StoredAngleText(int editId);
    // How a text without a hemisphere letter is read for the open grid.
    SignRule AngleRule() const;
    // The display form of a stored text in an angle edit, by the open grid's rule.
    QString AngleDisplay(int editId, const QString& stored) const;
    // Shows every angle edit that has no focus again in the open grid's form.
    void RefreshAngleDisplays();
    // Sets an angle edit's text; a hemisphere display that would not fit gets a smaller font.
    void SetAngleEditText(QLineEdit* edit, const QString& text);
    // Stores the text of the angle edit that has the focus as leaving it would, so that
    // Extract (also by Return, which moves no focus) sees what the edit shows.
    void CommitFocusedAngle();

    // --- file naming (DlgNaming.cpp) ------------------------------------------------------
    void OnSaveAs();
    void OnKillFocusNewFile();

    // --- extraction (DlgExtract.cpp) ------------------------------------------------------
    void OnExtract();
    static int ExtractThreadProc(CMainDlg* dialog);
    void ViewLogFile();
    // The text of a result code: the message table's, else a generic one.
    QString MessageText(int code) const;
    void ShowError(const QString& caption, const QString& text);
    // True from the start of a worker until its outcome is known: no command, no closing.
    bool ExtractionRunning() const { return m_bExtractRunning; }
    // How the worker is started, when set (tests refuse it); true when it started.
    std::function<bool()> m_fnStartWorker;

    CDialogServices& Services() const { return m_services; }
    const QString& LogPath() const { return m_logPath; }

public slots:
    // Exit, Escape and Close end the dialog, except while an extraction runs.
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTemplate();
    void ConnectMessageMap();
    bool RunWorker();
    bool StartWorker();
    void ReportOutcome(int code);
    void WriteLogText(const QString& text);
    bool m_bExtractRunning = false;
    std::thread m_worker;
    // The angle edits that show their packed text (they have the focus); only these store
    // their text when they lose it.
    QSet<int> m_packedFaceEdits;
    // The angle edit that a mouse press has just entered: that press selects its whole text
    // instead of placing the cursor.
    int m_nMouseEntryEdit = -1;

    CDialogServices& m_services;
    QString m_logPath;
    std::map<int, QWidget*> m_controls; // template id -> control
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pPage = nullptr; // holds the template's controls
    QSize m_sizeTemplate;
    std::vector<std::pair<const struct ControlTemplate*, QWidget*>> m_placed; // in tab order
    void PlaceTemplate();
    // Lays the template out over a smaller font when the screen cannot hold it as it is.
    void ScaleToScreen();
    QSize ScreenRoom() const;
    QLabel* m_stLocationSquare = nullptr;
    std::array<QLabel*, 2> m_statusPanes{};
    QSizeF m_baseUnits;
};
