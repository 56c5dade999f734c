/*
 * Builds a grid on QTableWidget whose public row numbers are one higher than the table's, because
 * the widget's horizontal header stands in for row 0. Public methods subtract one before touching
 * the table, and signals add it back. MakeItem creates cells on first use, giving column 0 a
 * fixed, button-coloured look. Cell type and colour live in two custom item roles, which
 * GridDelegate reads to draw a framed swatch. Clicks go through OnClicked, which toggles checks or
 * opens the colour dialog when the stored release point lies in the swatch, then emits
 * gridClicked.
 */
#include "app/controls/CGridCtrl.h"

#include "app/controls/CMyColorDialog.h"
#include "app/controls/CutTextTips.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
// Custom item roles: the first holds the CellType as an int, and the second holds a colour cell's
// 0x00BBGGRR value.
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kColourRole = Qt::UserRole + 2;
// Pixels between a cell's edge and its swatch on the left, right and, in tall cells, the top.
constexpr int kMargin = 2;

// Reads 0x00BBGGRR with red in the low byte, so 0x0000FF gives pure red.
QColor ToQColor(std::uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

class GridDelegate : public CutTextTipDelegate {
public:
    explicit GridDelegate(CGridCtrl* grid) : CutTextTipDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Lets the base delegate draw background, selection and text first, so the swatch is
        // painted on top of them.
        QStyledItemDelegate::paint(p, option, index);
        if (index.data(kTypeRole).toInt() != int(CGridCtrl::CellType::Colour))
            return;
        const QRect r = m_grid->SwatchRect(option.rect);
        p->save();
        p->setPen(m_grid->palette().color(QPalette::Dark)); // the button shadow
        p->setBrush(Qt::NoBrush);
        // The outline is drawn one pixel smaller so that, with a one-pixel pen, it stays inside r.
        // The fill then covers only the inside of the frame.
        p->drawRect(r.adjusted(0, 0, -1, -1));
        p->fillRect(r.adjusted(1, 1, -1, -1), ToQColor(index.data(kColourRole).toUInt()));
        p->restore();
    }

private:
    CGridCtrl* m_grid;
};
} // namespace

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    // Rows are one font line plus 6 pixels tall, for example 22 for a 16-pixel font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // A contiguous selection is always a single rectangle, which is the shape GetSelectedCellRange
    // reports.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(this, &QTableWidget::cellClicked, this, &CGridCtrl::OnClicked);
    connect(this, &QTableWidget::itemSelectionChanged, this, &CGridCtrl::selectionRangeChanged);
    // Queued: the handler may rebuild the rows under the closing editor.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // Captures the cell in grid numbering before queuing, because the current cell may move
        // once the handler rebuilds rows.
        const int row = currentRow() + 1, col = currentColumn();
        QMetaObject::invokeMethod(
            this, [this, row, col] { emit editEnded(row, col); }, Qt::QueuedConnection);
    });
}

// rows includes the header, so 5 gives 4 table rows, and 0 or 1 gives none. Items are made only
// for newly added rows; when the grid shrinks, the loop does nothing.
void CGridCtrl::SetRowCount(int rows) {
    const int old = rowCount();
    setRowCount(std::max(0, rows - 1));
    for (int r = old; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            MakeItem(r + 1, c);
}

// Gives every column a header item so SetHeaderText has one to change. Existing header items are
// kept.
void CGridCtrl::SetColumnCount(int columns) {
    setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem);
}

void CGridCtrl::SetHeaderText(int col, const QString& text) {
    if (QTableWidgetItem* h = horizontalHeaderItem(col))
        h->setText(text);
}

void CGridCtrl::SetColumnWidth(int col, int pixels) {
    setColumnWidth(col, pixels);
}

void CGridCtrl::DeleteRow(int row) {
    // Only 1 through rowCount() name a table row; row 0 and anything beyond are ignored.
    if (row >= 1 && row <= rowCount())
        removeRow(row - 1);
}

