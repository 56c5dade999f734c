/*
 * Builds a mosaic layout from a list of input files. Only files with a thermal extension are kept;
 * they appear as thumbnails made by a worker thread and as rows of a check grid, and the selection
 * is copied back and forth between the two. Add puts the checked files into the cells of m_matrix.
 * Three parallel vectors are kept together: m_files, m_selected and m_placed. Index i in them is
 * list item i and grid row i + 1. The mosaic picture lives in m_preview, and the zoom area is
 * pointed at it. A thumbnail generation counter drops results from stopped runs, and
 * m_initialising silences the handlers while OnInitDialog sets things up.
 */
#include "browser/DlgGetMatrix.h"
#include "browser/CZoomImageArea.h"
#include "browser/DialogText.h"
#include "browser/FileCheckGrid.h"

#include "app/controls/CGridCtrl.h"
#include "app/core/BaseApp.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {
using dialog_text::Dlu;
using dialog_text::Text;

// Default background of the check grid, handed to SetDefaultBackground in OnInitDialog.
constexpr std::uint32_t kGridBackground = 0xE0FFFF;
// Text ids of the rows and columns labels, looked up through Text.
constexpr unsigned kRowsLabel = 63269, kColumnsLabel = 63270;
// Row backgrounds chosen by GetRowColor and painted by ColourRow on all three grid columns.
constexpr std::uint32_t kPlacedRow = 0x8080FF;
constexpr std::uint32_t kSelectedRow = 0xFF8080;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Grey level that fills the whole mosaic picture before the cell lines are drawn, so a cell
// without a loadable file stays this grey.
constexpr std::uint8_t kPreviewGrey = 190;
// Each thumbnail item is given a width of kThumbPitch - kThumbLeft = 100, and the list spacing is
// kThumbLeft, so consecutive items sit kThumbPitch apart.
constexpr int kThumbPitch = 106;
constexpr int kThumbLeft = 6;

// Reads a COLORREF-style value: red in the low byte, then green, then blue. For example 0x0000F0
// gives red 240, green 0, blue 0.
QColor FromColorRef(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// Function-local static holding the test runner. It stays empty unless SetModalRunner installs
// one, and while it is empty DoModal falls back to exec.
DlgGetMatrix::ModalRunner& Runner() {
    static DlgGetMatrix::ModalRunner runner;
    return runner;
}

// Whole number at the start of a text, as atoi reads it; far out of range
// values saturate instead of overflowing.
long long LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // Only one sign is read: "+-3" gives 0, because the second sign is not a digit.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    // Each step is clamped to INT_MAX, so "99999999999" stops at 2147483647. The sign is applied
    // only at the end, so "-12" gives -12. Text with no leading digits gives 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), INT_MAX);
    return negative ? -value : value;
}

// The format comes from resource strings and must take two int conversions. snprintf cuts off
// anything past the 256-byte buffer.
std::string Format(const char* format, int a, int b) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
} // namespace

// --- CImageAreaMatrix ------------------------------------------------------

CImageAreaMatrix::CImageAreaMatrix(QWidget* parent) : QWidget(parent) {
    // paintEvent always covers the whole widget, with the canvas or with a white fill, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Whenever the widget size differs from the canvas, a new white RGB32 image replaces it and
// anything drawn before is lost. expandedTo keeps the image at least 1x1, so it is never null.
QImage& CImageAreaMatrix::Canvas() {
    if (m_canvas.size() != size()) {
        m_canvas = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        m_canvas.fill(Qt::white);
    }
    return m_canvas;
}

void CImageAreaMatrix::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The canvas stays null until Canvas() is first called.
    if (m_canvas.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(0, 0, m_canvas);
    // The one-pixel grey border is drawn over the picture. The rectangle is shrunk by one so its
    // right and bottom edges fall inside the widget.
    painter.setPen(QColor(0x82, 0x82, 0x82));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CImageAreaMatrix::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The dialog connects this signal to ShowPreview, which redraws on the freshly blanked canvas
    // of the new size.
    emit resized();
}

// --- DlgGetMatrix ----------------------------------------------------------

DlgGetMatrix::ModalRunner DlgGetMatrix::SetModalRunner(ModalRunner run) {
    // The swap hands the previous runner back in run. Passing an empty function makes DoModal use
    // exec again.
    std::swap(run, Runner());
    return run;
}

// The object name is the control id, and the icon is looked up as ":/icons/<iconId>.svg". An
// iconId of zero or less leaves the button without an icon. Auto-default is off, so only the
// button made default explicitly answers Enter.
QPushButton* DlgGetMatrix::ImageButton(int id, int iconId, const char* tip, int x, int y, int w,
                                       int h) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::number(id));
    b->setGeometry(Dlu(x, y, w, h));
    if (iconId > 0)
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(iconId)));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(QString::fromUtf8(tip));
    b->setAutoDefault(false);
    return b;
}

