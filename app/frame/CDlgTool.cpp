/*
 * A non-modal tool window with tabbed pages that work on the active document's image: an ROI grid,
 * profiles, histogram, information text, field of view, perspective and mosaic. All pages share
 * one area. ShowPage hides every page widget, runs the entry actions the tool tables list for the
 * new page and shows only that page's widgets and button faces. paintEvent always calls
 * RefreshPage, so update() is how new data reaches the page. m_flags mirrors five frame fields and
 * PushFlags writes them back. m_filling and m_syncing keep grid signals caused by the dialog's own
 * writes from reaching the image.
 */
#include "app/frame/CDlgTool.h"

#include "app/controls/CColorButton.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/frame/CMainFrame.h"
#include "document/CQuvaDoc.h"
#include "document/ImageInfoText.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "view/AnalysisPages.h"
#include "view/CGraphCtrl.h"
#include "view/DlgFOV.h"
#include "view/RoiRowFormat.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>

namespace {
using roigrid::Column;

// Template positions are dialog units; this window's font gives about
// 1.5 x 1.75 pixels for one.
QRect Dlu(int x, int y, int w, int h) {
    // Example: Dlu(0, 0, 395, 130) gives a 592 x 227 pixel size; integer division rounds each
    // value down.
    return QRect(x * 3 / 2, y * 7 / 4, w * 3 / 2, h * 7 / 4);
}

constexpr int kPerspectiveLines = 572, kColour = 63470, kColourTip = 63471;

QString Text(int id) {
    return QString::fromStdString(theApp.LoadResString(unsigned(id)));
}

QColor FromColorRef(std::uint32_t c) {
    // The colour value keeps red in the lowest byte, green in the next and blue in the third, so
    // 0x0000FF gives pure red; the top byte is ignored.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::uint32_t ToColorRef(const QColor& c) {
    // Inverse of FromColorRef with alpha dropped: pure red gives 0x0000FF.
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
           (std::uint32_t(c.blue()) << 16);
}

// Header clicks sort rows by the numbers their cells show.
class NumberItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override {
        // Both texts go through roigrid::SortValue, so the order follows the values it returns
        // rather than string order.
        return roigrid::SortValue(text().toStdString()) <
               roigrid::SortValue(other.text().toStdString());
    }
};

// Notes are edited within the size of the field that keeps them.
class NoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setMaxLength(int(ROI_TEXT::kTextSize) - 1);
        return w;
    }
};
// Adds a row to the selection, keeping the rows already selected.
void SelectRow(QTableWidget* grid, int row) {
    const QModelIndex index = grid->model()->index(row, 0);
    // Select combined with Rows covers the whole row and leaves earlier selections in place.
    grid->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
} // namespace

CDlgTool::CDlgTool(CMainFrame* frame, QWidget* parent)
    : CResizeDlg(kTemplateId, parent), m_frame(frame) {
    setModal(false);
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    // The frame's tool flags are copied in; without a frame they keep their defaults and PushFlags
    // does nothing.
    if (frame)
        m_flags = {frame->m_bRoiToolOn, frame->m_nProfileMode, frame->m_nProfileIndex,
                   frame->m_bMosaicEdit, frame->m_bFourCorner};
    m_roiText.fcolor = 0x000000;
    m_roiText.bcolor = 0xFFFFFF;
    // The mosaic page gets this dialog as its host, and it must exist before BuildControls, whose
    // opening call to OnTabClick reaches m_mosaic through ShowPage and ApplyButtonFaces.
    m_mosaic = std::make_unique<MosaicPage>(static_cast<MosaicPageHost&>(*this));
    BuildControls();
    BuildMosaicControls();
}

CDlgTool::~CDlgTool() = default;

QWidget* CDlgTool::StandInPage() const {
    return m_standIn;
}

const tool::FrameFlags& CDlgTool::Flags() const {
    return m_flags;
}

std::optional<QColor> CDlgTool::PickColour(const QColor& old) {
    // A hook, when set, replaces the colour dialog; a cancelled dialog gives an invalid colour,
    // returned as nullopt.
    if (pickColour)
        return pickColour(old);
    const QColor c = QColorDialog::getColor(old, this);
    return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}

void CDlgTool::PushFlags() {
    if (!m_frame)
        return;
    // All five flags go back together, whichever of them changed.
    m_frame->m_bRoiToolOn = m_flags.roiToolOn;
    m_frame->m_nProfileMode = m_flags.profileMode;
    m_frame->m_nProfileIndex = m_flags.profileIndex;
    m_frame->m_bMosaicEdit = m_flags.mosaicEditOn;
    m_frame->m_bFourCorner = m_flags.perspectiveOn;
}