QTableWidgetItem* CGridCtrl::Item(int row, int col) const {
    // Never creates an item. Row 0 is the header and has no item, so it yields null.
    return row >= 1 ? item(row - 1, col) : nullptr;
}

QTableWidgetItem* CGridCtrl::MakeItem(int row, int col) {
    // Out-of-range cells, including row 0 and column 0's header, yield null, so every setter that
    // calls this silently ignores them.
    if (row < 1 || row > rowCount() || col < 0 || col >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row - 1, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (col == 0) {
            // With only the enabled flag, cells in the fixed column can be neither selected nor
            // edited through the view.
            it->setFlags(Qt::ItemIsEnabled);
            it->setBackground(palette().color(QPalette::Button));
        } else {
            it->setBackground(ToQColor(m_background));
        }
        setItem(row - 1, col, it);
    }
    return it;
}

void CGridCtrl::SetCellType(int row, int col, CellType type) {
    QTableWidgetItem* it = MakeItem(row, col);
    // Setting the same type again does nothing, so a check cell keeps its state and a colour cell
    // keeps its colour.
    if (!it || GetCellType(row, col) == type)
        return;
    it->setData(kTypeRole, int(type));
    if (type == CellType::Check) {
        it->setCheckState(Qt::Unchecked);
        // The grid's click toggles the check; the item view toggling it too
        // would undo every click on the box itself.
        it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    } else {
        // Removes any check box left over from an earlier Check type.
        it->setData(Qt::CheckStateRole, QVariant());
    }
    if (type == CellType::Colour)
        it->setData(kColourRole, 0xFFFFFFu);
}

CGridCtrl::CellType CGridCtrl::GetCellType(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    // Cells without an item count as Text. So do items that lack the role, because an invalid
    // variant converts to 0.
    return it ? CellType(it->data(kTypeRole).toInt()) : CellType::Text;
}

void CGridCtrl::SetItemText(int row, int col, const QString& text) {
    if (QTableWidgetItem* it = MakeItem(row, col))
        it->setText(text);
}

QString CGridCtrl::GetItemText(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    return it ? it->text() : QString();
}

