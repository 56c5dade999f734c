/*
 * A file-open dialog that browses a folder tree, lists the chosen folder's files of the picked
 * type, and previews the current file. Picking a folder or a type tab runs OpenFolder, which lists
 * the names through ListFolder after any needed converters, refills the check grid and starts a
 * worker that fills the thumbnail strip. ShowFileInfo previews the current file: type 18 plays in
 * the video window, type 17 steps its frames on a timer, and any other type is read on a preview
 * worker. The grid's check column holds the choice; CountChecked copies it into m_checked, and the
 * strip's selection is kept in step with it in both directions. A generation counter and a request
 * id drop worker results that arrive after the listing or the current file has changed, and static
 * hooks let tests replace the extractor, the converter starter and the modal loop.
 */
#include "browser/DlgGetFile.h"

#include "app/controls/CutTextTips.h"
#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/imaging/CxFileName.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Function-local statics: each hook is made on first use, and the setters below swap it, so all
// dialogs share it.
CompanionExtractor& Extractor() {
    static CompanionExtractor extract;
    return extract;
}

// Starts as StartConverter; if it is set to an empty function, Convert only reports whether a
// conversion was needed.
DlgGetFile::ConverterStarter& Starter() {
    static DlgGetFile::ConverterStarter start = StartConverter;
    return start;
}

// Empty by default, which makes DoModal fall back to exec().
DlgGetFile::ModalRunner& Runner() {
    static DlgGetFile::ModalRunner run;
    return run;
}

QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// Same as Text, with the arguments filled into the loaded string by FormatUiText.
QString TextF(unsigned id, std::initializer_list<std::string_view> args) {
    return QString::fromStdString(FormatUiText(theApp.LoadResString(id), args));
}

// A page value as stored in m_viewTabPages, not a stacked-widget index: the grid sits at stack
// index 1.
constexpr int kGridPage = 2;
const QColor kCheckedRow(0x80, 0x80, 0xFF);

} // namespace

CImageArea::CImageArea(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 90);
}

// Largest rectangle with the picture's height-to-width ratio, centred in a W by H area. Example:
// area 200x100 (ra 0.5), picture 320x240 (ri 0.75): ri > ra, so width = 100 / 0.75 = 133 and the
// result is (33, 0, 133, 100). Area 100x200 (ra 2) with the same picture: height = 100 * 0.75 =
// 75, giving (0, 62, 100, 75).
QRect CImageArea::FitRect(int W, int H, int w, int h) {
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {};
    const float ra = static_cast<float>(H) / static_cast<float>(W);
    const float ri = static_cast<float>(h) / static_cast<float>(w);
    // Pictures thinner than 1:100 either way get an empty rectangle, which ShowImage turns into
    // the crossed look.
    if (!(ri > 0.01f && ri < 100.0f))
        return {};
    if (ri > ra) {
        const int width = static_cast<int>(static_cast<float>(H) / ri);
        return QRect((W - width) / 2, 0, width, H);
    }
    const int height = static_cast<int>(static_cast<float>(W) * ri);
    return QRect(0, (H - height) / 2, W, height);
}

void CImageArea::ShowImage(const QImage& image) {
    // Kept for paintEvent, which refits it to the area's size on each repaint.
    m_image = image;
    // Only the picture's aspect decides; the area may not be laid out yet.
    m_crossed = FitRect(100, 100, image.width(), image.height()).isEmpty();
    update();
}

void CImageArea::Clear() {
    m_image = QImage();
    m_crossed = false;
    update();
}

// Three outcomes: the fitted picture on white, plain white (after Clear, or while the area has no
// size), or a red field with a grey frame and two diagonals when the picture cannot be fitted.
void CImageArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, Qt::white);
    const QRect fit = FitRect(all.width(), all.height(), m_image.width(), m_image.height());
    if (!m_crossed && !fit.isEmpty()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(fit, m_image);
        return;
    }
    if (!m_crossed)
        return;
    p.fillRect(all, QColor(0xF0, 0, 0));
    p.setPen(QPen(QColor(0x82, 0x82, 0x82), 2));
    p.drawRect(all.adjusted(0, 0, -1, -1));
    // The diagonals stop one pixel inside the frame so the two-pixel pen does not run over it.
    p.drawLine(all.right() - 1, all.top() + 1, all.left() + 1, all.bottom() - 1);
    p.drawLine(all.right() - 1, all.bottom() - 1, all.left() + 1, all.top() + 1);
}

// Each setter hands back the hook it replaces, so a test can put it back when done.
CompanionExtractor DlgGetFile::SetCompanionExtractor(CompanionExtractor extract) {
    return std::exchange(Extractor(), std::move(extract));
}

DlgGetFile::ConverterStarter DlgGetFile::SetConverterStarter(ConverterStarter start) {
    return std::exchange(Starter(), std::move(start));
}

DlgGetFile::ModalRunner DlgGetFile::SetModalRunner(ModalRunner run) {
    return std::exchange(Runner(), std::move(run));
}

// The widgets are built here but filled only by OnInitDialog, so the mode flags can be set in
// between.
DlgGetFile::DlgGetFile(QWidget* parent) : QDialog(parent) {
    m_strFolder = theApp.m_imgFolder;
    BuildWidgets();
}

DlgGetFile::~DlgGetFile() {
    // The workers post to this dialog: nothing of theirs may come after it,
    // yet closing does not wait for a large file being read.
    m_thumbThread.Abandon();
    m_previewThread.Abandon();
}

