#pragma once

#include "app/controls/CGridCtrl.h"
#include "app/controls/CResizeDlg.h"
#include "energy/AuditLog.h"
#include "energy/AuditTabs.h"
#include "energy/model/ConfiniRecord.h"
#include "energy/model/FinestreTab.h"
#include "energy/model/U_parete.h"
#include "energy/model/tipi_Parete.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CImagePreview;
class CTransparentStatic;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The energy-audit window: building, customer, technician, walls, windows,
// IR images, test areas and the processing log, one tab each. The records
// belong to the application; the window shows and stores them.
class CDlgOrxDB : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4310;

    explicit CDlgOrxDB(QWidget* parent = nullptr);
    ~CDlgOrxDB() override;

    // The control of a template id, or null.
    QWidget* Control(int id) const;

    void OnInitDialog();
    void InitGrid();
    void InitTabs();
    void LayoutFieldGrid(int rows, const std::string& header0, const std::string& header1);
    void LayoutListGrid(int rows);
    void SelectTab();
    // False when a typed text was refused (and told): nothing of the tab was
    // stored and the text stays in its box.
    bool SaveCurrentTab();
    void HideTabControls();
    void EndGridEdit();
    void ShowHelpText();
    // Empties the project's audit records (not the technician); the open tab
    // is left without storing it.
    void ResetProjectData();
    // The same for the records when no window was ever made.
    static void ResetProjectRecords();
    // After another project was read: the open tab is dropped unstored.
    void ForgetOpenTab();

    void OnTabButton1();
    void OnTabButton2();
    void OnTabButton3();
    void OnTabButton4();
    void OnTabButton5();
    void OnTabButton6();

    // Building, customer, technician.
    void ShowBuildingTab();
    void ShowCustomerTab();
    void ShowTechnicianTab();
    void FillFieldGrid();
    bool SaveBuildingTab();
    bool SaveCustomerTab();
    bool SaveTechnicianTab();

    // Walls and windows.
    void ShowWallTab();
    void ShowWindowTab();
    void FillWallRows();
    void FillWindowRows();
    void SetupWallEntry();
    void SetupWindowEntry();
    void OnWallTypeChosen();
    void OnWallChosen();
    void OnThicknessChosen();
    void OnWindowEntryChosen();
    void OnEntryChange();
    void AddWall();
    void AddWindow();
    void DeleteWall();
    void DeleteWindow();
    bool SaveWallTab();
    bool SaveWindowTab();
    void OnGridSelChanged();

    // IR images and test areas.
    void UpdateImageTab();
    void OnImageChosen();
    void ShowImageTab();
    void ShowSideFields();
    void OnSideChosen();
    void OnWallIdChosen();
    // False when a box's text was refused (and told): nothing was written.
    bool SaveImageData();
    // Writes the image's side and wall into its analysis file (through its
    // window when it is open, the analysis keeper otherwise) and tells a
    // file that could not be read or written.
    void WriteImageData(const std::string& path, const audit_tabs::ImageAuditEntry& entry);
    bool InitTestAreaTree();
    void ShowTestAreaTab();
    // A test-area node under the selected item, selected in its turn; a file
    // leaf under the selected item, which stays selected.
    QTreeWidgetItem* AddTreeNode(const std::string& text, int data, int image);
    QTreeWidgetItem* AddTreeLeaf(const std::string& text, int data, int image);
    void ShowSelectedTestArea();
    void OnTreeClick(QTreeWidgetItem* item);
    void OnTreeDblClk(QTreeWidgetItem* item);

    // Processing and the log.
    void ProcessTestAreas();
    // The audit's reports, each a modal dialog on the whole project; they need
    // no window of the audit.
    static void ExportCalcToExcel();
    static void ExportCalcToWord();
    void ClearLog();
    void SaveLogFile();
    void ReadLogFile();
    template <typename... Args>
    void PrintLog(bool bold, std::uint32_t colour, const std::string& format, Args... args) {
        m_log.PrintLog(bold, colour, format, args...);
    }
    // Appends the text as it stands, bold and blue.
    void LogPrintf(const std::string& text);
    AuditLog& Log() { return m_log; }
    // Brings the log control up to the model: only what changed is redrawn.
    void SyncLogControl();

    int CurrentTab() const { return m_nCurTab; }
    int SelectedLink() const { return m_nSelLink; }
    const std::vector<audit_tabs::ImageEntry>& Images() const { return m_images; }
    const audit_tabs::ImageAudit& ImageData() const { return m_image; }

    // Opens a project file as a document (the tree's double click).
    std::function<void(const std::string& path)> openDocument;
    // Shows the tool window (the IR-image tab's tools button).
    std::function<void()> showToolPane;

    // Controls, by template id.
    QTabWidget* m_Tab;
    CGridCtrl* m_Grid;
    QTextEdit* m_Log;
    QComboBox *m_cbImage, *m_cbSide;
    CImagePreview *m_prevThermal = nullptr, *m_prevVisible = nullptr, *m_prevInside = nullptr,
                  *m_prevOutside = nullptr;
    QLabel* m_stUnitNote;
    QLineEdit *m_edDescr, *m_edU, *m_edSurface, *m_edHeight, *m_edAirTemp;
    QTreeWidget* m_Tree;
    QComboBox *m_cbEntry1, *m_cbEntry2, *m_cbEntry3, *m_cbEntry4, *m_cbWallId;
    QToolButton* m_btnDetail;
    std::array<QToolButton*, 6> m_btn{};

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    template <typename W> W* Make(int id, int x, int y, int w, int h);
    CTransparentStatic* Label(int id, const char* text, int x, int y, int w, int h);
    void SetButton(int index, bool shown, bool enabled, const QString& icon, unsigned tip);
    void SetText(int id, const std::string& text);
    void Show(int id, bool shown);
    std::vector<std::string> GridRowTexts(int row) const;
    // The list rows of the grid into the records, without writing them; all
    // rows or, when a cell is refused (and told), none.
    bool GridToWalls();
    bool GridToWindows();
    // Says which box holds a text that is not a number and puts the user in it.
    void TellRefused(const audit_tabs::RefusedText& refused, unsigned message, QWidget* box);
    void TellRefusedCell(const audit_tabs::RefusedText& refused, int row, int column);
    std::string ComboText(QComboBox* box) const;

    std::map<int, QWidget*> m_controls;

    int m_nSelLink = -1;
    CGridCtrl::CellRange m_SelRange;
    std::vector<audit_tabs::ImageEntry> m_images;
    audit_tabs::ImageAudit m_image;
    std::string m_strWallName;
    int m_nCurTab = -1;
    int m_nGridCols = 0;
    bool m_bSaveImage = false;
    bool m_bOpened = false; // shown once: its opening height is set
    // The tab's frame round every page's controls and the window as tall as
    // that needs, within its screen's free area.
    void OpenTallEnough();
    int m_nSelRow = -1;
    std::vector<audit_tabs::FieldRow> m_fields;
    std::vector<audit_tabs::Column> m_columns;
    std::vector<FinestreTab> m_WindowCatalogue;
    std::vector<tipi_Parete> m_WallsOfType;
    std::vector<tipi_Parete> m_WallTypes;
    std::vector<U_parete> m_UByThickness;
    std::vector<ConfiniRecord> m_Boundaries;

    AuditLog m_log;
    // What the log control shows: the runs drawn and where each starts.
    std::vector<AuditLog::Run> m_shownRuns;
    std::vector<int> m_shownStarts;
};