// The constructor only creates, places (in dialog units) and connects the widgets. Their resize
// rules and contents are set in OnInitDialog.
DlgGetMatrix::DlgGetMatrix(QWidget* parent) : CResizeDlg(5010, parent) {
    setWindowTitle(QStringLiteral("Nuovo Mosaico"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    resize(Dlu(0, 0, 484, 336).size());

    // Layout tools along the top, the mosaic preview on the left, the pages
    // on the right, the thumbnails and the status line along the bottom.
    m_addButton = ImageButton(kAdd, 3296, "Aggiungi file al mosaico", 4, 4, 22, 18);
    m_removeButton =
        ImageButton(kRemoveLast, 3302, "Rimuovi ultimo file dal mosaico", 28, 4, 22, 18);
    m_emptyButton = ImageButton(kEmpty, 3297, "Vuota il mosaico", 52, 4, 22, 18);
    // Starts with the icon of fill order 0; UpdateFillOrderButton swaps in the matrix's own order
    // during OnInitDialog.
    m_orderButton =
        ImageButton(kOrder, FillOrderIcon(0), "Cambia verso di rienpimento", 80, 4, 22, 18);
    auto* rowsLabel = new QLabel(Text(kRowsLabel), this);
    rowsLabel->setGeometry(Dlu(108, 8, 24, 10));
    m_rowsEdit = new QLineEdit(this);
    m_rowsEdit->setGeometry(Dlu(132, 6, 22, 13));
    m_rowsEdit->setObjectName(QString::number(kRows));
    auto* colsLabel = new QLabel(Text(kColumnsLabel), this);
    colsLabel->setGeometry(Dlu(158, 8, 34, 10));
    m_colsEdit = new QLineEdit(this);
    m_colsEdit->setGeometry(Dlu(194, 6, 22, 13));
    m_colsEdit->setObjectName(QString::number(kCols));
    m_redrawButton = ImageButton(kRedraw, 889, "Aggiorna la matrice del mosaico", 222, 4, 22, 18);
    m_hint = new QLabel(QStringLiteral("Seleziona le immagini e disponile"), this);
    m_hint->setGeometry(Dlu(250, 8, 132, 10));
    m_irVisButton =
        ImageButton(kIrVisible, 3295, "Mostra Diapositive IR o Visibile", 384, 4, 22, 18);
    m_zoomButton = ImageButton(kZoom, 3293, "Zoom", 408, 4, 22, 18);
    m_backZoomButton = ImageButton(kBackZoom, 3294, "BackZoom", 432, 4, 22, 18);
    m_saveButton =
        ImageButton(kSaveCreate, 891, "Salva e crea il mosaico di partenza", 456, 4, 24, 18);
    m_saveButton->setDefault(true);

    m_zoomArea = new CZoomImageArea(this);
    m_zoomArea->setGeometry(Dlu(4, 26, 236, 208));

    // The frame, tab bar, two preview areas, grid and All/Clear buttons share one region on the
    // right, and ShowPage decides which of them are visible.
    m_tabFrame = new QFrame(this);
    m_tabFrame->setFrameShape(QFrame::StyledPanel);
    m_tabFrame->setGeometry(Dlu(244, 38, 236, 182));
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QString::number(kTabs));
    m_tabs->setGeometry(Dlu(244, 26, 236, 12));
    m_tabs->setDrawBase(false);
    // The thermal preview takes the upper half of the page and the visible one the lower half.
    m_irArea = new CImageAreaMatrix(this);
    m_irArea->setGeometry(Dlu(250, 42, 224, 86));
    m_visArea = new CImageAreaMatrix(this);
    m_visArea->setGeometry(Dlu(250, 130, 224, 86));
    m_allButton = new QPushButton(QStringLiteral("Tutti"), this);
    // The All and Clear buttons overlap the top of the thermal area; they are shown only on the
    // grid page, where that area is hidden.
    m_allButton->setGeometry(Dlu(250, 42, 34, 12));
    m_allButton->setAutoDefault(false);
    m_noneButton = new QPushButton(QStringLiteral("Clear"), this);
    m_noneButton->setGeometry(Dlu(288, 42, 34, 12));
    m_noneButton->setAutoDefault(false);
    m_grid = new CGridCtrl(this);
    m_grid->setGeometry(Dlu(250, 57, 224, 159));
    m_caption = new QLabel(this);
    m_caption->setGeometry(Dlu(244, 222, 236, 12));

    m_list = new QListWidget(this);
    m_list->setGeometry(Dlu(4, 238, 476, 74));
    // Icon mode in one row, without wrapping, with fixed items gives a strip that scrolls
    // sideways.
    m_list->setViewMode(QListView::IconMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(false);
    m_list->setMovement(QListView::Static);
    m_list->setIconSize(QSize(100, 75));
    // Thumbnail j at x = 6 + 106 j.
    m_list->setSpacing(kThumbLeft);
    m_list->setUniformItemSizes(true);
    // Several thumbnails can be selected at once; ReadListSelection copies the selection into
    // m_selected.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter lets eventFilter see the Left and Right keys before the list handles them.
    m_list->installEventFilter(this);
    m_status = new QLineEdit(this);
    m_status->setReadOnly(true);
    m_status->setGeometry(Dlu(4, 316, 200, 13));

    connect(m_addButton, &QPushButton::clicked, this, [this] { OnAddFiles(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { OnRemoveLast(); });
    connect(m_emptyButton, &QPushButton::clicked, this, [this] { OnEmptyMosaic(); });
    connect(m_orderButton, &QPushButton::clicked, this, [this] { OnChangeFillOrder(); });
    connect(m_redrawButton, &QPushButton::clicked, this, [this] { OnUpdateMatrix(); });
    connect(m_irVisButton, &QPushButton::clicked, this, [this] { OnIrVisible(); });
    connect(m_zoomButton, &QPushButton::clicked, this, [this] { m_zoomArea->ZoomIn(); });
    connect(m_backZoomButton, &QPushButton::clicked, this, [this] { m_zoomArea->ZoomOut(); });
    // Save only accepts; done then stops the thumbnail worker.
    connect(m_saveButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_allButton, &QPushButton::clicked, this, &DlgGetMatrix::OnCheckAll);
    connect(m_noneButton, &QPushButton::clicked, this, &DlgGetMatrix::OnUncheckAll);
    connect(m_rowsEdit, &QLineEdit::textChanged, this, [this] { OnChangeRows(); });
    connect(m_colsEdit, &QLineEdit::textChanged, this, [this] { OnChangeCols(); });
    // OnInitDialog removes and adds tabs, which emits currentChanged; the flag keeps that from
    // switching pages halfway through setup.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        if (m_initialising)
            return;
        ShowPage(false);
        RefreshPage();
    });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OnListClick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnListDblClick(m_list->row(item)); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnListItemChanged(); });
    connect(m_grid, &CGridCtrl::gridClicked, this, &DlgGetMatrix::OnGridClick);
    // Only a click on header section 1, the check column, toggles the checks.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == 1)
            OnCheckHeaderClick();
    });
    // A resized area is drawn again at its new size.
    for (CImageAreaMatrix* area : {m_irArea, m_visArea})
        connect(area, &CImageAreaMatrix::resized, this, [this] {
            // Resizes that happen during setup are ignored.
            if (!m_initialising)
                ShowPreview();
        });
}