// The dialog is a splitter (left: folder row, folder tree, selection, add box, OK and Cancel;
// right: type tabs, view tabs, stacked pages and caption) above the thumbnail strip and status
// line. The stack order, preview 0, grid 1, video 2, is what SetViewTabs and ClearPreview select.
void DlgGetFile::BuildWidgets() {
    setSizeGripEnabled(true);
    resize(890, 628);

    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    auto* folderRow = new QHBoxLayout;
    m_folderLabel = new QLabel;
    m_folderEdit = new QLineEdit;
    auto* go = new QToolButton;
    go->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    folderRow->addWidget(m_folderLabel);
    folderRow->addWidget(m_folderEdit, 1);
    // A path needs room to be read, whatever the panes beside it take.
    m_folderEdit->setMinimumWidth(m_folderEdit->fontMetrics().averageCharWidth() * 24);
    folderRow->addWidget(go);
    leftBox->addLayout(folderRow);

    m_folders = new QFileSystemModel(this);
    // Only directories and drives are listed, so the tree never shows files.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QDir::rootPath());
    m_tree = new QTreeView;
    m_tree->setModel(m_folders);
    // Only the name column stays; the model's size, type and date columns are hidden.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->setHeaderHidden(true);
    leftBox->addWidget(m_tree, 1);

    auto* selRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(Text(154));
    m_selectionEdit = new QLineEdit;
    m_selectionEdit->setReadOnly(true);
    selRow->addWidget(fileLabel);
    selRow->addWidget(m_selectionEdit, 1);
    leftBox->addLayout(selRow);
    m_addBox = new QCheckBox(Text(152));
    leftBox->addWidget(m_addBox);
    auto* okRow = new QHBoxLayout;
    m_ok = new QPushButton(Text(200));
    auto* cancel = new QPushButton(Text(201));
    okRow->addStretch(1);
    okRow->addWidget(m_ok);
    okRow->addWidget(cancel);
    leftBox->addLayout(okRow);

    auto* right = new QWidget;
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    m_typeTabs = new QTabBar;
    m_typeTabs->setExpanding(false);
    rightBox->addWidget(m_typeTabs);
    m_viewTabs = new QTabBar;
    m_viewTabs->setExpanding(false);
    rightBox->addWidget(m_viewTabs);
    m_pages = new QStackedWidget;
    m_preview = new CImageArea;
    // Stack index 0: the still-picture area.
    m_pages->addWidget(m_preview);
    auto* gridPage = new QWidget;
    auto* gridBox = new QVBoxLayout(gridPage);
    gridBox->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(0, 3);
    InitGrid();
    gridBox->addWidget(m_grid, 1);
    auto* gridButtons = new QHBoxLayout;
    m_all = new QPushButton(Text(155));
    m_clear = new QPushButton(Text(156));
    m_delete = new QPushButton("Cancella");
    gridButtons->addWidget(m_all);
    gridButtons->addWidget(m_clear);
    gridButtons->addWidget(m_delete);
    gridButtons->addStretch(1);
    gridBox->addLayout(gridButtons);
    // Stack index 1: the check grid with its buttons.
    m_pages->addWidget(gridPage);
    m_videoArea = new CVideoArea(m_video);
    // Stack index 2: the window the video player draws into.
    m_pages->addWidget(m_videoArea);
    // Queued, so a player event is handled on the dialog's event loop after the emitting call has
    // returned.
    connect(m_videoArea, &CVideoArea::graphEvent, this, &DlgGetFile::OnVideoEvent,
            Qt::QueuedConnection);
    // The timer steps a thermal sequence one frame per tick through OnSequenceTimer.
    connect(&m_seqTimer, &QTimer::timeout, this, &DlgGetFile::OnSequenceTimer);
    rightBox->addWidget(m_pages, 1);
    m_info = new QLabel;
    m_info->setFrameShape(QFrame::Box);
    // File names are long at times: the caption is shortened, never the
    // dialog widened or its buttons moved.
    SetRunTimeText(m_info, QString());
    rightBox->addWidget(m_info);

    // The left column takes 0.4 of any extra width, the right-hand pane 0.6.
    auto* split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 6);
    split->setChildrenCollapsible(false);
    m_split = split;

    m_list = new QListWidget;
    // One row, left to right, filled by OnThumbReady in the files' order.
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(QSize(100, 75));
    m_list->setSpacing(3);
    // Every thumbnail takes the same room; a long name is shortened under it.
    m_list->setGridSize(QSize(106, 75 + 2 * m_list->fontMetrics().height()));
    m_list->setTextElideMode(Qt::ElideMiddle);
    // A shortened name shows whole in its tool tip.
    m_list->setItemDelegate(new CutTextTipDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // 75 pixels of icon plus 60 for the names and the scroll bar.
    m_list->setFixedHeight(75 + 60);
    m_status = new QLineEdit;
    m_status->setReadOnly(true);

    auto* all = new QVBoxLayout(this);
    all->addWidget(split, 1);
    all->addWidget(m_list);
    all->addWidget(m_status);

    connect(go, &QToolButton::clicked, this, &DlgGetFile::OnRefresh);
    connect(m_folderEdit, &QLineEdit::returnPressed, this, &DlgGetFile::OnRefresh);
    // The tree's folder goes through OnFolderSelected, which also writes it into the folder edit.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        OnFolderSelected(m_folders->filePath(index).toStdString());
    });
    connect(m_addBox, &QCheckBox::clicked, this, &DlgGetFile::OnAddToProject);
    // The box is read once more here so the choice made last counts.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_bAddToProject = m_addBox->isChecked();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(m_clear, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(m_delete, &QPushButton::clicked, this, &DlgGetFile::OnDeleteFiles);
    connect(m_typeTabs, &QTabBar::currentChanged, this, &DlgGetFile::OnTypeTabClick);
    connect(m_viewTabs, &QTabBar::currentChanged, this, &DlgGetFile::OnViewTabChange);
    connect(m_grid, &QTableWidget::itemChanged, this, &DlgGetFile::OnGridChanged);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnListClick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnListDblClk(m_list->row(item)); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &DlgGetFile::OnListSelectionChanged);
    // Row changes made by SyncListSelection or OnThumbReady set m_bSyncingList and must not move
    // the preview.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bSyncingList && row >= 0)
            SetCurrentItem(row);
    });
}

