#include "energy/DlgOrxExcel.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "reports/DlgExcel.h"
#include "reports/ReportFileGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

const int kKindIds[ExcelExport::kKinds] = {1050, 1051, 1052, 1053, 1054, 1055};

} // namespace

DlgOrxExcel::DlgOrxExcel(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(500, 330);
    // The image export's window without its ROI-note option.
    report::MakeExcelControls(*this, m_controls, false);
    m_grid = qobject_cast<QTableWidget*>(Control(1120));
    m_status = qobject_cast<QLabel*>(Control(1320));
    m_progress = qobject_cast<QProgressBar*>(Control(1163));

    m_fileGrid = new ReportFileGrid(*m_grid, *m_status, *this);
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(1414), &QPushButton::clicked, this, [this] { CheckAllFiles(true); });
    connect(button(1433), &QPushButton::clicked, this, [this] { CheckAllFiles(false); });
    connect(button(1310), &QPushButton::clicked, this, &DlgOrxExcel::OnNext);
    connect(button(1338), &QPushButton::clicked, this, &DlgOrxExcel::OnSelect);
    connect(button(1342), &QPushButton::clicked, this, &DlgOrxExcel::OnExport);
    connect(button(2), &QPushButton::clicked, this, &QDialog::reject);
}

// Closing writes nothing: the workbook was written by the run.
DlgOrxExcel::~DlgOrxExcel() = default;

QWidget* DlgOrxExcel::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QCheckBox* DlgOrxExcel::Check(int id) const {
    return qobject_cast<QCheckBox*>(Control(id));
}

int DlgOrxExcel::DoModal() {
    OnInitDialog();
    return exec();
}

bool DlgOrxExcel::OnInitDialog() {
    SetControlTexts();
    ShowPage(0);
    ShowPage(1);
    setWindowIcon(QApplication::windowIcon());
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_dImgScale = 1.0;
    qobject_cast<QRadioButton*>(Control(1177))->setChecked(true);
    Control(1342)->setEnabled(true);
    m_fileGrid->InitGrid();
    ListProjectFiles();
    m_fileGrid->FillGrid();
    CheckAllFiles(true);
    return true;
}

void DlgOrxExcel::SetControlTexts() {
    setWindowTitle(QStringLiteral("Export risultati su Excel"));
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(1345, Res(190));
    text(1414, Res(191));
    text(1433, Res(192));
    text(1310, Res(205));
    text(1338, Res(204));
    text(1091, Res(193));
    for (int k = 0; k < kKinds - 1; ++k)
        text(kKindIds[k], Res(194 + static_cast<unsigned>(k)));
    text(1055, QStringLiteral("Risutati TEST AREA dell'immagine"));
    text(1456, Res(189));
    text(1457, Res(189));
    text(1455, Res(187));
    text(1098, Res(163));
    text(1342, Res(203));
    text(2, Res(201));
}

void DlgOrxExcel::ShowPage(int page) {
    report::ShowExcelPage(m_controls, page, m_bProject);
}

void DlgOrxExcel::ListProjectFiles() {
    // Every file of the project: the run decides what each one gives.
    ReportFiles::ListProjectFiles(true);
}

void DlgOrxExcel::CheckAllFiles(bool checked) {
    m_fileGrid->CheckAllFiles(checked);
}

void DlgOrxExcel::ShowSelectionCount(int n) {
    m_fileGrid->ShowSelectionCount(n);
}

int DlgOrxExcel::CountChecked() {
    return m_fileGrid->CountChecked();
}

void DlgOrxExcel::OnNext() {
    if (m_fileGrid->AnyChecked()) {
        ShowPage(0);
        ShowPage(2);
    }
}

void DlgOrxExcel::OnSelect() {
    ShowPage(0);
    ShowPage(1);
}

void DlgOrxExcel::OnExport() {
    bool any = false;
    for (int k = 0; k < kKinds; ++k) {
        m_bKind[k] = Check(kKindIds[k])->isChecked();
        any = any || m_bKind[k];
    }
    if (!any) {
        ShowMessageBox(theApp.LoadResString(144));
        return;
    }
    if (CountChecked() < 1) {
        ShowMessageBox(theApp.LoadResString(145));
        return;
    }
    m_bVisUnderImage = Check(1456)->isChecked();
    m_bVisUnderScale = Check(1457)->isChecked();
    ShowPage(3);
    // The run keeps the window to itself: nothing else runs until it ends.
    Control(2)->setEnabled(false);
    Control(1342)->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = Export();
    QApplication::restoreOverrideCursor();
    Control(2)->setEnabled(true);
    Control(1342)->setEnabled(!done);
}

double DlgOrxExcel::ChosenScale() const {
    if (qobject_cast<QRadioButton*>(Control(1114))->isChecked())
        return 1.5;
    if (qobject_cast<QRadioButton*>(Control(1116))->isChecked())
        return 2.0;
    return 1.0;
}

bool DlgOrxExcel::ChosenDrawProfile() const {
    return Check(1455)->isChecked();
}

void DlgOrxExcel::SetStatus(const std::string& text) {
    report::PaintStatus(*m_status, text);
}

void DlgOrxExcel::SetProgress(int percent) {
    report::PaintProgress(*m_progress, percent);
}
