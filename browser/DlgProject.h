#pragma once

#include "browser/PaneCurrentFile.h"
#include "browser/PaneThumbnails.h"

#include <QDockWidget>

#include <array>
#include <functional>
#include <string>

class Project;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The project pane, docked on the left: the project's name, eight buttons,
// a tree of its files and one column of 80 x 60 thumbnails made off the
// interface thread. It keeps the current file (index and path) and carries
// out the menu's moves and removal of that file.
class DlgProject : public QDockWidget {
    Q_OBJECT
public:
    // Command ids of the eight buttons, in their order.
    enum Button {
        kProjectInfo = 1574,
        kOpenPrec = 3148,
        kOpenCurrent = 2149,
        kOpenNext = 3147,
        kOpenAll = 2845,
        kCloseAll = 2846,
        kGotoPrec = 2157,
        kGotoNext = 2158
    };
    static constexpr int kThumbStep = 84; // pixels between thumbnails
    static constexpr int kThumbTop = 6;

    // What the pane asks of the windows around it.
    struct Hooks {
        std::function<void(const std::string& path)> openDocument;
        // Closes every document after offering the modified ones for saving.
        std::function<bool()> closeAllDocuments;
        std::function<void(QPoint global)> showContextMenu;
        std::function<bool()> editProjectInfo;
    };
    // The mosaic page selects a file picked here while a mosaic is edited.
    using MosaicFileHook = std::function<void(const std::string& name)>;
    static MosaicFileHook SetMosaicFileHook(MosaicFileHook hook);

    explicit DlgProject(Hooks hooks, QWidget* parent = nullptr);
    ~DlgProject() override;

    int CurrentFileIndex() const { return m_current.Index(); }
    const std::string& CurrentFilePath() const { return m_current.Path(); }
    // Rebuilds name, tree and thumbnails from the project; the current file
    // follows its path.
    void Refresh();
    void Redraw();
    void EditProjectInfo();

    void MoveFileLower();
    void MoveFileUpper();
    void MoveFileOnTop();
    void MoveFileToBottom();
    void RemoveCurrentFile();

    void OnOpenPrecFile();
    void OnOpenCurrentFile();
    void OnOpenNextFile();
    void OnOpenAllFile();
    void OnCloseAllFile();
    void OnGotoPrecImage() { GotoImage(-1); }
    void OnGotoNextImage() { GotoImage(+1); }
    // Enables the two go-to buttons by the current file and the active view.
    void UpdateButtons();
    void OnUpdateGotoPrecImage();
    void OnUpdateGotoNextImage();

    // Mouse picks, as the tree and the list report them (items may be null).
    void OnClickTree(QTreeWidgetItem* item);
    void OnDblclkTree(QTreeWidgetItem* item);
    void OnRclickTree(QTreeWidgetItem* item, QPoint global);
    void OnClickList(int index);
    void OnDblclkList(int index);
    void OnRclickList(int index, QPoint global);

    QLineEdit* NameEdit() const { return m_name; }
    QTreeWidget* Tree() const { return m_tree; }
    QListWidget* List() const { return m_list; }
    QToolButton* ButtonOf(int id) const;
    PaneThumbnails& Thumbnails() { return m_thumbs; }
    // Thumbnails still to arrive for the last refresh.
    bool ThumbnailsPending() const { return !m_thumbs.Idle(); }

signals:
    void thumbnailShown(int index);

protected:
    void showEvent(QShowEvent* e) override;

private:
    Project* Prj() const;
    QGridLayout* CreateButtons(QWidget* parent);
    bool CanGoTo(int delta);
    void ShowContextMenu(QPoint global);
    void DrawThumbnails();
    // Each caption as wide as the list shows, shortened in the middle, whole
    // in its tool tip: every thumbnail stays in view over its caption.
    void ShortenCaptions();
    void OnThumbReady(int request, int index, const QImage& thumb, bool error);
    void SelectCurrentInList();
    void SelectCurrentInTree();
    void MarkBoth();
    void SaveAndRefresh();
    void OpenIndex(int index);
    void GotoImage(int delta);
    void PickedFile();

    Hooks m_hooks;
    PaneCurrentFile m_current;
    PaneThumbnails m_thumbs;
    std::vector<std::string> m_paths, m_names;
    QLineEdit* m_name;
    QTreeWidget* m_tree;
    QListWidget* m_list;
    std::array<QToolButton*, 8> m_buttons{};
    QTimer* m_updateTimer;
};
