/*
 * A dock pane that shows the current project's files twice: as a tree under a single root item,
 * and as a one-column list of thumbnails that are read in the background. Refresh rebuilds both
 * views from the Project each time. m_paths and m_names keep the files in project order, each tree
 * item carries kFileData plus its index, and list rows use the same indices. m_current holds the
 * picked file; clicks in either view change it, and MarkBoth shows it in both. Opening files,
 * closing all files, the context menu and the info dialog go through the Hooks given to the
 * constructor. A timer re-enables the two stepping buttons every 250 ms.
 */
#include "browser/DlgProject.h"

#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "document/ClosingDocument.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Used only to form the dock widget's object name.
constexpr int kBarId = 30958;
constexpr int kRootText = 173;
// File items in the tree carry kFileData plus their index under Qt::UserRole, and the root carries
// 0, so any tag at or above this value is a file; for example, the third file holds 1002.
constexpr int kFileData = 1000;

struct ButtonSpec {
    int id;
    unsigned tip;
    int icon;
};
// Each button takes its object name from id, its tooltip from resource string tip and its icon
// from the SVG named after icon. CreateButtons puts the first six in row 0 and the last two in row
// 1, by position in this table.
constexpr std::array<ButtonSpec, 8> kButtons{{
    {DlgProject::kProjectInfo, 335, 2934},
    {DlgProject::kOpenPrec, 336, 2265},
    {DlgProject::kOpenCurrent, 337, 2266},
    {DlgProject::kOpenNext, 338, 2264},
    {DlgProject::kOpenAll, 339, 2262},
    {DlgProject::kCloseAll, 340, 2263},
    {DlgProject::kGotoPrec, 789, 3287},
    {DlgProject::kGotoNext, 790, 3286},
}};

QIcon IconOf(const QString& name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

// The tree's images: the project, and a file that turns yellow while selected.
QIcon FileTreeIcon() {
    QIcon icon = IconOf(QStringLiteral("2208-2"));
    icon.addFile(QStringLiteral(":/icons/2208-3.svg"), {}, QIcon::Selected);
    return icon;
}

DlgProject::MosaicFileHook& MosaicHook() {
    static DlgProject::MosaicFileHook hook;
    return hook;
}

// Matches the list's 80×60 icon size; it is shown until a thumbnail arrives and is also the white
// background the thumbnail is centred on.
QPixmap BlankThumb() {
    QPixmap blank(80, 60);
    blank.fill(Qt::white);
    return blank;
}

// The list view of the thumbnails: clicks are reported with the item under
// the pointer, or -1 for empty space.
class ThumbList : public QListWidget {
public:
    using Click = std::function<void(int index, QPoint global)>;
    // When a callback is unset, the matching click does nothing.
    Click click, doubleClick, rightClick;
    std::function<void()> resized;

    // Sets the row's position directly, which holds only in a free-movement icon view;
    // ShortenCaptions calls this after the view's own layout.
    void Place(int row, QPoint topLeft) { setPositionForIndex(topLeft, model()->index(row, 0)); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QListWidget::resizeEvent(e);
        if (resized)
            resized();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // No rubber band or drag: a press only picks.
        if (e->button() == Qt::RightButton && rightClick) {
            rightClick(IndexAt(e->position().toPoint()), e->globalPosition().toPoint());
            return;
        }
        if (e->button() == Qt::LeftButton && click)
            click(IndexAt(e->position().toPoint()), e->globalPosition().toPoint());
    }
    // Empty overrides keep the base view from moving items, dragging or finishing a rubber band.
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && doubleClick)
            doubleClick(IndexAt(e->position().toPoint()), e->globalPosition().toPoint());
    }

private:
    int IndexAt(QPoint pos) const {
        const QModelIndex index = indexAt(pos);
        return index.isValid() ? index.row() : -1;
    }
};
} // namespace

// Same swap as the modal runners: the previous hook is returned so a caller can put it back.
DlgProject::MosaicFileHook DlgProject::SetMosaicFileHook(MosaicFileHook hook) {
    std::swap(hook, MosaicHook());
    return hook;
}