void CDlgTool::BuildControls() {
    resize(Dlu(0, 0, 395, 130).size());
    setWindowTitle(Text(360));

    m_tabs = new QTabBar(this);
    m_tabs->setGeometry(Dlu(2, 115, 340, 14));
    // The tab index is what tool::PageFromTab turns into a page, so adding or moving a tab here
    // changes which page each index opens.
    for (int id : {361, 362, 363, 365, 366, 367, 375})
        m_tabs->addTab(Text(id).trimmed());

    m_grid = new QTableWidget(this);
    m_grid->setGeometry(Dlu(2, 2, 340, 110));
    m_profileGraph = new CGraphCtrl(this);
    m_profileGraph->setGeometry(Dlu(2, 2, 340, 110));
    m_histogramGraph = new CGraphCtrl(this);
    m_histogramGraph->setGeometry(Dlu(2, 2, 340, 110));
    m_standIn = new QLabel(this);
    m_standIn->setGeometry(Dlu(2, 2, 340, 110));
    m_standIn->setAlignment(Qt::AlignCenter);
    m_standIn->setFrameShape(QFrame::StyledPanel);
    m_infoEdit = new QPlainTextEdit(this);
    m_infoEdit->setGeometry(Dlu(2, 2, 340, 110));
    m_infoEdit->setReadOnly(true);
    m_radText = new QPlainTextEdit(this);
    m_radText->setGeometry(Dlu(2, 0, 340, 110));
    m_radText->setReadOnly(true);
    m_distanceLabel = new QLabel(Text(516), this);
    m_distanceLabel->setGeometry(Dlu(345, 33, 48, 9));
    m_distanceEdit = new QLineEdit(this);
    m_distanceEdit->setGeometry(Dlu(354, 43, 28, 12));
    m_ratioSlider = new QSlider(Qt::Horizontal, this);
    m_ratioSlider->setGeometry(Dlu(344, 58, 51, 15));
    // Slider positions are the ratio times 100, so 50 to 150 covers 0.5 to 1.5, the range
    // ReadRatioSlider accepts.
    m_ratioSlider->setRange(50, 150);
    m_linesCheck = new QCheckBox(Text(kPerspectiveLines), this);
    m_linesCheck->setGeometry(Dlu(344, 44, 49, 10));
    m_colourButton = new CColorButton(1290, this);
    m_colourButton->setGeometry(Dlu(344, 30, 48, 12));
    m_colourButton->SetLabel(Text(kColour));
    m_colourButton->setToolTip(Text(kColourTip));

    const QRect buttonRects[tool::kButtonCount] = {Dlu(344, 2, 24, 24),  Dlu(370, 2, 24, 24),
                                                   Dlu(344, 27, 24, 24), Dlu(370, 27, 24, 24),
                                                   Dlu(344, 53, 24, 24), Dlu(369, 53, 24, 24)};
    for (int b = 0; b < tool::kButtonCount; ++b) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setGeometry(buttonRects[b]);
        button->setObjectName(QStringLiteral("button%1").arg(kButtonIds[std::size_t(b)]));
        // Buttons are numbered from 1 in OnButton and the tool tables, so array index b maps to
        // button b + 1.
        connect(button, &QToolButton::clicked, this, [this, b] { OnButton(b + 1); });
        m_buttons[std::size_t(b)] = button;
    }
    m_logCheck = new QCheckBox(QStringLiteral("log"), this);
    m_logCheck->setGeometry(Dlu(348, 99, 40, 10));
    m_logCheck->setChecked(true);
    // The log box only matters with a document open; update() repaints, and the paint reloads the
    // histogram through RefreshPage.
    connect(m_logCheck, &QCheckBox::clicked, this, [this] {
        if (theApp.GetActiveDoc())
            InvalidateHistogram();
    });
    m_pageText = new QLabel(this);
    m_pageText->setGeometry(Dlu(344, 78, 48, 33));
    m_pageText->setWordWrap(true);
    connect(m_distanceEdit, &QLineEdit::textChanged, this, [this] { OnDistanceChange(); });
    connect(m_ratioSlider, &QSlider::valueChanged, this, [this] {
        // Only the perspective page reads the slider; the stored ratio and its text follow every
        // value, while the costly preview waits for the handlers below.
        if (m_nPage != tool::kPageRad)
            return;
        ReadRatioSlider();
        ShowRatioText();
    });
    // The preview follows the end of a drag, or each step of the keys.
    connect(m_ratioSlider, &QSlider::sliderReleased, this, [this] {
        if (m_nPage == tool::kPageRad)
            RecalcPerspective();
    });
    // actionTriggered comes before the new value is set, so the recalculation is queued to run
    // after valueChanged has stored it in m_dRatio; SliderMove steps are left to sliderReleased.
    connect(m_ratioSlider, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && m_nPage == tool::kPageRad)
            QMetaObject::invokeMethod(
                this, [this] { RecalcPerspective(); }, Qt::QueuedConnection);
    });
    // The check box writes the application setting directly and redraws the active frame, whatever
    // page is shown.
    connect(m_linesCheck, &QCheckBox::clicked, this, [](bool on) {
        theApp.m_bVanishLines = on;
        theApp.RedrawActiveFrame();
    });
    connect(m_colourButton, &CColorButton::colourPicked, this, [](std::uint32_t colour, int) {
        theApp.m_crToolColor = colour;
        theApp.RedrawActiveFrame();
    });

    OnInitDialog();
    // Each control is registered with its id and four values for CResizeDlg; the controls sharing
    // the page area all get the same values, as do the side controls, so each group moves alike on
    // resize.
    AddControl(1120, m_grid, 1, 1, 1, 1);
    AddControl(1366, m_profileGraph, 1, 1, 1, 1);
    AddControl(1359, m_histogramGraph, 1, 1, 1, 1);
    // The pages still to come stand where the information text goes.
    AddControl(1163, m_standIn, 1, 1, 1, 1);
    AddControl(1162, m_infoEdit, 1, 1, 1, 1);
    AddControl(1482, m_radText, 1, 1, 1, 1);
    AddControl(1370, m_distanceLabel, 2, 2, 0, 0);
    AddControl(1367, m_distanceEdit, 2, 2, 0, 0);
    AddControl(1324, m_ratioSlider, 2, 2, 0, 0);
    AddControl(1051, m_linesCheck, 2, 2, 0, 0);
    AddControl(1290, m_colourButton, 2, 2, 0, 0);
    AddControl(1346, m_tabs, 1, 1, 2, 2);
    for (int b = 0; b < tool::kButtonCount; ++b)
        AddControl(kButtonIds[std::size_t(b)], m_buttons[std::size_t(b)], 2, 2, 0, 0);
    AddControl(1466, m_logCheck, 2, 2, 0, 0);
    AddControl(1320, m_pageText, 2, 2, 0, 0);

    // The histogram starts with 256 slots holding zero, so the graph has data before any image is
    // loaded.
    m_histogramGraph->SetCount(256);
    for (int i = 0; i < 256; ++i)
        m_histogramGraph->SetValue(i, 0);
    m_profileGraph->SetCount(256);
    m_profileGraph->SetMode(GraphModel::kCurve);

    InitRoiGrid();
    InitDistance();
    connect(m_tabs, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0)
            OnTabClick(tab);
    });
    // Page 0 is opened at once, which runs its entry actions and sets the buttons; EnableRoiTools
    // then turns the ROI tool flags on.
    OnTabClick(0);
    EnableRoiTools();
    HideSizeGrip();
}