// Runs once, whether called directly or from DoModal. m_bInitialising keeps OpenFolder idle while
// the tabs and grid are built, so the folder is listed once, by SynchDefault at the end.
void DlgGetFile::OnInitDialog() {
    if (m_initDone)
        return;
    m_initDone = true;
    m_bInitialising = true;
    m_folderLabel->setText(m_bVisibleMode ? QString("Directory:") : Text(153));
    m_addBox->setVisible(m_bShowAddOption && !m_bVisibleMode);
    m_addBox->setChecked(m_bAddToProject);
    // Adding from a folder: the box is ticked and stays so.
    m_addBox->setEnabled(!m_bAddToProject);
    OnAddToProject();
    m_ok->setEnabled(false);
    m_nCurItem = -1;

    // Each tab's label and filter type; m_tabTypes keeps the type by tab index for OpenFolder. The
    // second tab starts selected in the normal mode, the first in the visible mode.
    struct TypeTab {
        QString text;
        int type;
    };
    std::vector<TypeTab> tabs;
    int selected = 1;
    if (m_bVisibleMode) {
        tabs = {{"IMG", kFilterVisible}, {"JPG", 6}, {"BMP", 4}, {"TIF", 7}};
        selected = 0;
        m_strFolder = theApp.m_svtFolder;
    } else {
        tabs = {{Text(121), kFilterAll},
                {"IR IMG", kFilterThermal},
                {"SVT/SVX", kFilterSequence},
                {"JPG", 6},
                {"BMP", 4},
                {"AVI", 18},
                {"TIF", 7}};
    }
    // Blocked so adding tabs and picking the first one does not run OnTypeTabClick before the
    // dialog is ready.
    m_typeTabs->blockSignals(true);
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        m_typeTabs->addTab(tabs[i].text);
        m_tabTypes[i] = tabs[i].type;
    }
    m_typeTabs->setCurrentIndex(selected);
    m_typeTabs->blockSignals(false);
    // Tabs added before the first show leave the bar's height at none.
    m_typeTabs->updateGeometry();

    InitViewTabs();
    FillGrid();
    ClearPreview();
    SetTreeRoot(true);
    m_bInitialising = false;
    // Lists the folder now in the edit, as written by SetTreeRoot.
    SynchDefault();
}

// The tree's root is always the file system's root; showPath copies m_strFolder into the folder
// edit.
void DlgGetFile::SetTreeRoot(bool showPath) {
    if (showPath)
        m_folderEdit->setText(QString::fromStdString(m_strFolder));
    m_folders->setRootPath(QDir::rootPath());
}

// With a runner set, it stands in for exec(); the thumbnail worker is stopped afterwards and the
// result stored, as done() would do after a real run.
int DlgGetFile::DoModal() {
    OnInitDialog();
    if (Runner()) {
        const int result = Runner()(*this);
        StopThumbThread();
        setResult(result);
        return result;
    }
    return exec();
}

void DlgGetFile::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The folder column takes 0.4 of the width and the preview 0.6, whatever
    // the names the panes show.
    if (!m_splitPlaced) {
        m_splitPlaced = true;
        m_split->setSizes({400, 600});
    }
}

// OK, Cancel and a double-click all end here, so the thumbnail worker is stopped on every close.
void DlgGetFile::done(int result) {
    StopThumbThread();
    QDialog::done(result);
}

void DlgGetFile::OnAddToProject() {
    m_bAddToProject = m_addBox->isChecked();
    // In the visible mode the title never changes with the box.
    setWindowTitle(!m_bVisibleMode && m_bAddToProject ? Text(129) : Text(130));
}

void DlgGetFile::OnRefresh() {
    SynchDefault();
}

// An empty edit clears the listing through OpenFolder; a folder that does not exist shows an error
// and leaves the earlier listing on screen.
void DlgGetFile::SynchDefault() {
    const QString path = m_folderEdit->text();
    if (path.isEmpty()) {
        OnFolderSelected({});
        return;
    }
    if (!QDir(path).exists()) {
        ShowMessageBox(FormatUiText(theApp.LoadResString(128), {path.toStdString()}),
                       MB_OK | MB_ICONERROR);
        return;
    }
    // The model may not have loaded that path yet; the index is then invalid and only the scroll
    // is skipped, the listing goes on.
    const QModelIndex index = m_folders->index(QDir(path).absolutePath());
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    }
    OnFolderSelected(path.toStdString());
    m_folderEdit->setFocus();
}

// The edit is written first because OpenFolder reads the folder from it; the current item is reset
// so no old index points into the new names.
void DlgGetFile::OnFolderSelected(const std::string& folder) {
    m_folderEdit->setText(QString::fromStdString(folder));
    m_nCurItem = -1;
    OpenFolder();
    FillGrid();
    UpdateSelection(CountChecked());
}

// Lists the same folder again under the new tab's filter.
void DlgGetFile::OnTypeTabClick() {
    OpenFolder();
    FillGrid();
    UpdateSelection(CountChecked());
}

void DlgGetFile::SetTypeTab(int index) {
    m_typeTabs->setCurrentIndex(index);
}

// Does nothing during OnInitDialog. Stops the thumbnail worker before listing so no thumbnail of
// the old names lands in the strip.
void DlgGetFile::OpenFolder() {
    if (m_bInitialising)
        return;
    m_strFolder = m_folderEdit->text().toStdString();
    if (m_strFolder.empty()) {
        ClearAll();
        return;
    }
    StopThumbThread();
    // The tab index is clamped to 0..9 before it indexes m_tabTypes.
    const int tab = std::clamp(m_typeTabs->currentIndex(), 0, 9);
    m_nTypeFilter = m_tabTypes[static_cast<std::size_t>(tab)];
    if (!ListFolder()) {
        ClearAll();
        return;
    }
    StartThumbThread();
    m_list->setFocus();
    // The first file becomes current even in an empty folder; ShowFileInfo then only clears the
    // preview.
    m_nCurItem = 0;
    ShowFileInfo(0);
}