DlgProject::DlgProject(Hooks hooks, QWidget* parent)
    : QDockWidget(parent), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("bar%1").arg(kBarId));
    setWindowTitle(QString::fromStdString(theApp.LoadResString(kRootText)));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::LeftDockWidgetArea);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    // The list ends 4 pixels above the pane's bottom.
    layout->setContentsMargins(3, 2, 3, 4);
    layout->setSpacing(2);

    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("1413"));
    m_name->setReadOnly(true);
    layout->addWidget(m_name);

    layout->addLayout(CreateButtons(body));

    m_tree = new QTreeWidget(body);
    m_tree->setObjectName(QStringLiteral("1357"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setMinimumHeight(60);
    m_tree->setMaximumHeight(153);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 1);
    // A left click on empty space reports no item and so changes nothing.
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnClickTree(item); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDblclkTree(item); });
    // A right click on empty space passes a null item, which OnRclickTree treats like the root and
    // uses to clear the pick.
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](QPoint pos) {
        OnRclickTree(m_tree->itemAt(pos), m_tree->viewport()->mapToGlobal(pos));
    });

    auto* list = new ThumbList;
    list->setParent(body);
    m_list = list;
    m_list->setObjectName(QStringLiteral("1377"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setMovement(QListView::Free);
    m_list->setDragEnabled(false);
    m_list->setIconSize(QSize(80, 60));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMinimumWidth(110);
    layout->addWidget(m_list, 2);
    // The list reports clicks only through these callbacks, not through the view's own signals, so
    // its selection always follows m_current.
    list->click = [this](int index, QPoint) { OnClickList(index); };
    list->doubleClick = [this](int index, QPoint) { OnDblclkList(index); };
    list->rightClick = [this](int index, QPoint global) { OnRclickList(index, global); };
    // A resize changes the room for captions, so they are shortened again and the rows placed
    // again.
    list->resized = [this] { ShortenCaptions(); };

    setWidget(body);

    // Each result carries the number of the request it answers; OnThumbReady drops results from
    // any earlier request.
    connect(&m_thumbs, &PaneThumbnails::thumbReady, this,
            [this](int request, int index, const QImage& thumb, bool error) {
                OnThumbReady(request, index, thumb, error);
            });
    // Whether the stepping buttons apply depends on the active view and whether it is busy, which
    // change outside the pane, so they are checked on a timer.
    m_updateTimer = new QTimer(this);
    connect(m_updateTimer, &QTimer::timeout, this, [this] { UpdateButtons(); });
    m_updateTimer->start(250);
    UpdateButtons();
}

DlgProject::~DlgProject() = default;

// The pane's two rows of buttons: six small ones, then the two that move the
// active view through the project.
QGridLayout* DlgProject::CreateButtons(QWidget* parent) {
    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& spec = kButtons[i];
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::number(spec.id));
        b->setIcon(IconOf(QString::number(spec.icon)));
        b->setProperty("iconId", spec.icon);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromStdString(theApp.LoadResString(spec.tip)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Indices 0 to 5 take one column each of row 0; index 6 spans columns 0 to 2 of row 1, and
        // index 7 spans columns 3 to 5.
        if (i < 6)
            buttons->addWidget(b, 0, static_cast<int>(i));
        else
            buttons->addWidget(b, 1, i == 6 ? 0 : 3, 1, 3);
        // m_buttons is indexed like kButtons, which ButtonOf relies on.
        m_buttons[i] = b;
    }
    // Refresh runs after the dialog so the name field shows an edited name; it also runs when the
    // dialog was cancelled.
    connect(ButtonOf(kProjectInfo), &QToolButton::clicked, this, [this] {
        EditProjectInfo();
        Refresh();
    });
    connect(ButtonOf(kOpenPrec), &QToolButton::clicked, this, [this] { OnOpenPrecFile(); });
    connect(ButtonOf(kOpenCurrent), &QToolButton::clicked, this, [this] { OnOpenCurrentFile(); });
    connect(ButtonOf(kOpenNext), &QToolButton::clicked, this, [this] { OnOpenNextFile(); });
    connect(ButtonOf(kOpenAll), &QToolButton::clicked, this, [this] { OnOpenAllFile(); });
    connect(ButtonOf(kCloseAll), &QToolButton::clicked, this, [this] { OnCloseAllFile(); });
    connect(ButtonOf(kGotoPrec), &QToolButton::clicked, this, [this] { OnGotoPrecImage(); });
    connect(ButtonOf(kGotoNext), &QToolButton::clicked, this, [this] { OnGotoNextImage(); });
    return buttons;
}

// Looks the id up in kButtons and returns the button at the same index, or nullptr for an id not
// in the table.
QToolButton* DlgProject::ButtonOf(int id) const {
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].id == id)
            return m_buttons[i];
    return nullptr;
}

Project* DlgProject::Prj() const {
    return theApp.m_project.get();
}

void DlgProject::showEvent(QShowEvent* e) {
    QDockWidget::showEvent(e);
    // Changes made while the pane was hidden were not shown.
    Refresh();
}

