#pragma once

#include "browser/FolderListing.h"
#include "browser/PreviewThread.h"
#include "browser/ThumbnailThread.h"
#include "document/CAviGraph.h"
#include "document/CSvtReader.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QTableWidgetItem;
class QTreeView;

// The preview of the current file: the picture fitted and centred, or a red
// crossed box when there is nothing sensible to draw.
class CImageArea : public QWidget {
    Q_OBJECT
public:
    explicit CImageArea(QWidget* parent = nullptr);
    void ShowImage(const QImage& image); // a null image gives the crossed box
    void Clear();                        // white
    bool IsCrossed() const { return m_crossed; }
    const QImage& Image() const { return m_image; }
    // Where a w x h picture goes in a W x H area; empty when its aspect is
    // out of bounds (or it has no size).
    static QRect FitRect(int W, int H, int w, int h);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_crossed = false;
};

// The video window of the preview: the player paints into it and posts its
// events to the dialog.
class CVideoArea : public QWidget, public CVideoWindow {
    Q_OBJECT
public:
    explicit CVideoArea(CAviGraph& graph, QWidget* parent = nullptr);
    QSize VideoClientSize() const override { return size(); }
    void VideoChanged() override { update(); }
    void PostGraphEvent(long code, long param1, long param2) override;

signals:
    void graphEvent(long code);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CAviGraph& m_graph;
};

// The file browser: a folder tree, type tabs, a grid of check boxes and a
// strip of thumbnails that show one selection, a preview with its
// information line. The caller sets the folder and options, runs it and reads
// the checked files back.
class DlgGetFile : public QDialog {
    Q_OBJECT
public:
    explicit DlgGetFile(QWidget* parent = nullptr);
    ~DlgGetFile() override;

    // Makes the companion beside a radiometric JPEG; installed by the program
    // (the extraction lives with the main frame). Returns the one before.
    static CompanionExtractor SetCompanionExtractor(CompanionExtractor extract);
    // Starts the converter of another camera's files (StartConverter unless
    // replaced, as tests do). Returns the one before.
    using ConverterStarter =
        std::function<void(const ConverterRun& run, const std::string& folder)>;
    static ConverterStarter SetConverterStarter(ConverterStarter start);

    // Runs the dialog in place of the user, for tests: set up, it is handed
    // over and the runner's answer is the result. Returns the one before.
    using ModalRunner = std::function<int(DlgGetFile& dialog)>;
    static ModalRunner SetModalRunner(ModalRunner run);

    // Sets the dialog up (also done by DoModal) and lists the start folder.
    void OnInitDialog();
    int DoModal();

    // After OK: brings m_checked up to date from the grid, returns how many.
    int CountChecked();
    // The checked files with their folder, in listing order.
    std::vector<std::string> CheckedPaths();

    bool ListFolder();
    // The converters of other cameras' files, run by ListFolder in this order,
    // each awaited: started when a file of m_strFolder lacks its companion.
    void BatchFlukeConvert();
    void BatchTestoConvert();
    void BatchAvioConvert();
    void BatchDjiConvert();
    void BatchHikConvert();
    void OpenFolder();
    void OnFolderSelected(const std::string& folder);
    void OnRefresh();
    // Shows the start folder (showPath) over the tree of the whole file system.
    void SetTreeRoot(bool showPath);
    // Selects the folder of the path box in the tree and lists it.
    void SynchDefault();
    void ClearAll();
    void InitGrid();
    void SetupGrid(int rows);
    void FillGrid();
    void CheckAll(bool state);
    void ShowChecks();
    void UpdateSelection(int n);
    void SyncListSelection();
    void ReadListSelection();
    void DeleteCheckedFiles();
    void OnDeleteFiles();
    void SetTypeTab(int index);
    void SetCurrentItem(int index);