void CDlgTool::InitRoiGrid() {
    m_grid->setColumnCount(roigrid::kColumnCount);
    QStringList headers;
    for (int c = 0; c < roigrid::kColumnCount; ++c) {
        const roigrid::ColumnSpec& spec = roigrid::ColumnAt(c);
        // A column title comes from the resource strings when it has a text id, otherwise from its
        // literal.
        headers << (spec.textId ? Text(spec.textId) : QString::fromLatin1(spec.literal));
    }
    m_grid->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < roigrid::kColumnCount; ++c)
        m_grid->setColumnWidth(c, roigrid::ColumnAt(c).width * 3 / 2);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setMinimumSectionSize(8);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setDragEnabled(false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setItemDelegateForColumn(roigrid::kColNote, new NoteDelegate(m_grid));
    // Built-in sorting stays off so items put in during a refill do not move rows in the middle of
    // the fill; header clicks sort once, by hand.
    m_grid->setSortingEnabled(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The clicked column is remembered so later refills sort the same way through SortRows.
        m_sortColumn = column;
        m_grid->sortItems(column, m_grid->horizontalHeader()->sortIndicatorOrder());
    });
    connect(m_grid, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { OnGridItemChanged(item); });
    connect(m_grid, &QTableWidget::itemSelectionChanged, this,
            [this] { OnGridSelectionChanged(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { OnGridDblClick(row, column); });
    // A refill put off while a cell was edited comes with the next paint.
    for (const QAbstractItemDelegate* delegate :
         {m_grid->itemDelegate(), m_grid->itemDelegateForColumn(roigrid::kColNote)})
        connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { update(); });
    SetRoiRowCount(1);
}

void CDlgTool::SetRoiRowCount(int rows) {
    // Rows as the grid counts them, the header included: at least one data row.
    const int dataRows = std::max(rows, 2) - 1;
    // The previous m_filling is restored rather than cleared, because callers such as FillRoiList
    // already hold it set.
    const bool was = m_filling;
    m_filling = true;
    m_grid->setUpdatesEnabled(false);
    m_grid->setRowCount(dataRows);
    m_grid->setUpdatesEnabled(true);
    m_filling = was;
    UpdateButtons();
}

// Rows are mapped to ROIs through the number cell's text, so sorting does not break the mapping; a
// row with no item gives -1.
long CDlgTool::RoiOfRow(int row) const {
    const QTableWidgetItem* item = m_grid->item(row, roigrid::kColNumber);
    return item ? roigrid::RoiIndexFromNumberText(item->text().toStdString()) : -1;
}

CxImage* CDlgTool::ActiveThermal() const {
    return theApp.GetActiveDoc() ? theApp.GetActiveThermalImage() : nullptr;
}

roipage::NewRoiStyle CDlgTool::Style() const {
    roipage::NewRoiStyle s;
    s.colour = theApp.ROIcolor;
    s.attributes = m_roiText;
    return s;
}

roigrid::RowTexts CDlgTool::RoiRowTexts(const CxImage& image, long i, roigrid::DisplayUnits units) {
    return roigrid::FormatRoiRow(*image.GetROI(i), int(i + 1), units, image.IsGeorefOn(),
                                 image.GetEmissivity());
}

void CDlgTool::ClearRoiList() {
    m_shownDoc = nullptr;
    m_shownImage = nullptr;
    // A grid already down to one empty row is left alone, but the shown document and image are
    // still forgotten, so the next fill rebuilds.
    if (m_grid->rowCount() == 1 && !m_grid->item(0, 0))
        return;
    m_filling = true;
    m_grid->clearContents();
    m_filling = false;
    SetRoiRowCount(1);
}

// A row counts as edited when an index widget sits on its emissivity or note cell; the first such
// row is returned, or -1 when there is none.
int CDlgTool::EditedRow() const {
    const QAbstractItemModel* model = m_grid->model();
    for (int row = 0; row < m_grid->rowCount(); ++row)
        for (int c : {roigrid::kColEmiss, roigrid::kColNote})
            if (m_grid->indexWidget(model->index(row, c)))
                return row;
    return -1;
}

bool CDlgTool::ShowRoiRow(int row, const roigrid::RowTexts& texts) {
    bool changed = false;
    const bool was = m_filling;
    m_filling = true;
    // Only text, colours and check state that differ are written, so an unchanged row sets nothing
    // and the return tells whether a re-sort is needed.
    for (int c = 0; c < roigrid::kColumnCount; ++c) {
        QTableWidgetItem* item = m_grid->item(row, c);
        if (!item)
            continue;
        const roigrid::RowCell& cell = texts.cells[std::size_t(c)];
        const QString text = QString::fromStdString(cell.text);
        const QColor background = FromColorRef(cell.background);
        const QColor foreground = FromColorRef(cell.foreground);
        if (item->text() != text) {
            item->setText(text);
            changed = true;
        }
        if (item->background().color() != background) {
            item->setBackground(background);
            changed = true;
        }
        if (item->foreground().color() != foreground) {
            item->setForeground(foreground);
            changed = true;
        }
        const Qt::CheckState check = texts.active ? Qt::Checked : Qt::Unchecked;
        if (c == roigrid::kColActive && item->checkState() != check) {
            item->setCheckState(check);
            changed = true;
        }
    }
    const QTableWidgetItem* first = m_grid->item(row, roigrid::kColActive);
    // The row's selection follows the ROI's captured state; m_filling keeps this from being read
    // back as the user's choice.
    if (first && first->isSelected() != texts.captured)
        m_grid->selectionModel()->select(
            m_grid->model()->index(row, 0),
            (texts.captured ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Rows);
    m_filling = was;
    return changed;
}

void CDlgTool::SortRows() {
    // Rows are found through their numbers, so the user's order may be kept.
    if (m_sortColumn < 0)
        return;
    const bool was = m_filling;
    m_filling = true;
    m_grid->sortItems(m_sortColumn, m_grid->horizontalHeader()->sortIndicatorOrder());
    m_filling = was;
}

void CDlgTool::FillRoiList() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    const long n = image ? image->GetNumROI() : 0;
    // With no image or no ROIs the grid goes back to its single blank row.
    if (!image || n == 0) {
        ClearRoiList();
        UpdateButtons();
        return;
    }
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    const auto textsOf = [&](long i) { return RoiRowTexts(*image, i, units); };
    const bool sameImage = doc == m_shownDoc && image == m_shownImage;
    const int edited = EditedRow();
    // Same image and as many rows as ROIs: rows are updated in place, so the selection, order and
    // scroll position stay.
    if (sameImage && m_grid->rowCount() == n) {
        bool changed = false;
        for (int row = 0; row < m_grid->rowCount(); ++row) {
            const long i = RoiOfRow(row);
            // The edited row is skipped so its open editor stays; the || order keeps ShowRoiRow
            // running for every row even after one has changed.
            if (row != edited && i >= 0 && i < n && image->GetROI(i))
                changed = ShowRoiRow(row, textsOf(i)) || changed;
        }
        if (changed)
            SortRows();
        UpdateButtons();
        return;
    }
    // New rows would take the editor away: they are made once the edit ends.
    if (sameImage && edited >= 0) {
        UpdateButtons();
        return;
    }
    m_filling = true;
    m_grid->clearContents();
    // n ROIs are asked for as n + 1 in SetRoiRowCount's counting, which gives n data rows.
    SetRoiRowCount(int(n) + 1);
    m_grid->clearSelection();
    for (long i = 0; i < n; ++i) {
        // The fill stops at the first missing ROI, leaving the rows after it empty.
        if (!image->GetROI(i))
            break;
        const roigrid::RowTexts row = textsOf(i);
        for (int c = 0; c < roigrid::kColumnCount; ++c) {
            const roigrid::RowCell& cell = row.cells[std::size_t(c)];
            auto* item = new NumberItem(QString::fromStdString(cell.text));
            item->setBackground(FromColorRef(cell.background));
            item->setForeground(FromColorRef(cell.foreground));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (c == roigrid::kColEmiss || c == roigrid::kColNote)
                flags |= Qt::ItemIsEditable;
            if (c == roigrid::kColActive) {
                flags |= Qt::ItemIsUserCheckable;
                item->setCheckState(row.active ? Qt::Checked : Qt::Unchecked);
            }
            item->setFlags(flags);
            // Items go to row i in ROI order; SortRows afterwards applies the user's column order.
            m_grid->setItem(int(i), c, item);
        }
        if (row.captured)
            SelectRow(m_grid, int(i));
    }
    SortRows();
    // Remembering the document and image lets the next call take the in-place path.
    m_shownDoc = doc;
    m_shownImage = image;
    m_filling = false;
}