// Converters run before the listing so their outputs are among the names. WithSlash lets names be
// appended as they are: "C:/img" becomes "C:/img/", and a path is m_strFolder + name.
bool DlgGetFile::ListFolder() {
    // The names change under any preview on its way.
    EndPreview();
    m_fileNames.clear();
    m_checked.clear();
    m_nFiles = 0;
    BatchFlukeConvert();
    BatchTestoConvert();
    BatchAvioConvert();
    BatchDjiConvert();
    BatchHikConvert();
    m_strFolder = WithSlash(m_strFolder);
    std::string error;
    // On failure the names are cleared, an error is shown only when the call gave one, and the
    // caller clears the rest.
    if (!ListFolderFiles(m_strFolder, m_nTypeFilter, Extractor(), m_fileNames, error)) {
        m_fileNames.clear();
        if (!error.empty())
            ShowMessageBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    m_nFiles = static_cast<int>(m_fileNames.size());
    // m_checked runs parallel to m_fileNames, one flag per name, all cleared.
    m_checked.assign(m_fileNames.size(), false);
    return true;
}

namespace {
// Converts when a file of the folder calls for it; the folder keeps its slash.
bool Convert(std::string& folder, std::size_t run) {
    // The run number indexes ConverterRuns(); the result tells whether a conversion was needed
    // even when no starter is set.
    folder = WithSlash(folder);
    const ConverterRun& r = ConverterRuns()[run];
    const bool needed = NeedsConversion(r, folder);
    if (needed && Starter())
        Starter()(r, folder);
    return needed;
}
} // namespace

// Each Batch method runs one entry of ConverterRuns (0 to 4); all work on m_strFolder and leave it
// ending in a slash.
void DlgGetFile::BatchFlukeConvert() {
    Convert(m_strFolder, 0);
}

void DlgGetFile::BatchTestoConvert() {
    Convert(m_strFolder, 1);
}

void DlgGetFile::BatchAvioConvert() {
    Convert(m_strFolder, 2);
}

void DlgGetFile::BatchDjiConvert() {
    Convert(m_strFolder, 3);
}

// Does what Convert does for entry 4, with trace output around it.
void DlgGetFile::BatchHikConvert() {
    DebugTrace("BatchHikConvert() START\n");
    m_strFolder = WithSlash(m_strFolder);
    const ConverterRun& run = ConverterRuns()[4];
    const bool needed = NeedsConversion(run, m_strFolder);
    DebugTrace("BatchHikConvert() %d\n", needed ? 1 : 0);
    if (needed && Starter())
        Starter()(run, m_strFolder);
}

// Used both for an empty folder edit and a failed listing; the status line gets the empty-listing
// message.
void DlgGetFile::ClearAll() {
    m_strFolder.clear();
    m_strSelection.clear();
    // The old listing goes too: without a folder its names would point
    // nowhere, or at the wrong files.
    m_fileNames.clear();
    m_checked.clear();
    m_nFiles = 0;
    m_nCurItem = -1;
    m_selectionEdit->clear();
    StopThumbThread();
    m_list->clear();
    ClearPreview();
    SetStatus(theApp.LoadResString(125));
}

void DlgGetFile::SetStatus(const std::string& text) {
    // Kept in m_strStatus as well as shown in the status line.
    m_strStatus = text;
    m_status->setText(QString::fromStdString(text));
}

// Three columns: row number, check box, file name. Rows cannot be selected or edited; the check is
// toggled through the item's checkable flag.
void DlgGetFile::InitGrid() {
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->setSortingEnabled(false);
    m_grid->setHorizontalHeaderLabels({Text(143), QString(), Text(133)});
    m_grid->setColumnWidth(0, 30);
    m_grid->setColumnWidth(1, 24);
    // Names that differ at their ends (a picture and its 3-D snapshot) stay
    // apart when shortened, and show whole in their tool tips.
    m_grid->setTextElideMode(Qt::ElideMiddle);
    m_grid->setItemDelegateForColumn(2, new CutTextTipDelegate(m_grid));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setStyleSheet("QTableWidget { background: #FFFFE0; }");
}

void DlgGetFile::SetupGrid(int rows) {
    // One empty row stands for an empty folder.
    m_grid->setRowCount(std::max(rows, 1));
}

// The flag and the blocked signals keep OnGridChanged from running while items are replaced. Every
// row gets fresh items, but rows past m_nFiles (only the placeholder of an empty folder) stay
// blank and cannot be checked.
void DlgGetFile::FillGrid() {
    m_bFillingGrid = true;
    m_grid->blockSignals(true);
    SetupGrid(m_nFiles);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        for (int c = 0; c < 3; ++c)
            m_grid->setItem(r, c, new QTableWidgetItem);
        if (r >= m_nFiles)
            continue;
        // Numbers are right-aligned in four places: row 0 shows "   1".
        m_grid->item(r, 0)->setText(QString::asprintf("%4d", r + 1));
        QTableWidgetItem* check = m_grid->item(r, 1);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(Qt::Unchecked);
        m_grid->item(r, 2)->setText(
            QString::fromStdString(m_fileNames[static_cast<std::size_t>(r)]));
        ColourRow(r, false);
    }
    m_grid->blockSignals(false);
    m_bFillingGrid = false;
}

// Cells may be missing for rows not yet filled, hence the null check.
void DlgGetFile::ColourRow(int row, bool checked) {
    for (int c = 0; c < 3; ++c) {
        if (QTableWidgetItem* item = m_grid->item(row, c)) {
            item->setBackground(checked ? kCheckedRow : QColor(Qt::white));
            item->setForeground(Qt::black);
        }
    }
}