void CGridCtrl::SetCheck(int row, int col, bool checked) {
    if (QTableWidgetItem* it = MakeItem(row, col))
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CGridCtrl::GetCheck(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    return it && it->checkState() == Qt::Checked;
}

void CGridCtrl::SetCellColour(int row, int col, std::uint32_t colour) {
    if (QTableWidgetItem* it = MakeItem(row, col))
        it->setData(kColourRole, colour & 0xFFFFFF);
}

std::uint32_t CGridCtrl::GetCellColour(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    // Cells with no item or no stored colour report white, the same as a fresh colour cell.
    return it && it->data(kColourRole).isValid() ? it->data(kColourRole).toUInt() : 0xFFFFFF;
}

void CGridCtrl::SetItemReadOnly(int row, int col, bool readOnly) {
    if (QTableWidgetItem* it = MakeItem(row, col))
        it->setFlags(readOnly ? it->flags() & ~Qt::ItemIsEditable
                              : it->flags() | Qt::ItemIsEditable);
}

bool CGridCtrl::IsItemReadOnly(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    // Cells with no item, including the header row, count as read-only.
    return !it || !(it->flags() & Qt::ItemIsEditable);
}

void CGridCtrl::SetItemBackground(int row, int col, std::uint32_t colour) {
    if (QTableWidgetItem* it = MakeItem(row, col))
        it->setBackground(ToQColor(colour));
}

CGridCtrl::CellRange CGridCtrl::GetSelectedCellRange() const {
    CellRange range;
    const auto ranges = selectedRanges();
    if (ranges.isEmpty())
        return range;
    // Seeds the range from the first selected range so that min and max start from real values
    // rather than -1. The loop then widens it to the bounding rectangle of all ranges.
    range = {ranges[0].topRow() + 1, ranges[0].leftColumn(), ranges[0].bottomRow() + 1,
             ranges[0].rightColumn()};
    for (const QTableWidgetSelectionRange& r : ranges) {
        range.minRow = std::min(range.minRow, r.topRow() + 1);
        range.maxRow = std::max(range.maxRow, r.bottomRow() + 1);
        range.minCol = std::min(range.minCol, r.leftColumn());
        range.maxCol = std::max(range.maxCol, r.rightColumn());
    }
    return range;
}

bool CGridCtrl::IsCellSelected(int row, int col) const {
    const QTableWidgetItem* it = Item(row, col);
    return it && it->isSelected();
}

void CGridCtrl::SetSelectedRange(const CellRange& range) {
    clearSelection();
    // An invalid range, such as the all -1 default, only clears the selection.
    if (range.IsValid())
        setRangeSelected(QTableWidgetSelectionRange(range.minRow - 1, range.minCol,
                                                    range.maxRow - 1, range.maxCol),
                         true);
}

void CGridCtrl::SetFocusCell(int row, int col) {
    if (row < 1 || row > rowCount() || col < 0 || col >= columnCount())
        return;
    setCurrentCell(row - 1, col);
    scrollTo(model()->index(row - 1, col));
}

QRect CGridCtrl::SwatchRect(const QRect& cell) const {
    // The swatch is one scroll-bar extent tall and as wide as the cell minus kMargin on each side.
    // In a cell shorter than the extent plus both margins, it is centred instead. For example,
    // with an extent of 16, a cell 18 high gives a top of cell.top() + 1, while a cell 14 high
    // gives cell.top() - 1.
    const int h = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int top = cell.top() + kMargin;
    if (cell.height() < h + 2 * kMargin)
        top = cell.top() + (cell.height() - h) / 2;
    return QRect(QPoint(cell.left() + kMargin, top), QPoint(cell.right() - kMargin, top + h - 1));
}

void CGridCtrl::mousePressEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    // The fixed column selects its row.
    if (index.isValid() && index.column() == 0 && e->button() == Qt::LeftButton) {
        // Selects the whole row across every column and does not pass the press on, so the base
        // class neither moves the current cell nor starts a drag selection.
        SetSelectedRange({index.row() + 1, 0, index.row() + 1, columnCount() - 1});
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e) {
    // The release point is set only while the base handler runs, because that is when cellClicked
    // reaches OnClicked and its swatch test. Afterwards it is reset to (-1,-1).
    m_lastRelease = e->position().toPoint();
    QTableWidget::mouseReleaseEvent(e);
    m_lastRelease = {-1, -1};
}

void CGridCtrl::ClickCell(int row, int col, QPoint pos) {
    // Follows the same pattern as mouseReleaseEvent, with pos taking the place of the release
    // point. row is in grid numbering, and OnClicked expects table numbering.
    m_lastRelease = pos;
    OnClicked(row - 1, col);
    m_lastRelease = {-1, -1};
}

void CGridCtrl::OnClicked(int tableRow, int col) {
    const int row = tableRow + 1;
    QTableWidgetItem* it = Item(row, col);
    // Ignores cells without an item, so text cells that were never made get no gridClicked. The
    // fixed column is ignored too.
    if (!it || col == 0)
        return;
    switch (GetCellType(row, col)) {
    case CellType::Check:
        SetCheck(row, col, !GetCheck(row, col));
        break;
    case CellType::Colour:
        // Only a click whose release falls inside the swatch opens the dialog; clicks elsewhere in
        // the cell just select it.
        if (SwatchRect(visualItemRect(it)).contains(m_lastRelease)) {
            CMyColorDialog dlg(GetCellColour(row, col), 16, nullptr);
            dlg.SetTitle(QStringLiteral("Colori"));
            if (dlg.exec() == QDialog::Accepted)
                SetCellColour(row, col, dlg.GetColor());
            // Repaints the cell whether or not a colour was chosen.
            viewport()->update(visualItemRect(it));
        }
        break;
    default:
        break;
    }
    // Emitted for every handled data-cell click, in grid numbering, after the check toggle or the
    // colour dialog.
    emit gridClicked(row, col);
}