DlgGetMatrix::~DlgGetMatrix() {
    // The callbacks started by StartThumbThread capture this, so the worker is stopped before the
    // members are destroyed.
    StopThumbThread();
    // The area only points at the picture.
    m_zoomArea->SetImage(nullptr);
}

int DlgGetMatrix::DoModal() {
    // Initialisation always runs; the result comes from the runner when one is installed,
    // otherwise from exec.
    OnInitDialog();
    return Runner() ? Runner()(*this) : exec();
}

void DlgGetMatrix::OnInitDialog() {
    CResizeDlg::OnInitDialog();
    // While the flag is set, the textChanged and currentChanged handlers triggered below do no
    // layout or page work.
    m_initialising = true;

    AddControl(kTabs, m_tabs, 5, 5, 5, 5, 0, 0.4, 0.6, 0, 0);
    AddControl(0, m_tabFrame, 5, 5, 5, 5, 0, 0.4, 0.6, 0, 1);
    // The previews follow the pages they sit on, one above the other.
    AddControl(kIrArea, m_irArea, 5, 5, 5, 5, 0, 0.4, 0.6, 0, 0.5);
    AddControl(kVisArea, m_visArea, 5, 5, 5, 5, 0, 0.4, 0.6, 0.5, 0.5);
    AddControl(kCaption, m_caption, 5, 5, 5, 5, 0, 0.4, 0.6, 1, 0);
    AddControl(kGrid, m_grid, 5, 5, 5, 5, 0, 0.4, 0.6, 0, 1);
    AddControl(kAll, m_allButton, 5, 5, 5, 5, 0, 0.4, 0, 0, 0);
    AddControl(kNone, m_noneButton, 5, 5, 5, 5, 0, 0.4, 0, 0, 0);
    for (auto [id, button] : {std::pair{kAdd, m_addButton},
                              {kRemoveLast, m_removeButton},
                              {kEmpty, m_emptyButton},
                              {kOrder, m_orderButton},
                              {kRedraw, m_redrawButton}})
        AddControl(id, button, 0, 0, 0, 0, 0);
    // The mosaic preview grows up to where the pages begin.
    AddControl(kZoomArea, m_zoomArea, 5, 5, 5, 5, 1, 0, 0.4, 0, 1);
    for (auto [id, button] : {std::pair{kIrVisible, m_irVisButton},
                              {kZoom, m_zoomButton},
                              {kBackZoom, m_backZoomButton}})
        AddControl(id, button, 2, 2, 0, 0, 0);
    AddControl(kSaveCreate, m_saveButton, 5, 5, 5, 5, 0, 1, 0, 0, 0);
    AddControl(kList, m_list, 5, 5, 5, 5, 0, 0, 1, 1, 0);
    AddControl(kStatus, m_status, 5, 5, 5, 5, 0, 0, 0.4, 1, 0);
    m_allButton->setText(Text(155));
    m_noneButton->setText(Text(156));

    // Setting these texts fires OnChangeRows and OnChangeCols, which only store the same values
    // back; OnLayoutChanged returns early during setup.
    m_rowsEdit->setText(QString::number(m_matrix.GetLine()));
    m_colsEdit->setText(QString::number(m_matrix.GetCol()));

    // Clearing m_lastPage and calling ShowPage(true) forces the widgets to match tab 0, whatever
    // was shown before.
    m_current = -1;
    m_lastPage = -1;
    // The tabs are rebuilt from nothing, so running OnInitDialog a second time does not duplicate
    // them.
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->addTab(QStringLiteral("Immagini"));
    m_tabs->addTab(Text(124));
    m_tabs->setCurrentIndex(0);
    ShowPage(true);
    m_grid->SetDefaultBackground(kGridBackground);
    // Two rows is the smallest grid FillGrid ever makes: row 0 above the files plus one row.
    ResetGrid(2);
    ClearPreviews();
    ClearZoomArea();

    // The flag must be cleared first, because LoadInputFiles returns at once while it is set.
    m_initialising = false;
    LoadInputFiles();
    UpdateFillOrderButton();
    m_zoomButton->hide();
    m_backZoomButton->hide();
    DrawMosaicPreview();
    UpdateZoomArea();
    UpdateButtons();
}

// --- files -----------------------------------------------------------------