// The grid is the source of the checks: each file row's state is copied into m_checked, resized to
// m_nFiles first so every index is valid. Example: three files with rows 0 and 2 checked give
// m_checked {true, false, true} and return 2.
int DlgGetFile::CountChecked() {
    int count = 0;
    m_checked.resize(static_cast<std::size_t>(m_nFiles), false);
    for (int r = 0; r < m_grid->rowCount() && r < m_nFiles; ++r) {
        const QTableWidgetItem* item = m_grid->item(r, 1);
        const bool on = item && item->checkState() == Qt::Checked;
        m_checked[static_cast<std::size_t>(r)] = on;
        count += on ? 1 : 0;
    }
    return count;
}

// Each path joins the folder, which ends in a slash, with the checked name.
std::vector<std::string> DlgGetFile::CheckedPaths() {
    CountChecked();
    std::vector<std::string> paths;
    for (int i = 0; i < m_nFiles; ++i) {
        if (m_checked[static_cast<std::size_t>(i)])
            paths.push_back(m_strFolder + m_fileNames[static_cast<std::size_t>(i)]);
    }
    return paths;
}

// Recolouring changes the items again, which would fire itemChanged once more; signals are blocked
// around it.
void DlgGetFile::OnGridChanged(QTableWidgetItem* item) {
    if (m_bFillingGrid || item == nullptr)
        return;
    if (item->column() == 1 && item->row() < m_nFiles) {
        m_grid->blockSignals(true);
        ColourRow(item->row(), item->checkState() == Qt::Checked);
        m_grid->blockSignals(false);
    }
    UpdateSelection(CountChecked());
}

void DlgGetFile::CheckAll(bool state) {
    m_grid->blockSignals(true);
    // Stops at m_nFiles, so the empty placeholder row is never checked.
    for (int r = 0; r < m_nFiles && r < m_grid->rowCount(); ++r) {
        m_grid->item(r, 1)->setCheckState(state ? Qt::Checked : Qt::Unchecked);
        ColourRow(r, state);
    }
    m_grid->blockSignals(false);
    UpdateSelection(CountChecked());
}

// The other direction from CountChecked: m_checked is pushed into the grid, used after the user
// changes the strip's selection.
void DlgGetFile::ShowChecks() {
    m_grid->blockSignals(true);
    int n = 0;
    for (int r = 0; r < m_nFiles && r < m_grid->rowCount(); ++r) {
        const bool on = m_checked[static_cast<std::size_t>(r)];
        m_grid->item(r, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        ColourRow(r, on);
        n += on ? 1 : 0;
    }
    m_grid->blockSignals(false);
    UpdateSelection(n);
}

// Checked names are joined each followed by "; ", as in "a.is2; b.is2; ". The count caption shows
// only on the grid page; OK and delete are enabled only while n is positive.
void DlgGetFile::UpdateSelection(int n) {
    m_strSelection.clear();
    for (int i = 0; i < m_nFiles; ++i) {
        if (m_checked[static_cast<std::size_t>(i)])
            m_strSelection += m_fileNames[static_cast<std::size_t>(i)] + "; ";
    }
    m_selectionEdit->setText(QString::fromStdString(m_strSelection));
    if (GetViewTabPage() == kGridPage) {
        SetInfo(n == 0 ? Text(134) : n == 1 ? Text(135) : TextF(136, {std::to_string(n)}));
    }
    SyncListSelection();
    m_ok->setEnabled(n > 0);
    m_delete->setEnabled(n > 0);
}

// The strip may hold fewer items than there are files while thumbnails still arrive; OnThumbReady
// sets the rest as they come.
void DlgGetFile::SyncListSelection() {
    m_bSyncingList = true;
    m_list->blockSignals(true);
    for (int i = 0; i < m_nFiles && i < m_list->count(); ++i)
        m_list->item(i)->setSelected(m_checked[static_cast<std::size_t>(i)]);
    m_list->blockSignals(false);
    m_bSyncingList = false;
}

// Strip items not yet added leave their flags as they were.
void DlgGetFile::ReadListSelection() {
    for (int i = 0; i < m_nFiles && i < m_list->count(); ++i)
        m_checked[static_cast<std::size_t>(i)] = m_list->item(i)->isSelected();
}

void DlgGetFile::SetCurrentItem(int index) {
    // Picking the current item again does nothing, so its preview or video is not restarted.
    if (index < 0 || index >= m_nFiles || index == m_nCurItem)
        return;
    m_nCurItem = index;
    ShowFileInfo(0);
}

void DlgGetFile::OnListClick(int item) {
    SetCurrentItem(item);
    if (item >= 0 && item < m_nFiles) {
        // A click may also change the selection, which becomes the grid's checks.
        ReadListSelection();
        ShowChecks();
    }
}

void DlgGetFile::OnListDblClk(int item) {
    // Only a file under the pointer is opened; the strip's empty part does nothing.
    if (item < 0 || item >= m_nFiles)
        return;
    // The double-clicked file is checked in addition to any others before the dialog closes.
    SetCurrentItem(item);
    CountChecked();
    m_checked[static_cast<std::size_t>(item)] = true;
    ShowChecks();
    m_bAddToProject = m_addBox->isChecked();
    accept();
}

void DlgGetFile::OnListSelectionChanged() {
    if (m_bSyncingList)
        return;
    ReadListSelection();
    ShowChecks();
}

// Asks first, with Cancel as the default button; after deleting, OnRefresh lists the folder again.
void DlgGetFile::OnDeleteFiles() {
    const int n = CountChecked();
    if (n <= 0)
        return;
    const std::string question =
        FormatUiText("Confermi la cancellazione di %d file ?", {std::to_string(n)});
    if (ShowMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
        return;
    DeleteCheckedFiles();
    OnRefresh();
}

void DlgGetFile::DeleteCheckedFiles() {
    // The worker may be reading the very files.
    StopThumbThread();
    CountChecked();
    std::vector<std::string> names;
    for (int i = 0; i < m_nFiles; ++i) {
        if (m_checked[static_cast<std::size_t>(i)])
            names.push_back(m_fileNames[static_cast<std::size_t>(i)]);
    }
    // Names are passed without the folder, which goes along separately.
    DeleteFilesWithCompanions(m_strFolder, names);
}

ThumbSettings DlgGetFile::CurrentThumbSettings() const {
    return ConfiguredThumbSettings();
}

// Does nothing while a worker runs. The new generation is captured by both callbacks, so a later
// StopThumbThread makes them ignored; with no files the strip is just emptied.
void DlgGetFile::StartThumbThread() {
    if (m_thumbThread.IsRunning())
        return;
    const unsigned generation = ++m_thumbGeneration;
    SetStatus(theApp.LoadResString(137));
    m_list->clear();
    if (m_nFiles == 0)
        return;
    StartQueued(
        m_thumbThread, this, m_strFolder, m_fileNames, CurrentThumbSettings(),
        [this, generation](int index, const QImage& thumb) {
            OnThumbReady(generation, index, thumb);
        },
        [this, generation](bool completed) { OnThumbsDone(generation, completed); });
}

void DlgGetFile::StopThumbThread() {
    if (m_thumbThread.IsRunning())
        SetStatus(theApp.LoadResString(138));
    // Not waited for: a reading under way may take seconds on a huge file.
    m_thumbThread.Abandon();
    // Thumbnails already on their way belong to the old listing.
    ++m_thumbGeneration;
    // OnThumbReady may have left repainting off; a stop must not leave the strip frozen.
    m_list->setUpdatesEnabled(true);
}

// Only the thumbnail for the strip's next slot is taken, keeping the strip in file order: with two
// items shown, index 2 is added and any other index ignored. Results of an older generation are
// dropped too.
void DlgGetFile::OnThumbReady(unsigned generation, int index, const QImage& thumb) {
    if (generation != m_thumbGeneration || index != m_list->count() || index >= m_nFiles)
        return;
    // ThumbRedrawOn decides from the index and count whether this addition repaints the strip.
    m_list->setUpdatesEnabled(ThumbRedrawOn(index, m_nFiles));
    SetStatus(FormatUiText(theApp.LoadResString(140),
                           {std::to_string(index + 1), std::to_string(m_nFiles)}));
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)),
                            QString::fromStdString(m_fileNames[static_cast<std::size_t>(index)]));
    // Setting the new item's selection must not look like a user selection, hence the flag and the
    // blocked signals.
    m_bSyncingList = true;
    m_list->blockSignals(true);
    m_list->addItem(item);
    item->setSelected(m_checked[static_cast<std::size_t>(index)]);
    m_list->blockSignals(false);
    m_bSyncingList = false;
}