// Rebuilds both views from scratch. Without a project there is only the root item, an empty name
// field and no pick.
void DlgProject::Refresh() {
    Project* prj = Prj();
    m_tree->clear();
    m_paths.clear();
    m_names.clear();
    m_name->setText(prj ? QString::fromStdString(prj->GetName()) : QString());
    auto* root =
        new QTreeWidgetItem(m_tree, {QString::fromStdString(theApp.LoadResString(kRootText))});
    root->setIcon(0, IconOf(QStringLiteral("2208-0")));
    root->setData(0, Qt::UserRole, 0);
    m_tree->setCurrentItem(root);
    if (prj) {
        std::string path, name;
        const QIcon fileIcon = FileTreeIcon();
        // i is always the number of files added so far, so the tag kFileData + i, m_paths[i],
        // m_names[i] and list row i all refer to the same file.
        for (bool more = prj->GetFirstFile(path, name); more; more = prj->GetNextFile(path, name)) {
            const int i = static_cast<int>(m_paths.size());
            auto* item = new QTreeWidgetItem(root, {QString::fromStdString(name)});
            item->setIcon(0, fileIcon);
            item->setData(0, Qt::UserRole, kFileData + i);
            m_paths.push_back(path);
            m_names.push_back(name);
        }
        root->setExpanded(true);
        // The last file becomes the current item; MarkBoth then moves this to the picked file,
        // when there is one.
        if (root->childCount() > 0)
            m_tree->setCurrentItem(root->child(root->childCount() - 1));
        m_current.Follow(*prj);
    } else {
        m_current.Clear();
    }
    DrawThumbnails();
    // Only a real pick, an index of 0 or more, is marked; otherwise the views keep their default
    // current items.
    if (m_current.Index() >= 0)
        MarkBoth();
    UpdateButtons();
    Redraw();
}

void DlgProject::Redraw() {
    update();
}

void DlgProject::DrawThumbnails() {
    m_list->clear();
    // Every row starts with the blank picture and the full name; thumbnails replace the blank one
    // later through OnThumbReady.
    const QIcon blank(BlankThumb());
    for (const std::string& name : m_names)
        new QListWidgetItem(blank, QString::fromStdString(name), m_list);
    ShortenCaptions();
    PaneThumbSettings settings;
    settings.autoGainDef = theApp.m_AutoGainDef;
    // A palette is passed on only when it has exactly 256 colours; otherwise its flag stays false.
    if (Project* prj = Prj(); prj && prj->GetPaletteCount() == 256) {
        settings.hasProjectPalette = true;
        settings.projectPalette = prj->GetPalette();
    }
    if (theApp.m_palNumColors == 256) {
        settings.hasConfigPalette = true;
        settings.configPalette = theApp.m_palColors;
    }
    // A new request supersedes earlier ones, whose late results then fail the CurrentRequest
    // check.
    m_thumbs.Request(m_paths, settings);
}

void DlgProject::ShortenCaptions() {
    const QFontMetrics fm = m_list->fontMetrics();
    // A thumbnail is centred over its caption: a caption no wider than the
    // list keeps it in view.
    const int room = std::max(80, m_list->viewport()->width() - 2 * kThumbTop - 8);
    for (int i = 0; i < m_list->count() && i < int(m_names.size()); ++i) {
        const QString whole = QString::fromStdString(m_names[std::size_t(i)]);
        const QString shown = fm.elidedText(whole, Qt::ElideMiddle, room);
        QListWidgetItem* item = m_list->item(i);
        if (item->text() != shown)
            item->setText(shown);
        // The tooltip shows the full name only when the caption was shortened.
        item->setToolTip(shown == whole ? QString() : whole);
    }
    // Placed after the view's own layout, which would undo it.
    m_list->doItemsLayout();
    // One column: row i goes at x = kThumbTop and y = kThumbTop + kThumbStep × i.
    for (int i = 0; i < m_list->count(); ++i)
        static_cast<ThumbList*>(m_list)->Place(i, QPoint(kThumbTop, kThumbTop + kThumbStep * i));
}