void DlgGetMatrix::LoadInputFiles() {
    // Also returns while StopThumbThread is emptying the list.
    if (m_initialising || m_stopping)
        return;
    // The wait cursor covers only the stop of a previous run, which waits for the worker to
    // finish.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StopThumbThread();
    QApplication::restoreOverrideCursor();
    // The list is emptied by StartThumbThread and refilled as thumbnails arrive. The grid is
    // filled at once, with every check off, matching the zeroed m_selected.
    if (CollectThermalFiles()) {
        StartThumbThread();
        m_list->setFocus();
        m_current = 0;
        ShowPreview();
        FillGrid();
    } else {
        // ShowNoFiles empties the vectors, so FillGrid leaves a blank two-row grid.
        ShowNoFiles();
        FillGrid();
    }
}

// With no input files, returns false and leaves the vectors as they were. Otherwise it rebuilds
// all three vectors with every file unselected and unplaced; duplicate paths stay as separate
// entries.
bool DlgGetMatrix::CollectThermalFiles() {
    if (m_inputFiles.empty())
        return false;
    m_files.clear();
    m_selected.clear();
    m_placed.clear();
    for (const std::string& path : m_inputFiles) {
        const CxFileName name(path);
        if (!name.IsThermalExt())
            continue;
        m_files.push_back(name.GetFullName());
        m_selected.push_back(0);
        m_placed.push_back(0);
    }
    return !m_files.empty();
}

// --- pages -----------------------------------------------------------------

int DlgGetMatrix::CurrentPage() const {
    // Any index other than 1 counts as page 0, including -1 when there are no tabs.
    return m_tabs->currentIndex() == 1 ? 1 : 0;
}

// Without force, nothing happens when the page has not changed since the last call.
void DlgGetMatrix::ShowPage(bool force) {
    if (force)
        m_lastPage = -1;
    const int page = CurrentPage();
    if (page == m_lastPage)
        return;
    m_lastPage = page;
    const bool grid = page == 1;
    m_irArea->setVisible(!grid);
    m_visArea->setVisible(!grid);
    m_grid->setVisible(grid);
    m_allButton->setVisible(grid);
    m_noneButton->setVisible(grid);
    for (QWidget* w : {static_cast<QWidget*>(m_irArea), static_cast<QWidget*>(m_visArea),
                       static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_allButton),
                       static_cast<QWidget*>(m_noneButton)})
        w->raise();
    // Entering the grid page copies its checks into m_selected, so the grid and the list agree.
    if (grid)
        ReadGridChecks();
    m_caption->update();
}

void DlgGetMatrix::RefreshPage() {
    // On the grid page the checks are read back and the caption, list and buttons follow. On the
    // image page the current file is drawn again.
    if (CurrentPage() == 1)
        UpdateSelectionText(ReadGridChecks());
    else
        ShowPreview();
}

// --- selection -------------------------------------------------------------

void DlgGetMatrix::OnListClick(int item) {
    if (item < 0)
        return;
    // The file is loaded only when a different item is clicked; clicking the current one again
    // only rereads the selection.
    if (item != m_current) {
        m_current = item;
        ShowPreview();
    }
    if (item < static_cast<int>(m_files.size())) {
        ReadListSelection();
        UpdateGrid();
    }
}

void DlgGetMatrix::OnListDblClick(int item) {
    // A double-click on a file other than the current one selects it first. OnAddFiles then places
    // every checked file that is not yet placed, not only this one.
    if (item >= 0 && item != m_current && item < static_cast<int>(m_files.size())) {
        m_current = item;
        ShowPreview();
        m_selected[static_cast<std::size_t>(item)] = 1;
        UpdateGrid();
    }
    OnAddFiles();
}

// The key is swallowed (true) only when the list is empty. Otherwise false is returned, so the
// list moves its own current item too. m_current stops at both ends: Left on item 0 changes
// nothing.
bool DlgGetMatrix::OnListKeyDown(int key) {
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    const int count = m_list->count();
    if (count == 0)
        return true;
    if (key == Qt::Key_Left && m_current > 0) {
        --m_current;
        ShowPreview();
    } else if (key == Qt::Key_Right && m_current < count - 1) {
        ++m_current;
        ShowPreview();
    }
    return false;
}

void DlgGetMatrix::OnListItemChanged() {
    // m_fillingList is set while the dialog itself changes the list's selection, so reading that
    // selection back is skipped.
    if (m_fillingList)
        return;
    ReadListSelection();
    UpdateGrid();
}

void DlgGetMatrix::ReadListSelection() {
    // Only indices present both in the list and in m_selected are copied. While thumbnails are
    // still arriving, later files keep their m_selected values.
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_selected.size()); ++i)
        m_selected[static_cast<std::size_t>(i)] = m_list->item(i)->isSelected() ? 1 : 0;
}

void DlgGetMatrix::ApplySelectionToList() {
    // The flag and the blocked signals keep these changes from reaching OnListItemChanged and
    // looping back into UpdateGrid. The viewport is repainted explicitly afterwards.
    m_fillingList = true;
    m_list->blockSignals(true);
    for (int i = 0; i < m_list->count() && i < static_cast<int>(m_selected.size()); ++i)
        m_list->item(i)->setSelected(m_selected[static_cast<std::size_t>(i)] != 0);
    m_list->blockSignals(false);
    m_list->viewport()->update();
    m_fillingList = false;
}

std::uint32_t DlgGetMatrix::GetRowColor(bool checked, bool placed) {
    // Placed wins over checked: a file already in the mosaic keeps the placed colour whether or
    // not it is checked.
    return placed ? kPlacedRow : checked ? kSelectedRow : kWhite;
}

void DlgGetMatrix::ResetGrid(int rows) {
    ResetFileCheckGrid(*m_grid, rows);
}

