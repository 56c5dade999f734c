/*
 * Keeps a three-column table widget (number, check box, name) in step with a ReportFiles list and
 * a status label. InitGrid sets the table's look once, SetupGrid sizes it and FillGrid adds a row
 * per listed file. Clicks on a check box or on the check column's header come back through
 * itemChanged and sectionClicked, repaint the row and recount. CountChecked writes the table's
 * state back into the list's flags, so anything reading those flags needs it called first. Every
 * method that edits items sets m_filling, so their own itemChanged signals are not taken as
 * clicks.
 */
#include "reports/ReportFileGrid.h"

#include "app/controls/CutTextTips.h"
#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "reports/ReportFiles.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

namespace {

const QColor kChecked(128, 128, 255);
const QColor kUnchecked(255, 255, 255);
const QColor kDefault(255, 255, 224);

// Turns an application resource string into a QString for the grid's headers and status texts.
QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

} // namespace

// The object is parented to the table, so Qt deletes it along with the table.
ReportFileGrid::ReportFileGrid(QTableWidget& grid, QLabel& status, ReportFiles& files)
    : QObject(&grid), m_grid(grid), m_status(status), m_files(files) {
    connect(&m_grid, &QTableWidget::itemChanged, this, &ReportFileGrid::OnItemChanged);
    connect(m_grid.horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ReportFileGrid::OnHeaderClicked);
}

void ReportFileGrid::InitGrid() {
    m_grid.setDragEnabled(false);
    m_grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid.setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid.setShowGrid(true);
    m_grid.setSortingEnabled(false);
    m_grid.setWordWrap(false);
    m_grid.setItemDelegate(new CutTextTipDelegate(&m_grid));
    m_grid.verticalHeader()->hide();
    m_grid.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid.horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid.horizontalHeader()->setSectionsClickable(true);
    m_grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette p = m_grid.palette();
    p.setColor(QPalette::Base, kDefault);
    m_grid.setPalette(p);
    // One placeholder row until FillGrid has a list to show.
    SetupGrid(2);
}

// rows counts the header row too: 5 files give SetupGrid(6) and 5 table rows, InitGrid's 2 gives
// one empty row, and 1 or less still gives one row.
void ReportFileGrid::SetupGrid(int rows) {
    // The flag keeps any itemChanged raised while the table is rebuilt from being handled as a
    // click.
    m_filling = true;
    m_grid.clear();
    // The header row stands apart: the grid's rows are the file rows.
    m_grid.setRowCount(std::max(1, rows - 1));
    m_grid.setColumnCount(3);
    m_grid.setHorizontalHeaderLabels({Res(143), QString(), Res(133)});
    m_grid.setColumnWidth(0, 30);
    m_grid.setColumnWidth(1, 24);
    m_grid.horizontalHeader()->setStretchLastSection(true);
    m_filling = false;
}

void ReportFileGrid::FillGrid() {
    // An empty list leaves the table as it was, placeholder row included.
    if (m_files.m_nFiles == 0)
        return;
    SetupGrid(m_files.m_nFiles + 1);
    m_filling = true;
    for (int r = 0; r < m_files.m_nFiles; ++r) {
        char number[16];
        // Right-aligned in four places: row 7 shows as "   7".
        std::snprintf(number, sizeof number, "%4d", r + 1);
        auto* n = new QTableWidgetItem(QString::fromLatin1(number));
        auto* check = new QTableWidgetItem();
        auto* name = new QTableWidgetItem(
            QString::fromStdString(m_files.m_aFileName[static_cast<std::size_t>(r)]));
        // Only the check cell can be toggled; no cell is selectable or editable.
        n->setFlags(Qt::ItemIsEnabled);
        name->setFlags(Qt::ItemIsEnabled);
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Every row starts unchecked, whatever its flag in m_aFileSel says.
        check->setCheckState(Qt::Unchecked);
        m_grid.setItem(r, 0, n);
        m_grid.setItem(r, 1, check);
        m_grid.setItem(r, 2, name);
        PaintRow(r, false);
    }
    m_filling = false;
}

void ReportFileGrid::PaintRow(int row, bool checked) {
    for (int c = 0; c < 3; ++c)
        if (QTableWidgetItem* item = m_grid.item(row, c)) {
            item->setBackground(checked ? kChecked : kUnchecked);
            item->setForeground(Qt::black);
        }
}

int ReportFileGrid::CountChecked() {
    int n = 0;
    for (int r = 0; r < m_files.m_nFiles; ++r) {
        const QTableWidgetItem* item = m_grid.item(r, 1);
        const bool on = item && item->checkState() == Qt::Checked;
        // Each flag is overwritten from the table, so a flag set in the list directly is replaced
        // at the next count.
        m_files.m_aFileSel[static_cast<std::size_t>(r)] = on ? "1" : "0";
        n += on ? 1 : 0;
    }
    return n;
}

void ReportFileGrid::CheckAllFiles(bool checked) {
    // The flag keeps each setCheckState and repaint from reaching OnItemChanged, which would
    // recount once per row; one count runs at the end.
    m_filling = true;
    for (int r = 0; r < m_files.m_nFiles; ++r)
        if (QTableWidgetItem* item = m_grid.item(r, 1)) {
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            PaintRow(r, checked);
        }
    m_filling = false;
    ShowSelectionCount(CountChecked());
}

void ReportFileGrid::ShowSelectionCount(int n) {
    QString text;
    // Zero, one and more each have their own resource text; for more, "%d" becomes the count, e.g.
    // 3. A negative n leaves the label empty.
    if (n == 0)
        text = Res(134);
    else if (n == 1)
        text = Res(135);
    else if (n > 1)
        text = Res(136).replace(QLatin1String("%d"), QString::number(n));
    SetRunTimeText(&m_status, text);
}

bool ReportFileGrid::AnyChecked() {
    if (CountChecked() > 0)
        return true;
    ShowMessageBox(theApp.LoadResString(145));
    return false;
}

void ReportFileGrid::OnItemChanged(QTableWidgetItem* item) {
    // Changes made by the code itself, other columns and rows past the list (the placeholder row)
    // are ignored.
    if (m_filling || !item || item->column() != 1 || item->row() >= m_files.m_nFiles)
        return;
    // PaintRow's background changes raise itemChanged again; the flag stops that from recursing
    // into this handler.
    m_filling = true;
    PaintRow(item->row(), item->checkState() == Qt::Checked);
    m_filling = false;
    ShowSelectionCount(CountChecked());
}

void ReportFileGrid::OnHeaderClicked(int column) {
    if (column != 1 || m_files.m_nFiles == 0)
        return;
    // With 3 files and 2 checked, a click checks all three; with all 3 checked, it clears them.
    CheckAllFiles(CountChecked() < m_files.m_nFiles);
}

namespace report {

void SetControlText(QWidget* control, const QString& text) {
    // Controls of any other type are left unchanged.
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(control))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(control))
        g->setTitle(text);
}

void PaintStatus(QLabel& status, const std::string& text, const std::string& folder) {
    SetRunTimeText(&status, QString::fromStdString(text), QString::fromStdString(folder));
    status.repaint();
}

void PaintProgress(QProgressBar& bar, int percent) {
    // Out-of-range values are pinned: 130 shows as 100, -5 as 0.
    bar.setValue(std::clamp(percent, 0, 100));
    bar.repaint();
}

} // namespace report