void DlgProject::OnThumbReady(int request, int index, const QImage& thumb, bool error) {
    // Results from an earlier request, or for a row that no longer exists after a rebuild, are
    // ignored.
    if (request != m_thumbs.CurrentRequest() || index < 0 || index >= m_list->count())
        return;
    // A read error is logged, but a thumbnail that is not null is still drawn; a null one leaves
    // the blank picture.
    if (error)
        theApp.WriteLog("DlgProject::DrawThumbnails() Error reading [" +
                        m_paths[static_cast<std::size_t>(index)] + "]");
    if (!thumb.isNull()) {
        QPixmap pixmap = BlankThumb();
        QPainter painter(&pixmap);
        // Centred with integer division: a 60×45 thumbnail is drawn at (10, 7).
        painter.drawImage((80 - thumb.width()) / 2, (60 - thumb.height()) / 2, thumb);
        painter.end();
        m_list->item(index)->setIcon(QIcon(pixmap));
    }
    // Emitted for every accepted result, including failed reads.
    emit thumbnailShown(index);
}

void DlgProject::SelectCurrentInList() {
    const int current = m_current.Index();
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(i == current);
    if (current >= 0 && current < m_list->count()) {
        // NoUpdate moves the current row without changing the selection just set.
        m_list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
        m_list->scrollToItem(m_list->item(current));
    }
}

void DlgProject::SelectCurrentInTree() {
    QTreeWidgetItem* root = m_tree->topLevelItem(0);
    if (!root)
        return;
    const int current = m_current.Index();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        // Only the picked file is bold and becomes the tree's current item; with no pick, every
        // item is plain.
        const bool mark = item->data(0, Qt::UserRole).toInt() - kFileData == current;
        QFont font = item->font(0);
        font.setBold(mark);
        item->setFont(0, font);
        if (mark)
            m_tree->setCurrentItem(item);
    }
}

void DlgProject::MarkBoth() {
    SelectCurrentInList();
    SelectCurrentInTree();
}

void DlgProject::SaveAndRefresh() {
    // Reported by the save itself; an unnamed project is written once it has a name.
    theApp.SaveProject();
    Refresh();
}

void DlgProject::MoveFileLower() {
    // The move reports whether anything changed; only then is the project saved and both views
    // rebuilt in the new order.
    if (Prj() && m_current.MoveLower(*Prj())) {
        SaveAndRefresh();
        MarkBoth();
    }
}

void DlgProject::MoveFileUpper() {
    if (Prj() && m_current.MoveUpper(*Prj())) {
        SaveAndRefresh();
        MarkBoth();
    }
}

void DlgProject::MoveFileOnTop() {
    if (Prj() && m_current.MoveOnTop(*Prj())) {
        SaveAndRefresh();
        MarkBoth();
    }
}

void DlgProject::MoveFileToBottom() {
    if (Prj() && m_current.MoveToBottom(*Prj()))
        SaveAndRefresh();
}

void DlgProject::RemoveCurrentFile() {
    if (Prj() && m_current.Remove(*Prj()))
        SaveAndRefresh();
}

void DlgProject::OpenIndex(int index) {
    std::string path, name;
    // A negative index, or one the project has no file for, opens nothing; opening goes through
    // the hook.
    if (Prj() && index >= 0 && Prj()->GetFileAt(index, path, name) && m_hooks.openDocument)
        m_hooks.openDocument(path);
}

void DlgProject::OnOpenPrecFile() {
    if (!Prj())
        return;
    // StepOpen gives the index to open, or a negative value when there is none in that direction.
    const int n = m_current.StepOpen(*Prj(), -1);
    if (n < 0)
        return;
    OpenIndex(n);
    MarkBoth();
}

void DlgProject::OnOpenNextFile() {
    if (!Prj())
        return;
    const int n = m_current.StepOpen(*Prj(), +1);
    if (n < 0)
        return;
    OpenIndex(n);
    MarkBoth();
}

void DlgProject::OnOpenCurrentFile() {
    if (!Prj())
        return;
    // The pick is brought in line with the project before the file is opened.
    m_current.Follow(*Prj());
    OpenIndex(m_current.Index());
}

void DlgProject::OnOpenAllFile() {
    if (!Prj())
        return;
    // Opens every file in project order, each through the hook.
    for (int i = 0; i < Prj()->GetFileCount(); ++i)
        OpenIndex(i);
}

void DlgProject::OnCloseAllFile() {
    // Modified images are offered for saving first, as Window > Close all does.
    if (m_hooks.closeAllDocuments)
        m_hooks.closeAllDocuments();
}