void DlgGetMatrix::FillGrid() {
    // At least two rows, even with no files. Column 0 holds the row number, column 1 the check box
    // and column 2 the file name. Every check starts off.
    ResetGrid(std::max(static_cast<int>(m_files.size()) + 1, 2));
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        m_grid->SetItemText(r, 0, QString::number(r));
        m_grid->SetCheck(r, 1, false);
        m_grid->SetItemText(r, 2, QString::fromStdString(CxFileName(m_files[i]).GetFileName()));
        ColourRow(r);
    }
}

void DlgGetMatrix::ColourRow(int row) {
    // Row 0 gives row - 1 = -1, which as size_t is huge and fails the bound check, so the header
    // row is never treated as placed.
    const std::size_t i = static_cast<std::size_t>(row - 1);
    const bool placed = i < m_placed.size() && m_placed[i];
    const std::uint32_t colour = GetRowColor(m_grid->GetCheck(row, 1), placed);
    for (int c = 0; c < 3; ++c)
        m_grid->SetItemBackground(row, c, colour);
}

void DlgGetMatrix::OnGridClick(int row, int col) {
    // Clicks outside the check column are ignored. A click on the check column outside the file
    // rows, such as the header row, still refreshes the caption, list and buttons.
    if (col != 1)
        return;
    if (row >= 1 && row <= static_cast<int>(m_files.size()))
        ColourRow(row);
    UpdateSelectionText(ReadGridChecks());
}

void DlgGetMatrix::OnCheckHeaderClick() {
    // Checks every row unless all are checked already, in which case it clears them. For example,
    // 3 files with 2 checked become all 3 checked. With no files, anyUnchecked stays false and
    // everything is cleared.
    bool anyUnchecked = false;
    for (int r = 1; r <= static_cast<int>(m_files.size()); ++r)
        anyUnchecked = anyUnchecked || !m_grid->GetCheck(r, 1);
    SetAllChecks(anyUnchecked);
}

void DlgGetMatrix::UpdateGrid() {
    // Copies m_selected into the grid, the opposite direction of ReadGridChecks, and passes the
    // count on so the caption matches.
    int count = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        m_grid->SetCheck(r, 1, m_selected[i] != 0);
        ColourRow(r);
        count += m_selected[i] ? 1 : 0;
    }
    m_grid->viewport()->update();
    UpdateSelectionText(count);
}

void DlgGetMatrix::OnCheckAll() {
    SetAllChecks(true);
    UpdateButtons();
}

void DlgGetMatrix::OnUncheckAll() {
    SetAllChecks(false);
    UpdateButtons();
}

void DlgGetMatrix::SetAllChecks(bool check) {
    // The grid changes first; ReadGridChecks then copies the checks into m_selected, and
    // UpdateSelectionText passes them to the list.
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        m_grid->SetCheck(r, 1, check);
        ColourRow(r);
    }
    m_grid->viewport()->update();
    UpdateSelectionText(ReadGridChecks());
}

int DlgGetMatrix::ReadGridChecks() {
    // The grid is the source here: m_selected is overwritten and the number checked is returned.
    int count = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        m_selected[i] = m_grid->GetCheck(static_cast<int>(i) + 1, 1) ? 1 : 0;
        count += m_selected[i];
    }
    return count;
}

int DlgGetMatrix::CountCheckedUnplaced() {
    // Files already placed are not counted, so Add turns off once every checked file is in the
    // mosaic.
    ReadGridChecks();
    int count = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i)
        count += m_selected[i] && !m_placed[i] ? 1 : 0;
    return count;
}

void DlgGetMatrix::UpdateSelectionText(int count) {
    // The caption is changed only on the grid page; on the image page it belongs to DrawPicture.
    // Zero and one have their own texts, and larger counts are put into resource 136.
    if (CurrentPage() == 1) {
        if (count == 0)
            m_caption->setText(Text(134));
        else if (count == 1)
            m_caption->setText(Text(135));
        else
            m_caption->setText(QString::fromStdString(
                FormatUiText(theApp.LoadResString(136), {std::to_string(count)})));
    }
    ApplySelectionToList();
    UpdateButtons();
}

// --- layout ----------------------------------------------------------------

void DlgGetMatrix::UpdateButtons() {
    // Once any cell is filled, the size and fill order are locked and can be changed again only
    // after Remove or Empty brings the count back to zero.
    const bool cells = m_matrix.GetCount() > 0;
    m_rowsEdit->setEnabled(!cells);
    m_colsEdit->setEnabled(!cells);
    m_redrawButton->setEnabled(!cells);
    m_orderButton->setEnabled(!cells);
    m_removeButton->setEnabled(cells);
    m_emptyButton->setEnabled(cells);
    // Nothing to add to a full or invalid layout.
    m_addButton->setEnabled(CountCheckedUnplaced() > 0 && m_matrix.IsValid() && !m_matrix.IsFull());
}

int DlgGetMatrix::FillOrderIcon(int order) {
    static constexpr int icons[8] = {3288, 3289, 3290, 3292, 3301, 3298, 3300, 3299};
    // Eight fill orders, 0 to 7; any other value shows the icon of order 0.
    return order >= 0 && order < 8 ? icons[order] : icons[0];
}

void DlgGetMatrix::UpdateFillOrderButton() {
    const int icon = FillOrderIcon(m_matrix.GetType());
    m_orderButton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    // The property records which icon is shown, so it can be read back.
    m_orderButton->setProperty("icon_id", icon);
}