void CDlgTool::SyncRoiSelection() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    if (!image)
        return;
    // m_syncing stops OnGridSelectionChanged from writing this selection back to the image.
    m_syncing = true;
    m_grid->clearSelection();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const long i = RoiOfRow(row);
        // The scan stops at the first row with no valid ROI, such as the blank row of an empty
        // grid.
        if (i < 0 || !image->GetROI(i))
            break;
        if (image->GetROICaptured(i))
            SelectRow(m_grid, row);
    }
    m_syncing = false;
    m_grid->viewport()->update();
}

void CDlgTool::OnGridSelectionChanged() {
    if (m_filling || m_syncing)
        return;
    CxImage* image = ActiveThermal();
    if (!image)
        return;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const long i = RoiOfRow(row);
        if (i < 0)
            continue;
        const QTableWidgetItem* item = m_grid->item(row, roigrid::kColActive);
        // Every row's captured state is set from its selection, not only the rows that changed.
        image->SetRoiCaptured(i, item && item->isSelected() ? 1 : 0);
    }
    image->ROICaptured2Select(false);
    theApp.RedrawActiveFrame();
    UpdateButtons();
}

void CDlgTool::OnGridItemChanged(QTableWidgetItem* item) {
    // Changes the dialog makes itself are ignored, so only user edits reach the image.
    if (m_filling || !item)
        return;
    CxImage* image = ActiveThermal();
    const long i = RoiOfRow(item->row());
    if (!image || i < 0 || !image->GetROI(i))
        return;
    switch (item->column()) {
    case roigrid::kColActive:
        image->SetROIActive(i, item->checkState() == Qt::Checked ? 1 : 0);
        theApp.RedrawActiveFrame();
        break;
    case roigrid::kColNote:
        image->SetROINote(i, item->text().toUtf8().constData());
        theApp.RedrawActiveFrame();
        // The cell shows what the field kept.
        m_filling = true;
        item->setText(QString::fromStdString(image->GetROI(i)->GetName()));
        m_filling = false;
        break;
    case roigrid::kColEmiss: {
        const roigrid::DisplayUnits units = roigrid::CurrentUnits();
        if (roipage::EditEmissivity(*image, i, item->text().toStdString(), units))
            theApp.RedrawActiveFrame();
        // The row shows the new statistics, or a refused value goes back to the
        // one the ROI has. The edit is still being taken, so the row is written
        // here: the refill leaves an edited row alone.
        if (ShowRoiRow(item->row(), RoiRowTexts(*image, i, units)))
            SortRows();
        // The refill brings the other rows up to date while it leaves the edited row alone.
        FillRoiList();
        break;
    }
    default:
        break;
    }
}

void CDlgTool::OnGridDblClick(int row, int column) {
    CxImage* image = ActiveThermal();
    const long i = RoiOfRow(row);
    ROI_ELEM* roi = image && i >= 0 ? image->GetROI(i) : nullptr;
    if (!roi)
        return;
    // A new colour for one ROI also becomes the application's colour for later ROIs.
    if (column == roigrid::kColColour) {
        const QColor old = FromColorRef(roi->m_color);
        const std::optional<QColor> picked = PickColour(old);
        if (!picked)
            return;
        const std::uint32_t colour = ToColorRef(*picked);
        image->SetROIColor(i, colour);
        theApp.ROIcolor = colour;
        if (QTableWidgetItem* item = m_grid->item(row, column)) {
            m_filling = true;
            item->setBackground(*picked);
            item->setForeground(*picked);
            // The colour cell shows only its colour: a blank text in equal background and
            // foreground.
            item->setText(QStringLiteral(" "));
            m_filling = false;
        }
        theApp.RedrawActiveFrame();
    } else if (column == roigrid::kColLabel) {
        ROI_TEXT text = roi->m_text;
        // Without an editRoiText hook nothing is edited; an accepted style also becomes the one
        // for new ROIs through m_roiText.
        if (editRoiText && editRoiText(text)) {
            image->SetROIText(i, &text);
            m_roiText = text;
            if (QTableWidgetItem* item = m_grid->item(row, column)) {
                m_filling = true;
                item->setForeground(FromColorRef(text.fcolor));
                item->setBackground(FromColorRef(text.bcolor));
                item->setText(QStringLiteral("txt"));
                m_filling = false;
            }
        }
        theApp.RedrawActiveFrame();
    }
}