void DlgGetFile::OnThumbsDone(unsigned generation, bool completed) {
    if (generation != m_thumbGeneration)
        return;
    m_list->setUpdatesEnabled(true);
    // The count message appears only when the worker went through every file.
    if (completed) {
        SetStatus(m_nFiles > 1 ? FormatUiText(theApp.LoadResString(141), {std::to_string(m_nFiles)})
                               : theApp.LoadResString(142));
    }
}

// Also stops the sequence timer and destroys the player, so nothing keeps drawing into a cleared
// preview.
void DlgGetFile::ClearPreview() {
    EndPreview();
    m_seqTimer.stop();
    PlayVideo({});
    m_preview->Clear();
    if (GetViewTabPage() != kGridPage)
        m_pages->setCurrentIndex(0); // not the last video's window
    SetInfo(QString());
}

void DlgGetFile::EndPreview() {
    // A picture still on its way belongs to a file no longer shown.
    m_previewThread.Cancel();
    // Resetting the id makes OnPreviewReady drop any result whose id differs from it.
    m_previewId = 0;
}

// Maps a view tab to its page value through m_viewTabPages; a negative tab means the current one,
// and an unknown tab gives page 0.
int DlgGetFile::GetViewTabPage(int tab) const {
    if (tab < 0)
        tab = m_viewTabs->currentIndex();
    if (tab < 0 || tab >= static_cast<int>(m_viewTabPages.size()))
        return 0;
    return m_viewTabPages[static_cast<std::size_t>(tab)];
}

// One tab in the visible mode, two otherwise; the forced SetViewTabs call then labels them as kind
// 2.
void DlgGetFile::InitViewTabs() {
    m_viewTabPages = {0, 0, 0};
    m_viewTabs->blockSignals(true);
    while (m_viewTabs->count() > 0)
        m_viewTabs->removeTab(0);
    m_viewTabs->addTab(QString());
    if (!m_bVisibleMode)
        m_viewTabs->addTab(QString());
    m_viewTabs->setCurrentIndex(0);
    m_viewTabs->blockSignals(false);
    SetViewTabs(2, 0, true);
    if (m_bVisibleMode)
        m_nTypeFilter = kFilterVisible;
}