bool DlgGetMatrix::ReadCount(QLineEdit* edit, int previous, int& value) {
    // Text is read like atoi: "12abc" gives 12, empty text gives 0 and "-2" gives -2. Only values
    // above kMaxCount are refused.
    const long long typed = LeadingNumber(edit->text().toStdString());
    if (typed > kMaxCount) {
        // The old value is restored with signals blocked, so the restore does not re-enter the
        // change handlers. m_matrix stays unchanged.
        const QSignalBlocker block(edit);
        edit->setText(QString::number(previous));
        return false;
    }
    value = static_cast<int>(typed);
    return true;
}

void DlgGetMatrix::OnChangeRows() {
    // Every keystroke is applied: typing "1" and then "2" sets 1 rows and then 12.
    int rows = 0;
    if (!ReadCount(m_rowsEdit, m_matrix.GetLine(), rows))
        return;
    m_matrix.SetLine(rows);
    OnLayoutChanged();
}

void DlgGetMatrix::OnChangeCols() {
    int cols = 0;
    if (!ReadCount(m_colsEdit, m_matrix.GetCol(), cols))
        return;
    m_matrix.SetCol(cols);
    OnLayoutChanged();
}

void DlgGetMatrix::OnLayoutChanged() {
    if (m_initialising)
        return;
    // The placed flags are rebuilt from the matrix's cells before the buttons and grid colours are
    // worked out from them.
    RecomputePlaced();
    DrawMosaicPreview();
    UpdateZoomArea();
    UpdateButtons();
    UpdateGrid();
}

int DlgGetMatrix::PlaceCheckedFiles() {
    // Files go in listing order, not in the order they were checked. For example, a 2x2 layout
    // holding 1 file with 5 more checked takes 3 of them; the other 2 stay checked but unplaced,
    // and Add turns off because the layout is full.
    ReadGridChecks();
    int placed = 0;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        // Past the last cell a file would land on a taken one and be left
        // out of the mosaic; an invalid layout has no cells at all.
        if (!m_matrix.IsValid() || m_matrix.IsFull())
            break;
        if (!m_selected[i] || m_placed[i])
            continue;
        m_placed[i] = 1;
        m_matrix.AddFile(m_files[i]);
        ++placed;
    }
    return placed;
}

void DlgGetMatrix::RecomputePlaced() {
    // std::find matches only the first equal path, so of duplicate entries only the first is
    // marked. Cells whose file is not listed are ignored.
    std::fill(m_placed.begin(), m_placed.end(), 0);
    int col = 0, line = 0;
    std::string file;
    for (int c = 0; m_matrix.GetCell(c, col, line, file); ++c) {
        const auto it = std::find(m_files.begin(), m_files.end(), file);
        if (it != m_files.end())
            m_placed[static_cast<std::size_t>(it - m_files.begin())] = 1;
    }
}

void DlgGetMatrix::OnAddFiles() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int placed = PlaceCheckedFiles();
    // The mosaic is rebuilt only when at least one file was placed.
    if (placed > 0) {
        DrawMosaicPreview();
        UpdateZoomArea();
    }
    QApplication::restoreOverrideCursor();
    UpdateButtons();
    UpdateGrid();
}

void DlgGetMatrix::OnRemoveLast() {
    // Unchecks everything and then drops the last cell. RecomputePlaced runs after the removal, so
    // the removed file's row loses its placed colour.
    SetAllChecks(false);
    m_matrix.RemoveLast();
    DrawMosaicPreview();
    RecomputePlaced();
    UpdateZoomArea();
    UpdateButtons();
    UpdateGrid();
}

void DlgGetMatrix::OnEmptyMosaic() {
    // Like removing the last cell, but every cell is dropped and every placed flag clears.
    SetAllChecks(false);
    m_matrix.Clear();
    DrawMosaicPreview();
    RecomputePlaced();
    UpdateZoomArea();
    UpdateButtons();
    UpdateGrid();
}

void DlgGetMatrix::OnUpdateMatrix() {
    DrawMosaicPreview();
    UpdateZoomArea();
}

void DlgGetMatrix::OnChangeFillOrder() {
    // Cycles through orders 0 to 7, wrapping after 7. This is possible only while the layout is
    // empty, and it goes through OnLayoutChanged like a change of size.
    const int order = m_matrix.GetType() + 1;
    m_matrix.SetType(order > 7 ? 0 : order);
    UpdateFillOrderButton();
    OnLayoutChanged();
}

void DlgGetMatrix::OnIrVisible() {
    // Switches thermal cells between the rendered thermal picture and the visible one; only the
    // mosaic is rebuilt.
    m_matrix.SetShowIR(!m_matrix.IsShowIR());
    DrawMosaicPreview();
    UpdateZoomArea();
}

// --- window ----------------------------------------------------------------

void DlgGetMatrix::closeEvent(QCloseEvent* event) {
    StopThumbThread();
    CResizeDlg::closeEvent(event);
}

void DlgGetMatrix::done(int result) {
    // The window goes: the thumbnails stop first.
    StopThumbThread();
    CResizeDlg::done(result);
}

bool DlgGetMatrix::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the list are examined, and one is swallowed only when OnListKeyDown
    // returns true.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (OnListKeyDown(key->key()))
            return true;
    }
    return CResizeDlg::eventFilter(watched, event);
}

// --- thumbnails ------------------------------------------------------------

void DlgGetMatrix::SetStatus(const QString& text) {
    m_status->setText(text);
}