void CDlgTool::AddRoiFromSelection() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = ActiveThermal();
    SelectionState* sel = doc ? doc->Selection() : nullptr;
    if (!image || !sel || sel->m_nPoints <= 0)
        return;
    roipage::TestAreaHooks ta;
    ta.buildList = [] { theApp.BuildTestAreaList(); };
    ta.count = [] { return theApp.GetTestAreaCount(); };
    roipage::AddRoiFromSelection(*doc, *sel, *image, Style(), roigrid::CurrentUnits(), ta);
    theApp.RedrawActiveFrame();
    FillRoiList();
}

void CDlgTool::DeleteSelectedRois() {
    CxImage* image = ActiveThermal();
    if (!image)
        return;
    // The index each ROI will have once the captured ones are gone, -1 for those.
    std::vector<long> after;
    // Example: captured flags 0, 1, 0 give after = 0, -1, 1.
    for (long i = 0, kept = 0; i < image->GetNumROI(); ++i)
        after.push_back(image->GetROICaptured(i) != 0 ? -1 : kept++);
    // The rows are followed and refilled only when at least one ROI was actually deleted.
    if (roipage::DeleteCapturedRois(*image) > 0) {
        FollowDeletedRois(*image, after);
        theApp.RedrawActiveFrame();
        FillRoiList();
        UpdateButtons();
    }
}

void CDlgTool::FollowDeletedRois(const CxImage& image, const std::vector<long>& after) {
    // Without an open editor the refill makes the rows anew. With one, the
    // refill waits for the end of the edit, and the row numbers would then name
    // other ROIs: the rows of deleted ROIs go now, an edit in one of them with
    // its editor, and the others take their new numbers.
    if (EditedRow() < 0)
        return;
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    const bool was = m_filling;
    m_filling = true;
    // Rows are walked from the bottom so removing one does not shift rows still to be visited.
    for (int row = m_grid->rowCount() - 1; row >= 0; --row) {
        const long i = RoiOfRow(row);
        // Rows without a valid number, or numbered beyond the old count, are left alone.
        if (i < 0 || i >= long(after.size()))
            continue;
        if (after[std::size_t(i)] >= 0) {
            const long now = after[std::size_t(i)];
            // The surviving row gets the number text its ROI will have under the new index.
            m_grid->item(row, roigrid::kColNumber)
                ->setText(QString::fromStdString(
                    RoiRowTexts(image, now, units).cells[roigrid::kColNumber].text));
            continue;
        }
        for (int c : {roigrid::kColEmiss, roigrid::kColNote})
            m_grid->closePersistentEditor(m_grid->item(row, c));
        m_grid->removeRow(row);
    }
    m_filling = was;
}

void CDlgTool::AddMaxPoints() {
    CxImage* image = ActiveThermal();
    if (!image)
        return;
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    // The image-wide maximum point is added and shown first, so it stays even when there is no
    // selection for the second point.
    roipage::AddMaxPoint(*image, Style(), units);
    theApp.RedrawActiveFrame();
    FillRoiList();
    if (roipage::AddSelectionMaxPoint(*image, Style(), units) ==
        roipage::SelectionPoint::NoSelection) {
        ShowMessageBox("Nessuna Selezione attiva");
        return;
    }
    theApp.RedrawActiveFrame();
    FillRoiList();
}

void CDlgTool::AddMinPoints() {
    CxImage* image = ActiveThermal();
    if (!image)
        return;
    const roigrid::DisplayUnits units = roigrid::CurrentUnits();
    // Here the selection's minimum is tried first and the image-wide minimum is added whatever
    // that result was.
    const auto sel = roipage::AddSelectionMinPoint(*image, Style(), units);
    if (sel == roipage::SelectionPoint::NoSelection)
        ShowMessageBox("Nessuna Selezione attiva");
    roipage::AddMinPoint(*image, Style(), units);
    theApp.RedrawActiveFrame();
    FillRoiList();
}

void CDlgTool::EnableRoiTools() {
    m_flags.roiToolOn = 1;
    m_flags.profileMode = -1;
    m_flags.profileIndex = -1;
    // Each of these mode changes pushes the flags to the frame and then updates every document
    // view, so the views see the new state at once.
    PushFlags();
    theApp.UpdateAllDocViews();
}

void CDlgTool::EnableProfileTools() {
    m_flags.roiToolOn = 1;
    // The profile index is kept here; the callers store the index they want in m_flags beforehand.
    m_flags.profileMode = 2;
    PushFlags();
    theApp.UpdateAllDocViews();
}

void CDlgTool::DisableRoiTools() {
    m_flags.roiToolOn = 0;
    m_flags.profileMode = -1;
    m_flags.profileIndex = -1;
    PushFlags();
    theApp.UpdateAllDocViews();
}

void CDlgTool::EnterPerspectiveMode() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    if (!doc || !doc->GetImage())
        return;
    doc->SetSelTool(SEL_CORNERS);
    m_flags.perspectiveOn = 1;
    PushFlags();
    theApp.UpdateAllDocViews();
}

void CDlgTool::LeavePerspectiveMode() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    if (!doc || !doc->GetImage())
        return;
    // The corner tool is ended only if it is still the current one, so another tool the user
    // picked is kept.
    if (doc->SelTool() == SEL_CORNERS)
        doc->SetSelTool(SEL_DONE);
    // Flags are pushed, and every view updated, only on a real change, not on each page switch.
    if (m_flags.perspectiveOn) {
        m_flags.perspectiveOn = 0;
        PushFlags();
        theApp.UpdateAllDocViews();
    }
}

int CDlgTool::GetMosaicToolMode() const {
    if (!m_flags.mosaicEditOn)
        return -1;
    const int mode = MosaicMode();
    // -1 means mosaic editing is off; any mode other than insert or move is reported as the
    // reference-point mode.
    return mode == tool::kMosaicInsert || mode == tool::kMosaicMove ? mode : tool::kMosaicRefPoint;
}

void CDlgTool::OnTabClick(int tab) {
    // The index is set here before ShowPage reads it; the constructor calls this with tab 0 as
    // well.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    ShowPage();
    UpdateButtons();
}

