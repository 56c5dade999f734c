#pragma once

#include "app/controls/CResizeDlg.h"
#include "app/core/MatrixFile.h"
#include "browser/ThumbnailThread.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGridCtrl;
class CZoomImageArea;
class CxImage;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

// A picture area the dialog draws into itself: it keeps what was drawn and
// shows it on every paint.
class CImageAreaMatrix : public QWidget {
    Q_OBJECT
public:
    explicit CImageAreaMatrix(QWidget* parent = nullptr);
    // The drawing surface, the size of the area; emptied to white when the
    // area's size changed since the last drawing.
    QImage& Canvas();
    const QImage& Shown() const { return m_canvas; }

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_canvas;
};

// "Nuovo Mosaico": the user picks thermal files among the candidates, shown
// as thumbnails and in a grid of check boxes, sets the rows, columns and fill
// order of the layout, places the picked files into it and looks at a preview
// of the mosaic with 120-pixel cells. The caller sets m_matrix's settings
// before and reads them afterwards, and its cells after OK.
class DlgGetMatrix : public CResizeDlg {
    Q_OBJECT
public:
    // Control ids of the dialog's template.
    enum {
        kList = 1000,
        kIrArea = 1004,
        kVisArea = 1007,
        kStatus = 1033,
        kRows = 1041,
        kCols = 1042,
        kGrid = 1120,
        kRedraw = 1278,
        kZoomArea = 1271,
        kAdd = 1276,
        kEmpty = 1282,
        kOrder = 1285,
        kZoom = 1288,
        kBackZoom = 1292,
        kIrVisible = 1295,
        kHint = 1296,
        kRemoveLast = 1298,
        kCaption = 1320,
        kTabs = 1343,
        kAll = 1441,
        kNone = 1450,
        kSaveCreate = 1656,
    };
    static constexpr int kCell = 120;
    // Rows and columns beyond this are refused: the preview alone would
    // take hundreds of megabytes.
    static constexpr int kMaxCount = 50;

    explicit DlgGetMatrix(QWidget* parent = nullptr);
    ~DlgGetMatrix() override;

    int DoModal();
    // Runs the dialog in place of the user, for tests. Returns the one before.
    using ModalRunner = std::function<int(DlgGetMatrix& dialog)>;
    static ModalRunner SetModalRunner(ModalRunner run);

    void OnInitDialog();
    void LoadInputFiles();
    bool CollectThermalFiles();

    // Pages: 0 the previews of the current file, 1 the grid of check boxes.
    void ShowPage(bool force);
    void RefreshPage();
    int CurrentPage() const;

    void OnListClick(int item);
    void OnListDblClick(int item);
    // Left and right arrows; true when the key was used up.
    bool OnListKeyDown(int key);
    void OnListItemChanged();
    void OnGridClick(int row, int col);
    void OnCheckHeaderClick();
    void OnChangeRows();
    void OnChangeCols();
    void OnAddFiles();
    void OnRemoveLast();
    void OnEmptyMosaic();
    void OnUpdateMatrix();
    void OnChangeFillOrder();
    void OnIrVisible();

    void SetAllChecks(bool check);
    void OnCheckAll();
    void OnUncheckAll();
    int ReadGridChecks();
    int CountCheckedUnplaced();
    void UpdateGrid();
    void UpdateSelectionText(int count);
    void UpdateButtons();
    void UpdateFillOrderButton();
    // Places the checked files not yet placed, in list order, while the
    // layout has room; returns how many were placed.
    int PlaceCheckedFiles();
    void RecomputePlaced();

    // Thumbnails, previews and the mosaic picture.
    void StartThumbThread();
    void StopThumbThread();
    bool IsThumbThreadRunning() const { return m_thumbs.IsRunning(); }
    // For tests: see ThumbnailThread::HoldUntilStopFrom.
    void HoldThumbsUntilStopFrom(int index) { m_thumbs.HoldUntilStopFrom(index); }
    void ShowPreview();
    void ClearPreviews();
    void ShowNoFiles();
    void DrawMosaicPreview();
    void UpdateZoomArea();
    void ClearZoomArea();
    const CxImage* MosaicPreview() const { return m_preview.get(); }
    // How many times the mosaic picture was built, for tests.
    int PreviewBuilds() const { return m_previewBuilds; }

    static std::uint32_t GetRowColor(bool checked, bool placed);
    // The icon resource of a fill order's button.
    static int FillOrderIcon(int order);

    MatrixFile m_matrix;
    std::vector<std::string> m_inputFiles;
    std::vector<std::string> m_files;
    std::vector<char> m_selected;
    std::vector<char> m_placed;
    int m_current = -1;

    QTabBar* m_tabs;
    QFrame* m_tabFrame;
    CImageAreaMatrix* m_irArea;
    CImageAreaMatrix* m_visArea;
    QLabel* m_caption;
    CGridCtrl* m_grid;
    QPushButton *m_allButton, *m_noneButton;
    QPushButton *m_addButton, *m_removeButton, *m_emptyButton, *m_orderButton;
    QPushButton *m_redrawButton, *m_irVisButton, *m_zoomButton, *m_backZoomButton;
    QPushButton* m_saveButton;
    QLineEdit *m_rowsEdit, *m_colsEdit;
    QLabel* m_hint;
    CZoomImageArea* m_zoomArea;
    QListWidget* m_list;
    QLineEdit* m_status;

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* ImageButton(int id, int iconId, const char* tip, int x, int y, int w, int h);
    void ResetGrid(int rows);
    void FillGrid();
    void ColourRow(int row);
    void ApplySelectionToList();
    void ReadListSelection();
    void SetStatus(const QString& text);
    // A rows or columns edit changed: its whole number, or the previous
    // value put back when it is above the limit.
    bool ReadCount(QLineEdit* edit, int previous, int& value);
    void OnLayoutChanged();
    void OnThumbReady(unsigned generation, int index, const QImage& thumb);
    void OnThumbsDone(unsigned generation, bool completed);
    void DrawPicture(CImageAreaMatrix* area, const CxImage& picture, bool thermalArea,
                     const std::string& name, const std::string& date, const std::string& time);

    ThumbnailThread m_thumbs;
    unsigned m_thumbGeneration = 0;
    int m_thumbTotal = 0;
    std::unique_ptr<CxImage> m_preview;
    bool m_initialising = false;
    bool m_fillingList = false;
    bool m_stopping = false;
    int m_lastPage = -1;
    int m_previewBuilds = 0;
};