// kind picks the tab labels and page values. A call with the same page, kind and type as the last
// one does nothing unless forced; a kind below 1 (OnViewTabChange passes 0) keeps the last kind.
void DlgGetFile::SetViewTabs(int kind, int type, bool force) {
    if (force)
        m_lastPage = m_lastKind = m_lastType = -1;
    int page = GetViewTabPage();
    if (page == m_lastPage && kind == m_lastKind && type == m_lastType)
        return;
    if (kind < 1)
        kind = m_viewKind;
    m_viewKind = kind;
    m_lastPage = page;
    m_lastKind = kind;
    m_lastType = type;

    m_viewTabs->blockSignals(true);
    // Adds tabs as needed so the index exists, then sets its label and page value.
    auto setTab = [this](int index, const QString& text, int tabPage) {
        while (m_viewTabs->count() <= index)
            m_viewTabs->addTab(QString());
        m_viewTabs->setTabText(index, text);
        m_viewTabPages[static_cast<std::size_t>(index)] = tabPage;
    };
    if (m_bVisibleMode) {
        // The visible mode always shows the single picture tab.
        kind = 5;
    } else if (m_viewTabs->count() == 3) {
        // The third tab belongs only to kind 4; any other kind drops it before the labels are set.
        m_viewTabs->removeTab(2);
    }
    switch (kind) {
    case 1:
        setTab(0, "Video", 0);
        setTab(1, Text(124), kGridPage);
        break;
    case 3:
        setTab(0, "IR Video", 0);
        setTab(1, Text(124), kGridPage);
        break;
    case 4:
        setTab(0, Text(122), 0);
        setTab(1, Text(123), 1);
        setTab(2, Text(124), kGridPage);
        break;
    case 5:
        setTab(0, Text(122), 0);
        break;
    default:
        setTab(0, Text(122), 0);
        setTab(1, Text(124), kGridPage);
        break;
    }
    // The user stays on the same page where the new kind has it: the grid is tab 2 under kind 4
    // and tab 1 otherwise, page 1 exists only under kind 4, and anything else falls back to the
    // first tab.
    if (page == kGridPage && kind != 5)
        m_viewTabs->setCurrentIndex(kind == 4 ? 2 : 1);
    else if (page == 1 && kind == 4)
        m_viewTabs->setCurrentIndex(1);
    else
        m_viewTabs->setCurrentIndex(0);
    m_viewTabs->blockSignals(false);

    page = GetViewTabPage();
    // A video plays in its own window; any other file stops the player.
    if (page != kGridPage && type != 18)
        m_video.Stop();
    // Grid page shows stack index 1, a type-18 file the video window (2), anything else the
    // picture area (0).
    m_pages->setCurrentIndex(page == kGridPage ? 1 : type == 18 ? 2 : 0);
    if (page == kGridPage)
        m_delete->setEnabled(CountChecked() >= 1);
    m_info->update();
}

void DlgGetFile::OnViewTabChange() {
    // Kind 0 keeps the last kind, so only the new page is taken up.
    SetViewTabs(0, 0, false);
    const int page = GetViewTabPage();
    if (page == kGridPage)
        UpdateSelection(CountChecked());
    else
        ShowFileInfo(0);
}

CVideoArea::CVideoArea(CAviGraph& graph, QWidget* parent) : QWidget(parent), m_graph(graph) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Turns the player's callback into a Qt signal; the dialog receives it queued.
void CVideoArea::PostGraphEvent(long code, long, long) {
    emit graphEvent(code);
}

// The player's graph draws the current frame into this widget.
void CVideoArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_graph.Repaint(this, p);
}

// Example: 750 frames over 30 seconds give fps 25 and "clip.avi: (640 x 480) 00:00:30 F:750
// fps:25". Text past 599 characters is cut by snprintf.
std::string DlgGetFile::VideoInfoText(const std::string& name, int width, int height,
                                      std::int64_t frames, int seconds) {
    // Whole frames per second; a video under a second reports no frames.
    const int fps = seconds > 0 ? int(double(frames) / seconds) : 0;
    char text[600];
    std::snprintf(text, sizeof text, "%s: (%ld x %ld) %02u:%02u:%02u F:%d fps:%d", name.c_str(),
                  long(width), long(height), unsigned(seconds / 3600 % 60),
                  unsigned(seconds / 60 % 60), unsigned(seconds % 60), int(frames), fps);
    return text;
}

// An empty path destroys the player. The path played last is only re-attached and run, not loaded
// again; a new path replaces the old player, and a non-zero RenderFile result returns without
// playing.
void DlgGetFile::PlayVideo(const std::string& path) {
    if (path.empty()) {
        m_video.Destroy();
        m_lastVideo.clear();
        return;
    }
    if (path == m_lastVideo) {
        m_video.SetVideoWindow(m_videoArea);
        m_video.Run();
        return;
    }
    m_video.Destroy();
    m_lastVideo = path;
    if (m_video.RenderFile(path, m_videoArea) != 0)
        return;
    m_video.SetPosition(0);
    m_video.Run();
    DrawVideoOverlay();
}

void DlgGetFile::DrawVideoOverlay() {
    // The program's mark, white on black; black stays see-through.
    QImage mark(160, 48, QImage::Format_RGB32);
    mark.fill(Qt::black);
    {
        QPainter p(&mark);
        p.setPen(QPen(Qt::white, 3));
        p.drawRoundedRect(mark.rect().adjusted(2, 2, -3, -3), 8, 8);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(30);
        font.setBold(true);
        p.setFont(font);
        p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("ORX"));
    }
    m_video.SetOverlayBitmap(mark, mark.rect());
    m_video.SetOverlayAlpha(9);
}

void DlgGetFile::OnVideoEvent(long code) {
    // Only the end-of-stream event matters: the video rewinds and plays again in a loop.
    if (code != CVideoWindow::kEventComplete)
        return;
    m_video.Stop();
    m_video.SetPosition(0);
    m_video.Run();
}

void DlgGetFile::OnSequenceTimer() {
    // Steps only while a sequence is loaded and the first view page shows; at the last frame it
    // wraps to frame 0.
    if (m_svt.GetFrameCount() <= 0 || GetViewTabPage() != 0)
        return;
    if (!m_svt.NextFrame())
        m_svt.SetCurrentFrame(0);
    ShowFileInfo(m_svt.GetCurrentFrame());
}