void CDlgTool::ShowPage() {
    for (QWidget* w : std::initializer_list<QWidget*>{m_grid, m_profileGraph, m_histogramGraph,
                                                      m_standIn, m_logCheck, m_pageText, m_infoEdit,
                                                      m_radText, m_distanceLabel, m_distanceEdit,
                                                      m_ratioSlider, m_linesCheck, m_colourButton})
        w->hide();
    // Every page widget, button and mosaic control is hidden first, so the switch below shows only
    // what the new page uses.
    for (QToolButton* b : m_buttons)
        b->hide();
    ShowMosaicControls(false);
    m_nPage = tool::PageFromTab(m_tabs->currentIndex());
    // The new page's entry actions run in the order tool::PageEntryActions gives them, before any
    // of its widgets is shown.
    for (tool::EntryAction a : tool::PageEntryActions(m_nPage)) {
        switch (a) {
        case tool::EntryAction::EndMosaicEdit:
            EndMosaicEdit();
            break;
        case tool::EntryAction::LeavePerspectiveMode:
            LeavePerspectiveMode();
            break;
        case tool::EntryAction::EnableRoiTools:
            EnableRoiTools();
            break;
        case tool::EntryAction::CountProfiles:
            CountProfiles();
            break;
        case tool::EntryAction::SetProfileIndex:
            // The dialog's own profile index is handed to the frame without updating the views.
            m_flags.profileIndex = m_nProfileIndex;
            PushFlags();
            break;
        case tool::EntryAction::EnableProfileTools:
            EnableProfileTools();
            break;
        case tool::EntryAction::DisableRoiTools:
            DisableRoiTools();
            break;
        case tool::EntryAction::BeginMosaicEdit:
            BeginMosaicEdit();
            break;
        case tool::EntryAction::ShowRatioText:
            ShowRatioText();
            break;
        case tool::EntryAction::EnterPerspectiveMode:
            EnterPerspectiveMode();
            break;
        }
    }
    switch (m_nPage) {
    case tool::kPageRoi:
        m_grid->show();
        break;
    case tool::kPageProfiles:
        m_profileGraph->show();
        m_pageText->show();
        break;
    case tool::kPageHistogram:
        // The histogram graph also serves the field-of-view page as a diagram, so its mode is set
        // on each entry.
        m_histogramGraph->SetMode(GraphModel::kBars);
        m_histogramGraph->show();
        m_logCheck->show();
        break;
    case tool::kPageInfo:
        m_infoEdit->show();
        break;
    case tool::kPageFov:
        m_histogramGraph->SetMode(GraphModel::kDiagram);
        m_histogramGraph->show();
        m_distanceLabel->show();
        m_distanceEdit->show();
        break;
    case tool::kPageRad:
        m_linesCheck->setChecked(theApp.m_bVanishLines);
        m_linesCheck->show();
        m_radText->show();
        m_colourButton->SetColor(theApp.m_crToolColor);
        m_colourButton->show();
        m_pageText->show();
        {
            // Signals are blocked so putting the stored ratio on the slider does not run its
            // handlers; example: a ratio of 1.25 gives position 125.
            const QSignalBlocker block(m_ratioSlider);
            m_ratioSlider->setValue(int(std::lround(m_dRatio * 100)));
        }
        m_ratioSlider->show();
        break;
    case tool::kPageMosaic:
        ShowMosaicControls(true);
        m_mosaic->RefreshPage();
        SetMosaicHelpText(std::string());
        break;
    default:
        m_standIn->setText(m_tabs->tabText(m_nPage));
        m_standIn->show();
        break;
    }
    ApplyButtonFaces();
    // The repaint also loads the new page's data, because paintEvent calls RefreshPage.
    update();
}

void CDlgTool::SetButtonFace(int button, const tool::ButtonFace& face) {
    QToolButton* b = m_buttons[std::size_t(button - 1)];
    // A face that is not shown hides the button and leaves its old tip and icon as they were.
    if (!face.Shown()) {
        b->hide();
        return;
    }
    const QString tip = face.literal ? QString::fromUtf8(face.literal) : Text(face.textId);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(face.icon)));
    b->setIconSize(face.big ? QSize(32, 32) : QSize(24, 24));
    // The icon name is also kept as a property, so it can be read back from the button.
    b->setProperty("iconId", face.icon);
    b->show();
}

void CDlgTool::ApplyButtonFaces() {
    // B2 of the insert mode starts a mosaic from a layout while there is none.
    const Mosaic* mosaicData = m_mosaic->GetMosaicData();
    // Example: no mosaic yet, or one with zero files, asks for the new-mosaic face.
    const bool newFace = !mosaicData || mosaicData->GetNumFile() == 0;
    for (int b = 1; b <= tool::kButtonCount; ++b)
        SetButtonFace(b, tool::PageButtonFace(m_nPage, b, MosaicMode(), newFace));
}

void CDlgTool::UpdateButtons() {
    // Everything the enabled states depend on is gathered into one state, and
    // tool::ComputeButtonEnable decides, for the page buttons and the mosaic controls alike.
    tool::ButtonState s;
    s.page = m_nPage;
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    s.hasDoc = doc != nullptr;
    s.hasImage = image != nullptr;
    if (doc) {
        s.selTool = doc->SelTool();
        const SelectionState* sel = doc->Selection();
        s.selectionPoints = sel ? sel->m_nPoints : 0;
    }
    if (image) {
        s.thermal = image->IsThermalImage();
        s.roiCount = image->GetNumROI();
        s.roiCaptured = image->GetNumROICaptured();
        s.withVisible = !image->GetVisibleJpeg().empty();
        s.withAudio = image->GetVoiceData() && image->GetVoiceData()->GetCount() > 0;
    }
    s.voiceNoteFile = !theApp.GetActiveVoiceNoteFile().empty();
    s.profileCount = m_nProfileCount;
    s.profileIndex = m_nProfileIndex;
    s.mosaicMode = MosaicMode();
    s.filesOffered = !m_mosaic->Candidates().empty();
    const Mosaic* mosaicData = m_mosaic->GetMosaicData();
    s.mosaicImage = mosaicData != nullptr;
    s.mosaicFiles = mosaicData ? int(mosaicData->GetNumFile()) : 0;
    const tool::ButtonEnable e = tool::ComputeButtonEnable(s);
    for (int b = 0; b < tool::kButtonCount; ++b)
        m_buttons[std::size_t(b)]->setEnabled(e.button[std::size_t(b)]);
    EnableMosaicControls(e.mosaicControls);
}