void DlgGetMatrix::StartThumbThread() {
    // A running worker is left alone. Otherwise the generation is bumped, so callbacks of earlier
    // runs are ignored, and the list is emptied before the total is recorded.
    if (m_thumbs.IsRunning())
        return;
    const unsigned generation = ++m_thumbGeneration;
    m_list->clear();
    m_thumbTotal = static_cast<int>(m_files.size());
    if (m_files.empty())
        return;
    SetStatus(Text(137));
    // Full paths: the files may come from several folders.
    StartQueued(
        m_thumbs, this, std::string(), m_files, ConfiguredThumbSettings(),
        [this, generation](int index, const QImage& thumb) {
            OnThumbReady(generation, index, thumb);
        },
        [this, generation](bool completed) { OnThumbsDone(generation, completed); });
}

void DlgGetMatrix::StopThumbThread() {
    // With nothing running and no stop pending, Stop only joins. The list and the generation stay
    // as they are, so the thumbnails of a finished run remain.
    if (!m_thumbs.IsRunning() && !m_thumbs.StopRequested()) {
        m_thumbs.Stop(); // joins a run that ended by itself
        return;
    }
    // m_stopping makes LoadInputFiles return at once while the list is being emptied.
    m_stopping = true;
    SetStatus(Text(138));
    m_thumbs.Stop();
    // Thumbnails already on their way belong to the stopped run.
    ++m_thumbGeneration;
    // The run's thumbnails go with it, as the list is made again on the next start.
    m_list->setUpdatesEnabled(false);
    const int count = m_list->count();
    // Items are removed from the last to the first, and the status shows progress on items 1, 11,
    // 21 and so on. With 25 items, it is updated at n = 1, 11 and 21, each against 25.
    for (int i = count - 1, n = 1; i >= 0; --i, ++n) {
        if ((n - 1) % 10 == 0)
            SetStatus(QString::fromStdString(Format(theApp.LoadResString(139).c_str(), n, count)));
        delete m_list->takeItem(i);
    }
    m_list->setUpdatesEnabled(true);
    m_stopping = false;
}

void DlgGetMatrix::OnThumbReady(unsigned generation, int index, const QImage& thumb) {
    // Only thumbnails of the current run that arrive in order are kept: the index must equal the
    // current item count, so list item i is always file i. Any other thumbnail is dropped.
    if (generation != m_thumbGeneration || index != m_list->count() || index >= m_thumbTotal)
        return;
    // ThumbRedrawOn decides, for this index, whether the list repaints; OnThumbsDone turns updates
    // back on.
    m_list->setUpdatesEnabled(ThumbRedrawOn(index, m_thumbTotal));
    // The number of the thumbnail against all of them.
    SetStatus(
        QString::fromStdString(Format(theApp.LoadResString(140).c_str(), index + 1, m_thumbTotal)));
    auto* item = new QListWidgetItem(
        QIcon(QPixmap::fromImage(thumb)),
        QString::fromStdString(CxFileName(m_files[static_cast<std::size_t>(index)]).GetFileName()));
    item->setSizeHint(QSize(kThumbPitch - kThumbLeft, 100));
    m_fillingList = true;
    m_list->blockSignals(true);
    m_list->addItem(item);
    // The new item takes its selection from m_selected, so checks made before the thumbnail
    // arrived show in the list.
    item->setSelected(m_selected[static_cast<std::size_t>(index)] != 0);
    // NoUpdate makes the item current without touching the selection.
    if (index == m_current)
        m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
    m_list->blockSignals(false);
    m_fillingList = false;
}

void DlgGetMatrix::OnThumbsDone(unsigned generation, bool completed) {
    // For the current run, repainting is always turned back on, but the count is shown only when
    // the run completed.
    if (generation != m_thumbGeneration)
        return;
    m_list->setUpdatesEnabled(true);
    if (!completed)
        return;
    const int items = m_list->count();
    // Zero and one item both get the singular text.
    SetStatus(items >= 2 ? QStringLiteral("Immagini disponibili: %1").arg(items)
                         : QStringLiteral("Una immagine disponibile"));
}

void DlgGetMatrix::ShowNoFiles() {
    // Empties the list and all three vectors and leaves no current file, so ShowPreview clears
    // instead of drawing.
    m_list->clear();
    m_files.clear();
    m_selected.clear();
    m_placed.clear();
    m_current = -1;
    ClearPreviews();
    SetStatus(Text(125));
}

// --- previews --------------------------------------------------------------

void DlgGetMatrix::ClearPreviews() {
    // Both canvases are resized to their areas if needed; the thermal one turns white and the
    // visible one grey.
    m_irArea->Canvas().fill(Qt::white);
    m_visArea->Canvas().fill(QColor(0xDC, 0xDC, 0xDC));
    m_irArea->update();
    m_visArea->update();
    m_caption->clear();
}

void DlgGetMatrix::DrawPicture(CImageAreaMatrix* area, const CxImage& picture, bool thermalArea,
                               const std::string& name, const std::string& date,
                               const std::string& time) {
    QImage& canvas = area->Canvas();
    QPainter painter(&canvas);
    const QRect all(QPoint(0, 0), canvas.size());
    QRect fitted;
    // When FitPictureRect fails, a placeholder is drawn instead: the thermal area gets fill
    // 0x0000F0 and a diagonal cross, and the visible area gets grey with a frame. The caption is
    // set only on success, so a failed visible picture keeps the thermal picture's caption.
    if (!FitPictureRect(static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                        canvas.width(), canvas.height(), fitted)) {
        // No picture to show: a placeholder.
        const QColor frame(0x82, 0x82, 0x82);
        painter.fillRect(all, thermalArea ? FromColorRef(0x0000F0) : QColor(0xDC, 0xDC, 0xDC));
        painter.setPen(frame);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
        if (thermalArea) {
            painter.setPen(QPen(frame, 2));
            painter.drawLine(all.topLeft(), all.bottomRight());
            painter.drawLine(all.topRight(), all.bottomLeft());
        }
        area->update();
        return;
    }
    painter.fillRect(all, Qt::white);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(fitted, ImageToQImage(picture));
    area->update();
    char caption[600];
    // The caption is cut off at 600 bytes; snprintf never writes past the buffer.
    std::snprintf(caption, sizeof caption, "%s: %s %s (%dx%d) ", name.c_str(), date.c_str(),
                  time.c_str(), static_cast<int>(picture.GetWidth()),
                  static_cast<int>(picture.GetHeight()));
    m_caption->setText(QString::fromStdString(caption));
}