void DlgGetFile::SetInfo(const QString& text) {
    // The caption is shortened to fit; InfoText gives back the whole text.
    SetRunTimeText(m_info, text);
}

QString DlgGetFile::InfoText() const {
    return FittedFullText(m_info);
}

// Chooses by the extension's type: 0 clears the preview, 18 plays a video, 17 steps a thermal
// sequence, anything else is read on the preview worker. A frame above 0 comes only from the
// sequence timer.
void DlgGetFile::ShowFileInfo(int frame) {
    // Whatever is picked now, no earlier picture may land on it.
    EndPreview();
    if (m_nFiles == 0 || m_nCurItem < 0 || m_nCurItem >= m_nFiles) {
        ClearPreview();
        return;
    }
    const std::string& name = m_fileNames[static_cast<std::size_t>(m_nCurItem)];
    const std::string path = m_strFolder + name;
    const int type = CxFileName(path).GetTypeFromExt();
    if (type == 0) {
        ClearPreview();
        return;
    }
    if (type == 18) {
        SetViewTabs(1, type, false);
        m_seqTimer.stop();
        PlayVideo(path);
        int width = 0, height = 0, seconds = 0;
        std::int64_t frames = 0;
        // The caption's size, frame count and length come from the file just rendered by
        // PlayVideo.
        m_video.GetVideoInfo(&width, &height, &frames, &seconds);
        SetInfo(QString::fromStdString(VideoInfoText(name, width, height, frames, seconds)));
        return;
    }
    if (type != 17) {
        m_seqTimer.stop();
        PlayVideo({});
        // The picture is read on the preview's worker: the dialog answers
        // meanwhile, and shows no other file's picture under this name.
        m_preview->Clear();
        if (GetViewTabPage() != kGridPage) {
            m_pages->setCurrentIndex(0); // not the last video's window
            SetInfo(QString::fromStdString(name));
        }
        PreviewRequest request;
        request.path = path;
        request.type = type;
        request.visiblePage = GetViewTabPage() == 1;
        request.settings = CurrentThumbSettings();
        // Read to cover the area at its present size, and no less than a
        // comfortable size should the dialog be enlarged.
        const qreal ratio = m_preview->devicePixelRatioF();
        request.settings.width = std::max<long>(1024, std::lround(m_preview->width() * ratio));
        request.settings.height = std::max<long>(768, std::lround(m_preview->height() * ratio));
        // The callback runs on the worker; invokeMethod queues the result onto the dialog's
        // thread, with the path and type kept so OnPreviewReady can check them.
        m_previewId = m_previewThread.Request(
            std::move(request), [this, path, type](unsigned id, const PreviewPicture& preview) {
                QMetaObject::invokeMethod(
                    this,
                    [this, id, path, type, preview] { OnPreviewReady(id, path, type, preview); },
                    Qt::QueuedConnection);
            });
        return;
    }

    // A thermal sequence: its frames are small and step with the timer.
    CxImage image;
    SetViewTabs(3, type, false);
    PlayVideo({});
    // Timer ticks read one frame of the sequence already open; frame 0 opens the file, and a
    // failed open stops the timer.
    if (frame > 0) {
        m_svt.GetFrameImage(&image, frame);
    } else if (m_svt.Open(path, &image, 0)) {
        // Frame 0 is a first display: the sequence plays from the start.
        m_svt.SetCurrentFrame(0);
        const int interval = m_svt.GetFrameInterval();
        // A sequence with no positive interval steps every 10 ms.
        m_seqTimer.start(interval > 0 ? interval : 10);
    } else {
        m_seqTimer.stop();
    }
    const std::string date = image.GetDateLog();
    const std::string time = image.GetTimeLog();
    // The frame is rendered with the same settings as the thumbnails.
    RenderThermal(image, CurrentThumbSettings());
    const QImage display = ImageToQImage(image);
    m_preview->ShowImage(display);
    // A picture that cannot be fitted gets only its name as caption.
    if (m_preview->IsCrossed()) {
        SetInfo(QString::fromStdString(name));
        return;
    }
    char text[700];
    // Caption text past 699 characters is cut by snprintf.
    std::snprintf(text, sizeof text, "%s: %s %s F: %d/%d Rate %d msec (%dx%d) ", name.c_str(),
                  date.c_str(), time.c_str(), m_svt.GetCurrentFrame(), m_svt.GetFrameCount(),
                  m_svt.GetFrameInterval(), display.width(), display.height());
    SetInfo(QString::fromUtf8(text));
}

// The id alone is not enough: the path is checked too, since the listing may have changed while
// the picture was read.
void DlgGetFile::OnPreviewReady(unsigned id, const std::string& path, int type,
                                const PreviewPicture& preview) {
    // Only the newest request's picture, of the file picked, is shown.
    if (id != m_previewId || m_nCurItem < 0 || m_nCurItem >= m_nFiles)
        return;
    const int item = m_nCurItem;
    const std::string& name = m_fileNames[static_cast<std::size_t>(item)];
    if (path != m_strFolder + name)
        return;
    // Thermal pictures get kind 4, whose extra tab is page 1; other pictures get kind 2.
    SetViewTabs(preview.thermal ? 4 : 2, type, false);
    const bool caption = GetViewTabPage() != kGridPage;
    if (preview.noVisible) {
        m_preview->Clear();
    } else {
        m_preview->ShowImage(preview.picture);
    }
    if (caption) {
        // A file that shows nothing is still named.
        if (preview.noVisible || m_preview->IsCrossed())
            SetInfo(QString::fromStdString(name));
        else
            SetInfo(QString::fromStdString(
                FormatUiText("%s: %s %s (%dx%d) ",
                             {name, preview.date, preview.time, std::to_string(preview.width),
                              std::to_string(preview.height)})));
    }
    // previewShown carries the index of the file whose preview is now on screen.
    emit previewShown(item);
}