void CDlgTool::OnButton(int button) {
    using A = tool::ButtonAction;
    // The action depends on the page, the button number and the mosaic mode, so one button does
    // different things on different pages.
    const A action = tool::PageButtonAction(m_nPage, button, MosaicMode());
    switch (action) {
    case A::None:
        return;
    case A::MosaicButton:
        m_mosaic->OnButton(button);
        return;
    case A::DeleteMosaicRefPoint:
        m_mosaic->DeleteRefPoint();
        return;
    case A::DeleteSelectedRois:
        DeleteSelectedRois();
        return;
    case A::AddRoiFromSelection:
        AddRoiFromSelection();
        return;
    case A::AddMaxPoints:
        AddMaxPoints();
        return;
    case A::AddMinPoints:
        AddMinPoints();
        return;
    case A::Repaint:
        update();
        return;
    case A::PrevProfile:
    case A::NextProfile:
        // The new index comes from tool::StepProfileIndex with a step of -1 or +1 and reaches the
        // frame through EnableProfileTools.
        m_nProfileIndex = tool::StepProfileIndex(m_nProfileIndex, m_nProfileCount,
                                                 action == A::PrevProfile ? -1 : 1);
        m_flags.profileIndex = m_nProfileIndex;
        EnableProfileTools();
        UpdateButtons();
        update();
        return;
    case A::SnapGraph:
        SnapGraph();
        return;
    case A::EditFovData:
        EditFovData();
        return;
    case A::SnapFovGraph:
        SnapFovGraph();
        return;
    case A::PreviewPerspective:
        PreviewPerspective();
        return;
    case A::PreviewPerspectiveSelection:
        PreviewPerspectiveSelection();
        return;
    case A::ExtractVisible:
        if (theApp.GetActiveDoc())
            CQuvaDoc::OnExtractVisible();
        return;
    case A::PlayVoiceNote:
        OnPlayVoiceNote();
        return;
    default:
        // Windows of other layers, and the commands of later pages.
        if (theApp.GetActiveDoc() && runElsewhere)
            runElsewhere(action);
        return;
    }
}

void CDlgTool::InvalidateHistogram() {
    update();
}

void CDlgTool::RefreshPage() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    // Without a document or image, every page's data is cleared, except on the field-of-view page,
    // which needs no image.
    if ((!doc || !image) && m_nPage != tool::kPageFov) {
        ShowProfile(nullptr);
        if (m_nPage == tool::kPageProfiles)
            m_pageText->setText(Text(413));
        ShowHistogram(nullptr);
        if (!m_infoEdit->toPlainText().isEmpty())
            m_infoEdit->clear();
        ClearRoiList();
        if (m_mosaic->HasImageGiven())
            SetMosaicImage(nullptr, nullptr);
        return;
    }
    switch (m_nPage) {
    case tool::kPageRoi:
        FillRoiList();
        break;
    case tool::kPageProfiles:
        CountProfiles();
        // Profiles are read only from thermal images; any other image sets count and index to zero
        // and empties the graph.
        if (image->IsThermalImage()) {
            ShowProfile(image->GetROI(m_nProfileIndex, ROI_LINE, true));
        } else {
            m_nProfileCount = m_nProfileIndex = 0;
            ShowProfile(nullptr);
        }
        m_pageText->setText(QString::fromStdString(analysis::ProfilePageText(
            m_nProfileIndex, m_nProfileCount, Text(414).toStdString(), Text(413).toStdString())));
        UpdateButtons();
        break;
    case tool::kPageHistogram:
        ShowHistogram(image);
        break;
    case tool::kPageInfo:
        ShowInformation(image);
        break;
    case tool::kPageFov:
        ShowFov();
        break;
    case tool::kPageMosaic:
        // The mosaic page reloads only when the image's serial changes, so plain repaints do not
        // reset it.
        if (image->GetSerial() != m_lastMosaicSerial) {
            m_lastMosaicSerial = image->GetSerial();
            SetMosaicImage(doc, image->IsMosaic() ? image : nullptr);
        }
        break;
    default:
        break;
    }
}

void CDlgTool::RefreshLiveView() {
    CxImage* image = ActiveThermal();
    if (!image)
        return;
    // Exceptions from the point-note update or the refill become a message instead of leaving the
    // handler.
    try {
        if (m_nPage == tool::kPageRoi) {
            roipage::UpdatePointNotes(*image, roigrid::CurrentUnits());
            FillRoiList();
            m_grid->viewport()->update();
        } else if (m_nPage == tool::kPageHistogram) {
            roipage::UpdatePointNotes(*image, roigrid::CurrentUnits());
            ShowHistogram(image);
        }
    } catch (const std::exception&) {
        ShowMessageBox("Exception error in RefreshLiveView");
    }
}

void CDlgTool::paintEvent(QPaintEvent* event) {
    CResizeDlg::paintEvent(event);
    // The grid's own repaints come here too: the refill keeps what the user
    // is doing in it.
    RefreshPage();
}

void CDlgTool::closeEvent(QCloseEvent* event) {
    // The close is refused and the window hidden instead, so its state is kept for the next show;
    // the frame's shown flag is cleared and the ROI tools turned off.
    event->ignore();
    if (m_frame)
        m_frame->SetShownFlag(CMainFrame::Wnd::Tool, 0);
    theApp.RedrawActiveFrame();
    DisableRoiTools();
    hide();
    emit closed();
}

void CDlgTool::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc belong to the grid's cell editor; they never close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CResizeDlg::keyPressEvent(event);
}

// Profiles and histogram pages.

void CDlgTool::CountProfiles() {
    // Without a document nothing is passed; the returned count and index replace the stored ones.
    const analysis::ProfileChoice c = analysis::CountProfiles(
        theApp.GetActiveDoc() ? theApp.GetActiveImage() : nullptr, m_nProfileIndex);
    m_nProfileCount = c.count;
    m_nProfileIndex = c.index;
}

void CDlgTool::ShowProfile(const ROI_ELEM* roi) {
    // Celsius values are turned into the display unit through the application while the graph is
    // loaded.
    analysis::LoadProfile(m_profileGraph->Model(), roi,
                          [](double c) { return theApp.CelsiusToUnit(c); });
    m_profileGraph->update();
}