void DlgGetMatrix::ShowPreview() {
    // The current file is loaded on this thread on every call. An index out of range, or type 0
    // from the extension, only clears the previews.
    if (m_files.empty() || m_current < 0 || m_current >= static_cast<int>(m_files.size())) {
        ClearPreviews();
        return;
    }
    const std::string& path = m_files[static_cast<std::size_t>(m_current)];
    const CxFileName fileName(path);
    const int type = fileName.GetTypeFromExt();
    if (type == 0) {
        ClearPreviews();
        return;
    }
    CxImage loaded;
    loaded.Load(path, type);
    // Brings the page layout up to date; it does nothing when the page has not changed.
    ShowPage(false);
    const std::string date = loaded.GetDateLog(), time = loaded.GetTimeLog();
    const std::string name = fileName.GetFileName();

    CxImage display;
    CxImage visible;
    // For a thermal file, a copy is rendered with the configured thumbnail settings and the
    // visible picture is fetched. If that fails, both areas and the caption are cleared, but both
    // draws below still run. For any other file, visible stays default-constructed.
    if (loaded.IsThermalImage()) {
        display.Copy(loaded);
        RenderThermal(display, ConfiguredThumbSettings());
        loaded.LoadZYK(path, false, false);
        if (!loaded.GetVisible(path, visible))
            ClearPreviews();
    } else {
        display.Copy(loaded);
    }
    DrawPicture(m_irArea, display, true, name, date, time);
    DrawPicture(m_visArea, visible, false, name, date, time);
}

void DlgGetMatrix::DrawMosaicPreview() {
    // Counts the builds. An invalid layout still gets a 3x3 grid here, but UpdateZoomArea will not
    // show it.
    ++m_previewBuilds;
    const int cols = m_matrix.IsValid() ? m_matrix.GetCol() : 3;
    const int rows = m_matrix.IsValid() ? m_matrix.GetLine() : 3;
    const long w = static_cast<long>(cols) * kCell, h = static_cast<long>(rows) * kCell;
    // The area must not point at the picture being replaced.
    m_zoomArea->SetImage(nullptr);
    // A fresh picture of cols x rows cells is made each time. If Create fails, m_preview stays
    // non-null but invalid, which UpdateZoomArea checks before showing it.
    m_preview = std::make_unique<CxImage>(kFormatBmp);
    if (!m_preview->Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 24,
                           kFormatBmp))
        return;
    m_preview->Clear(kPreviewGrey);
    // Each inner boundary is two pixels wide: for boundary i, the lines are at i * kCell - 1 and i
    // * kCell - 2, and the max keeps the second at or above 0.
    for (int i = 1; i < cols; ++i) {
        for (const long x : {i * kCell - 1L, std::max(i * kCell - 2L, 0L)})
            m_preview->DrawLine(x, x, 0, h - 1, 0);
    }
    for (int j = 1; j < rows; ++j) {
        for (const long y : {j * kCell - 1L, std::max(j * kCell - 2L, 0L)})
            m_preview->DrawLine(0, w - 1, y, y, 0);
    }
    // A frame is drawn around the outer edge of the whole picture.
    m_preview->DrawFrame(
        0, RECT{0, 0, static_cast<std::int32_t>(w - 1), static_cast<std::int32_t>(h - 1)});

    const ThumbSettings settings = ConfiguredThumbSettings();
    int col = 0, line = 0;
    std::string file;
    // Each filled cell's file is loaded from disk. A thermal one is rendered, or replaced by its
    // visible picture according to IsShowIR; if no visible picture can be had, the loaded one is
    // used unrendered. It is then fitted to kCell and laid over at column and line times kCell.
    for (int c = 0; m_matrix.GetCell(c, col, line, file); ++c) {
        CxImage picture;
        if (!picture.Load(file) || !picture.IsValid())
            continue; // the cell stays grey
        if (picture.IsThermalImage()) {
            if (m_matrix.IsShowIR()) {
                RenderThermal(picture, settings);
            } else {
                CxImage visible;
                if (picture.GetVisible(file, visible))
                    picture.Copy(visible);
            }
        }
        picture.ThumbDia(kCell, 0);
        m_preview->MixOver(picture, static_cast<long>(col) * kCell,
                           static_cast<long>(line) * kCell);
    }
}

void DlgGetMatrix::UpdateZoomArea() {
    // The area is given a pointer to m_preview only while the layout is valid and the picture was
    // created; otherwise it is emptied.
    if (m_matrix.IsValid() && m_preview && m_preview->IsValid()) {
        m_zoomArea->SetImage(m_preview.get());
        m_zoomArea->viewport()->update();
    } else {
        ClearZoomArea();
    }
}

void DlgGetMatrix::ClearZoomArea() {
    // Clears the picture from the area and repaints its viewport.
    m_zoomArea->SetImage(nullptr);
    m_zoomArea->viewport()->update();
}
