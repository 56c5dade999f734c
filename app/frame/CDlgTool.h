#pragma once

#include "app/controls/CResizeDlg.h"
#include "view/MosaicPage.h"
#include "view/RoiPageOps.h"
#include "view/ToolWindowModel.h"

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGraphCtrl;
class CImagePreview;
class QComboBox;
class QTimer;
struct PreviewNotify;
struct ASF;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
namespace analysis {
struct FovSettings;
}
class CColorButton;
class CMainFrame;
class CxImage;
class QCheckBox;
class QLabel;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

// The modeless "Tools" window: one page at a time chosen on a tab strip (the
// ROI list of the active image with its statistics, profiles, histogram,
// information, mosaic, field of view and perspective), and six page buttons
// whose face and command follow the page. It keeps no image of its own: each
// paint and each button reads the active document and image.
class CDlgTool : public CResizeDlg, private MosaicPageHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2306;
    // Control ids of the page buttons B1..B6.
    static constexpr std::array<int, tool::kButtonCount> kButtonIds = {1523, 1505, 1510,
                                                                       1495, 1513, 1515};

    // frame holds the flags the pages switch; without one (tests) the window
    // keeps its own.
    explicit CDlgTool(CMainFrame* frame = nullptr, QWidget* parent = nullptr);
    ~CDlgTool() override;

    int Page() const { return m_nPage; }
    // Selects a tab, as a click on it does: the page, then the buttons.
    void OnTabClick(int tab);
    void ShowPage() override;
    void UpdateButtons() override;
    void OnButton(int button); // 1..6
    void RefreshPage();
    void RefreshLiveView();
    void InvalidateHistogram();
    void SyncRoiSelection();
    int GetMosaicToolMode() const;

    // Mosaic page.
    MosaicPage& MosaicLogic() { return *m_mosaic; }
    void BeginMosaicEdit() override;
    void EndMosaicEdit();
    void OnMosaicModeButton();
    void RefreshMosaicPage();
    void SetMosaicImage(CQuvaDoc* doc, CxImage* image);
    void PickMosaicComponent(int index) { m_mosaic->PickComponent(index); }
    void MoveMosaicComponent(int index, long dx, long dy) {
        m_mosaic->MoveComponent(index, dx, dy);
    }
    void RebuildMosaic() { m_mosaic->RebuildMosaic(); }
    void InsertFileRight() { m_mosaic->InsertFileRight(); }
    void InsertFileNewLine() { m_mosaic->InsertFileNewLine(); }
    void RemoveMosaicComponent() { m_mosaic->RemoveMosaicComponent(); }
    void SetMosaicHelpText(const std::string& text) { m_mosaic->SetMosaicHelpText(text); }
    bool NewMosaicDocument(const Mosaic& mosaic) { return m_mosaic->NewMosaicDocument(mosaic); }
    bool NewMatrixMosaicDocument(const Mosaic& mosaic) {
        return m_mosaic->NewMatrixMosaicDocument(mosaic);
    }
    void RecalcMosaic() { m_mosaic->RecalcMosaic(); }
    void AddMosaicRefPoint(long x, long y) { m_mosaic->AddRefPoint(x, y); }
    void DeleteMosaicRefPoint() { m_mosaic->DeleteRefPoint(); }
    void SelectMosaicFile(const std::string& name) { m_mosaic->SelectFile(name); }
    QComboBox* MosaicFileCombo() const { return m_mosaicCombo; }
    QToolButton* MosaicModeButton() const { return m_mosaicModeButton; }
    QCheckBox* EdgeBlendCheck() const { return m_edgeCheck; }
    QLineEdit* TileEdit(int which) const { return m_tileEdits[std::size_t(which)]; }
    QSlider* TransparencySlider() const { return m_transparencySlider; }
    QTimer* MosaicTimer() const { return m_mosaicTimer; }
    CImagePreview* MosaicPreview(int which) const { return m_mosaicPreviews[std::size_t(which)]; }

    void EnableRoiTools();
    void EnableProfileTools();
    void DisableRoiTools();
    void EnterPerspectiveMode();
    void LeavePerspectiveMode();

    // Profiles and histogram pages.
    void CountProfiles();
    void ShowProfile(const ROI_ELEM* roi);
    void ShowHistogram(CxImage* image);
    void SnapGraph();
    // Information, field-of-view and perspective pages.
    void InitDistance();
    void ComputeFov();
    void ShowFov();
    void OnDistanceChange();
    void EditFovData();
    void SnapFovGraph();
    // The information page's voice-note button.
    void OnPlayVoiceNote();
    void ShowRatioText();
    void ReadRatioSlider();
    void PreviewPerspective();
    void PreviewPerspectiveSelection();
    void RecalcPerspective();
    void DumpHomography(const ASF* record);
    double Ratio() const { return m_dRatio; }
    int ProfileIndex() const { return m_nProfileIndex; }
    int ProfileCount() const { return m_nProfileCount; }
    const std::array<std::string, 8>& FovTexts() const { return m_fovTexts; }

    // ROI page.
    void InitRoiGrid();
    // Brings the grid to the active image's ROIs. Rows are made anew only when
    // the image or the number of its ROIs changed; otherwise the cells that
    // differ are rewritten in place, so the current cell, the selection and an
    // open cell editor stay, and the row being edited is left alone.
    void FillRoiList();
    void SetRoiRowCount(int rows);
    void AddRoiFromSelection();
    void DeleteSelectedRois();
    void AddMaxPoints();
    void AddMinPoints();
    // The ROI index a grid row shows: the number in its first column less one.
    long RoiOfRow(int row) const;
    // Double-click and edit-end actions of a grid cell (row counts data rows
    // from 0).
    void OnGridDblClick(int row, int column);

    // Commands of other windows and later pages; unset, nothing happens.
    std::function<void(tool::ButtonAction action)> runElsewhere;
    // The ROI label dialog: true when the record was edited and confirmed.
    std::function<bool(ROI_TEXT& text)> editRoiText;
    // The colour dialog: the picked colour, nothing when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> pickColour;
    // The colour from pickColour when set, else from the colour dialog.
    std::optional<QColor> PickColour(const QColor& old);
    // The field-of-view dialog: true when confirmed with the settings edited.
    std::function<bool(analysis::FovSettings& settings)> editFov;

    QTabBar* Tabs() const { return m_tabs; }
    QTableWidget* RoiGrid() const { return m_grid; }
    QToolButton* PageButton(int button) const { return m_buttons[std::size_t(button - 1)]; }
    CGraphCtrl* ProfileGraph() const { return m_profileGraph; }
    CGraphCtrl* HistogramGraph() const { return m_histogramGraph; }
    QWidget* StandInPage() const;
    QPlainTextEdit* InfoEdit() const { return m_infoEdit; }
    QPlainTextEdit* RadText() const { return m_radText; }
    QLineEdit* DistanceEdit() const { return m_distanceEdit; }
    QSlider* RatioSlider() const { return m_ratioSlider; }
    QCheckBox* LogCheck() const { return m_logCheck; }
    QCheckBox* LinesCheck() const { return m_linesCheck; }
    QLabel* PageText() const { return m_pageText; }
    const tool::FrameFlags& Flags() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMosaicControls();
    void ShowMosaicControls(bool show);
    void EnableMosaicControls(bool on);
    void StepTileEdit(int which, int direction);
    int MosaicMode() const { return m_mosaic->Mode(); }

    // MosaicPageHost
    void SetEntries(const std::vector<std::string>& names, int selected) override;
    int SelectedEntry() const override;
    std::string EntryText(int index) const override;
    int EntryCount() const override;
    void SelectEntry(int index) override;
    std::array<std::string, 4> PositionEdits() const override;
    void SetPositionEdits(const std::array<std::string, 4>& texts) override;
    void SetPageText(const std::string& text) override;
    bool EdgeBlendChecked() const override;
    void ShowFile(const std::string& path) override;
    void ShowComponent(const std::string& path, const RECT& crop, const RECT& area,
                       long index) override;
    void ClearPreviews() override;
    void StartTimer(int ms) override;
    void StopTimer() override;
    void ShowMessage(const std::string& text) override;
    void SetWaitCursor(bool wait) override;
    void RedrawActiveFrame() override;
    CQuvaDoc* ActiveDoc() const override;
    bool IsOpen(const CQuvaDoc* doc) const override;
    CQuvaDoc* NewDocument() override;
    void CloseDocument(CQuvaDoc* doc) override;
    Project* CurrentProject() const override;
    void RunNewMosaicDialog(const std::vector<std::string>& paths, MatrixFile& layout) override;
    void ApplyButtonFaces();
    void SetButtonFace(int button, const tool::ButtonFace& face);
    void PushFlags();
    void RunPerspective(bool selection);
    void ShowInformation(CxImage* image);
    void OnGridItemChanged(QTableWidgetItem* item);
    void ClearRoiList();
    // What ROI i of the image shows in its row.
    static roigrid::RowTexts RoiRowTexts(const CxImage& image, long i, roigrid::DisplayUnits units);
    // Rewrites the cells of a row that differ from texts; whether any did.
    bool ShowRoiRow(int row, const roigrid::RowTexts& texts);
    // The row with an open cell editor, -1 none.
    int EditedRow() const;
    // Keeps the rows on their ROIs while a cell is edited and the ROIs of
    // the indices after[i] < 0 are deleted; the others moved to after[i].
    void FollowDeletedRois(const CxImage& image, const std::vector<long>& after);
    // In the column the user sorted by, when there is one.
    void SortRows();
    void OnGridSelectionChanged();
    roipage::NewRoiStyle Style() const;
    CxImage* ActiveThermal() const;

    CMainFrame* m_frame;
    tool::FrameFlags m_flags;
    int m_nPage = tool::kPageRoi;
    std::unique_ptr<MosaicPage> m_mosaic;
    int m_nProfileIndex = 0;
    int m_nProfileCount = 0;
    double m_dRatio = 1.0;
    // Serial of the image the mosaic page saw last: a new image at a reused
    // address is still a new image.
    std::uint64_t m_lastMosaicSerial = 0;
    bool m_filling = false;
    // The document and image whose ROIs the grid's rows were made for; only
    // compared, never followed.
    const CQuvaDoc* m_shownDoc = nullptr;
    const CxImage* m_shownImage = nullptr;
    bool m_syncing = false;
    // The column the user sorted by, kept over refills; -1 none.
    int m_sortColumn = -1;
    ROI_TEXT m_roiText; // label attributes of new ROIs

    QTabBar* m_tabs = nullptr;
    QTableWidget* m_grid = nullptr;
    CGraphCtrl* m_profileGraph = nullptr;
    CGraphCtrl* m_histogramGraph = nullptr;
    QCheckBox* m_logCheck = nullptr;
    QLabel* m_pageText = nullptr;
    QLabel* m_standIn = nullptr;
    QPlainTextEdit* m_infoEdit = nullptr;
    QPlainTextEdit* m_radText = nullptr;
    QLabel* m_distanceLabel = nullptr;
    QLineEdit* m_distanceEdit = nullptr;
    QSlider* m_ratioSlider = nullptr;
    QCheckBox* m_linesCheck = nullptr;
    CColorButton* m_colourButton = nullptr;
    std::array<std::string, 8> m_fovTexts{};
    std::array<QToolButton*, tool::kButtonCount> m_buttons{};

    // Mosaic page controls: the position edits are x, y, scale, rotation.
    QToolButton* m_mosaicModeButton = nullptr;
    QCheckBox* m_edgeCheck = nullptr;
    QLabel* m_fileLabel = nullptr;
    QComboBox* m_mosaicCombo = nullptr;
    std::array<CImagePreview*, 2> m_mosaicPreviews{};
    std::array<QLabel*, 5> m_tileLabels{};
    std::array<QLineEdit*, 4> m_tileEdits{};
    std::array<QToolButton*, 8> m_tileSpins{};
    QSlider* m_transparencySlider = nullptr;
    QTimer* m_mosaicTimer = nullptr;
    int m_waitCursors = 0;
};