void CDlgTool::ShowHistogram(CxImage* image) {
    analysis::LoadHistogram(m_histogramGraph->Model(), image, m_logCheck->isChecked(),
                            [](double c) { return theApp.CelsiusToUnit(c); });
    m_histogramGraph->update();
}

void CDlgTool::SnapGraph() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    if (!image || !image->IsThermalImage() || !m_frame)
        return;
    // The profile graph is copied on the profiles page and the histogram graph on any other page.
    CGraphCtrl* graph = m_nPage == tool::kPageProfiles ? m_profileGraph : m_histogramGraph;
    m_frame->NewGrabDoc(graph, doc->GetPathName());
}

// Information page.

void CDlgTool::ShowInformation(CxImage* image) {
    // The image gets the current unit first, so the information text is written in it.
    image->SetThermalUnit(dllVar.unit);
    // The edit keeps plain line breaks; setting the same text again would
    // scroll the user back to the top.
    const QString text = QString::fromStdString(GetImageInfoText(image));
    if (m_infoEdit->toPlainText() != text)
        m_infoEdit->setPlainText(text);
}

// Field-of-view page.

namespace {
analysis::FovSettings FovFromApp() {
    analysis::FovSettings s;
    s.camera = theApp.m_camera;
    s.fovH = theApp.m_fov_h;
    s.fovV = theApp.m_fov_v;
    s.pixH = theApp.m_pix_h;
    s.pixV = theApp.m_pix_v;
    s.dimH = theApp.m_dim_h;
    s.dimV = theApp.m_dim_v;
    s.distance = theApp.m_dista;
    return s;
}
} // namespace

void CDlgTool::InitDistance() {
    // The negated test also catches NaN; example: 0.1 or NaN becomes 0.3, while 2 stays 2.
    if (!(theApp.m_dista >= 0.3))
        theApp.m_dista = 0.3;
    // Signals are blocked so filling the field does not start a field-of-view calculation through
    // OnDistanceChange.
    const QSignalBlocker block(m_distanceEdit);
    m_distanceEdit->setText(QString::asprintf("%.1f", theApp.m_dista));
}

void CDlgTool::ComputeFov() {
    // The typed distance is stored in the application before FovFromApp reads the settings back,
    // so the calculation uses it.
    theApp.m_dista =
        analysis::DistanceFromText(m_distanceEdit->text().toStdString(), theApp.m_dista);
    analysis::FovWords words;
    words.lens = Text(513).toStdString();
    words.sensor = Text(517).toStdString();
    words.distance = Text(368).toStdString();
    words.target = Text(514).toStdString();
    words.images = Text(515).toStdString();
    // The texts are kept in m_fovTexts and drawn only by ShowFov.
    m_fovTexts = analysis::ComputeFov(FovFromApp(), words);
}

void CDlgTool::ShowFov() {
    ComputeFov();
    m_histogramGraph->SetMode(GraphModel::kDiagram);
    m_histogramGraph->Clear();
    m_histogramGraph->SetLabels(m_fovTexts);
    m_histogramGraph->update();
}

void CDlgTool::OnDistanceChange() {
    ComputeFov();
    update();
}

void CDlgTool::OnPlayVoiceNote() {
    theApp.PlayVoiceNote();
}

void CDlgTool::EditFovData() {
    analysis::FovSettings s = FovFromApp();
    // A hook can replace the dialog; on cancel nothing is written back, and the distance is never
    // copied back because it belongs to the edit field.
    const bool ok = editFov ? editFov(s) : DlgFOV::Run(s, nullptr);
    if (!ok)
        return;
    theApp.m_camera = s.camera;
    theApp.m_fov_h = s.fovH;
    theApp.m_fov_v = s.fovV;
    theApp.m_pix_h = s.pixH;
    theApp.m_pix_v = s.pixV;
    theApp.m_dim_h = s.dimH;
    theApp.m_dim_v = s.dimV;
    ComputeFov();
    update();
}

void CDlgTool::SnapFovGraph() {
    if (m_frame)
        m_frame->NewGrabDoc(m_histogramGraph, "FOV.sit");
}

// Perspective page.

void CDlgTool::ShowRatioText() {
    // The resource string serves as the printf format, with the ratio as its one argument.
    m_pageText->setText(QString::asprintf(Text(571).toUtf8().constData(), m_dRatio));
}

void CDlgTool::ReadRatioSlider() {
    m_dRatio = m_ratioSlider->value() / 100.0;
    // Example: position 130 gives 1.3; anything outside 0.5 to 1.5 gives 1.0.
    if (m_dRatio > 1.5 || m_dRatio < 0.5)
        m_dRatio = 1.0;
}

void CDlgTool::RunPerspective(bool selection) {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    SelectionState* sel = doc ? doc->Selection() : nullptr;
    if (!image || !sel)
        return;
    auto result = std::make_unique<CxImage>(0);
    ASF& record = sel->m_Perspective;
    if (!selection) {
        // For the whole image the stored rectangle becomes the image bounds, both ends included: a
        // 640 x 480 image gives 0,0 to 639,479.
        record.rect = {0, 0, long(image->GetWidth()) - 1, long(image->GetHeight()) - 1};
        record.flags[7] = '0';
    }
    if (!image->AutoCalcRAD(&record, result.get(), m_dRatio, selection)) {
        // Nothing goes to the preview: saving it would write an empty image.
        m_radText->setPlainText(QString::fromUtf8(image->GetLastError()));
        ShowRatioText();
        theApp.RedrawActiveFrame();
        return;
    }
    // The result moves into the application's preview before it is shown and refreshed; the
    // transform record is then written into the text box.
    theApp.SetPreviewImage(std::move(result), doc->GetFileTitle());
    theApp.ShowPreviewDlg(true);
    theApp.RefreshPreviewDlg();
    DumpHomography(&record);
    ShowRatioText();
    theApp.RedrawActiveFrame();
}

void CDlgTool::PreviewPerspective() {
    RunPerspective(false);
}

void CDlgTool::PreviewPerspectiveSelection() {
    RunPerspective(true);
}

void CDlgTool::RecalcPerspective() {
    // The slider's preview always covers the whole image, never only the selection.
    PreviewPerspective();
}

void CDlgTool::DumpHomography(const ASF* record) {
    if (record)
        m_radText->setPlainText(QString::fromStdString(analysis::DumpHomography(*record)));
}