    void StartThumbThread();
    void StopThumbThread();
    bool ThumbsRunning() const { return m_thumbThread.IsRunning(); }
    // Shows the current file: a picture is read on the preview's worker and
    // shown when it comes (previewShown); until then the area is empty and
    // the caption names the file.
    void ShowFileInfo(int frame);
    // Empties the preview: no picture on its way, no sequence or video going.
    void ClearPreview();
    // Plays path in the video window, looping; an empty path releases the
    // player.
    void PlayVideo(const std::string& path);
    void DrawVideoOverlay();
    // An event of the player: the end of the stream starts it again.
    void OnVideoEvent(long code);
    // A step of the sequence shown; the last frame leads back to the first.
    void OnSequenceTimer();
    // The information line of a video: size, length, frames and rate.
    static std::string VideoInfoText(const std::string& name, int width, int height,
                                     std::int64_t frames, int seconds);
    void InitViewTabs();
    void SetViewTabs(int kind, int type, bool force);
    int GetViewTabPage(int tab = -1) const;
    // The whole caption of the preview (the label may show it shortened).
    QString InfoText() const;

    // Set before the run, read after it.
    std::string m_strFolder;
    bool m_bShowAddOption = false;
    bool m_bAddToProject = false;
    bool m_bVisibleMode = false;

    // The listing: index i is grid row i + 1 and thumbnail i.
    std::vector<std::string> m_fileNames;
    int m_nFiles = 0;
    std::vector<bool> m_checked;
    int m_nCurItem = -1;
    std::string m_strSelection;
    std::string m_strStatus;
    int m_nTypeFilter = kFilterThermal;
    std::array<int, 10> m_tabTypes{};

    // Widgets, reachable for the tests.
    QLineEdit* m_folderEdit = nullptr;
    QTreeView* m_tree = nullptr;
    QTabBar* m_typeTabs = nullptr;
    QTabBar* m_viewTabs = nullptr;
    QTableWidget* m_grid = nullptr;
    QListWidget* m_list = nullptr;
    CImageArea* m_preview = nullptr;
    QLabel* m_info = nullptr;
    QLineEdit* m_status = nullptr;
    QLineEdit* m_selectionEdit = nullptr;
    QCheckBox* m_addBox = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_delete = nullptr;

signals:
    // The preview of listed file `item` is drawn, or known to be empty.
    void previewShown(int item);

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWidgets();
    void OnTypeTabClick();
    void OnAddToProject();
    void OnGridChanged(QTableWidgetItem* item);
    void OnListClick(int item);
    void OnListDblClk(int item);
    void OnListSelectionChanged();
    void OnViewTabChange();
    void OnThumbReady(unsigned generation, int index, const QImage& thumb);
    void OnThumbsDone(unsigned generation, bool completed);
    void ColourRow(int row, bool checked);
    void SetStatus(const std::string& text);
    void SetInfo(const QString& text);
    void OnPreviewReady(unsigned id, const std::string& path, int type,
                        const PreviewPicture& preview);
    void EndPreview();
    ThumbSettings CurrentThumbSettings() const;

    QFileSystemModel* m_folders = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_folderLabel = nullptr;
    std::array<int, 3> m_viewTabPages{};
    int m_viewKind = 2;
    bool m_bInitialising = false;
    bool m_bSyncingList = false;
    bool m_bFillingGrid = false;
    bool m_initDone = false;
    // The view tabs last built, forgotten by a forced rebuild.
    int m_lastPage = -1, m_lastKind = -1, m_lastType = -1;

    unsigned m_thumbGeneration = 0;
    unsigned m_previewId = 0;
    QSplitter* m_split = nullptr;
    bool m_splitPlaced = false;

public:
    // The workers of the thumbnails and the preview, reachable for the tests.
    ThumbnailThread m_thumbThread;
    PreviewThread m_previewThread;
    // The preview's sequence reader and player, reachable for the tests.
    CSvtReader m_svt;
    CAviGraph m_video;
    CVideoArea* m_videoArea = nullptr;
    QTimer m_seqTimer; // timer 1431

private:
    std::string m_lastVideo;
};