void DlgProject::GotoImage(int delta) {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = theApp.GetActiveImage();
    if (!doc || !image || !Prj() || doc->IsBusy())
        return;
    // The busy state was already ruled out above, so it is passed as false here.
    if (!m_current.CanGoTo(*Prj(), delta, theApp.m_nViewCount > 0, doc->IsBusy()))
        return;
    // The image is about to be replaced: its changes are offered for saving
    // and its analysis kept, or the image stays.
    if (!AskToSaveDocument(*doc))
        return;
    // The file next to the pick replaces the one in the same view; for example, a pick of 2 with a
    // delta of -1 loads file 1.
    const int n = m_current.Index() + delta;
    std::string path, name;
    if (!Prj()->GetFileAt(n, path, name) || !doc->OnChangeDocument(path)) {
        // The image stays, and so does what its next close is to ask.
        doc->CloseCalledOff();
        return;
    }
    // The pick moves only after the document has taken the new file.
    m_current.Pick(*Prj(), n);
    theApp.RedrawToolPane();
    MarkBoth();
    UpdateButtons();
}

void DlgProject::UpdateButtons() {
    OnUpdateGotoPrecImage();
    OnUpdateGotoNextImage();
}

bool DlgProject::CanGoTo(int delta) {
    Project* prj = Prj();
    const CQuvaDoc* doc = theApp.GetActiveDoc();
    // Needs a project; when there is no active document, it counts as not busy.
    return prj && m_current.CanGoTo(*prj, delta, theApp.m_nViewCount > 0, doc && doc->IsBusy());
}

void DlgProject::OnUpdateGotoPrecImage() {
    ButtonOf(kGotoPrec)->setEnabled(CanGoTo(-1));
}

void DlgProject::OnUpdateGotoNextImage() {
    ButtonOf(kGotoNext)->setEnabled(CanGoTo(+1));
}

// Both right-click handlers: the frame shows the project menu at the point.
void DlgProject::ShowContextMenu(QPoint global) {
    if (m_hooks.showContextMenu)
        m_hooks.showContextMenu(global);
}

void DlgProject::EditProjectInfo() {
    if (m_hooks.editProjectInfo)
        m_hooks.editProjectInfo();
}

void DlgProject::PickedFile() {
    std::string path, name;
    // Sends the picked file's name to the mosaic hook, but only while mosaic editing is on and a
    // hook is installed.
    if (Prj() && Prj()->GetFileAt(m_current.Index(), path, name) && theApp.IsMosaicEditOn() &&
        MosaicHook())
        MosaicHook()(name);
}

void DlgProject::OnClickTree(QTreeWidgetItem* item) {
    if (!item || !Prj())
        return;
    m_tree->setCurrentItem(item);
    // The root's tag is 0, so clicking the root clears the pick.
    const int tag = item->data(0, Qt::UserRole).toInt();
    if (tag >= kFileData) {
        m_current.Pick(*Prj(), tag - kFileData);
        PickedFile();
    } else {
        m_current.Clear();
    }
    MarkBoth();
    UpdateButtons();
}

void DlgProject::OnDblclkTree(QTreeWidgetItem* item) {
    if (!item)
        return;
    m_tree->setCurrentItem(item);
    // A double click opens the file without changing the pick.
    const int tag = item->data(0, Qt::UserRole).toInt();
    if (tag >= kFileData)
        OpenIndex(tag - kFileData);
}

void DlgProject::OnRclickTree(QTreeWidgetItem* item, QPoint global) {
    if (!Prj())
        return;
    if (item)
        m_tree->setCurrentItem(item);
    // With no item the tag is taken as 0, which clears the pick, and the menu is still shown.
    const int tag = item ? item->data(0, Qt::UserRole).toInt() : 0;
    if (tag >= kFileData)
        m_current.Pick(*Prj(), tag - kFileData);
    else
        m_current.Clear();
    MarkBoth();
    UpdateButtons();
    ShowContextMenu(global);
}

void DlgProject::OnClickList(int index) {
    if (!Prj())
        return;
    // Clicking empty space or the file already picked keeps the pick, but the file is still sent
    // to the mosaic hook and the tree mark is refreshed.
    if (index >= 0 && index < m_list->count() && index != m_current.Index()) {
        m_current.Pick(*Prj(), index);
        SelectCurrentInList();
    }
    PickedFile();
    SelectCurrentInTree();
    UpdateButtons();
}

void DlgProject::OnDblclkList(int index) {
    if (!Prj())
        return;
    if (index >= 0 && index < m_list->count() && index != m_current.Index())
        m_current.Pick(*Prj(), index);
    // A double click on empty space opens the file already picked, if there is one.
    OpenIndex(m_current.Index());
}

void DlgProject::OnRclickList(int index, QPoint global) {
    if (!Prj())
        return;
    if (index >= 0 && index < m_list->count() && index != m_current.Index()) {
        m_current.Pick(*Prj(), index);
        MarkBoth();
        UpdateButtons();
    }
    // The menu is shown even when the click landed on empty space, with the pick left unchanged.
    ShowContextMenu(global);
}
