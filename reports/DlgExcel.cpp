#include "reports/DlgExcel.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CQuvaDoc.h"
#include "reports/ReportFileGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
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

template <class W>
W* Add(QDialog& dialog, std::map<int, QWidget*>& controls, int id, int x, int y, int cx, int cy) {
    auto* w = new W(&dialog);
    w->setGeometry(x, y, cx, cy);
    controls[id] = w;
    return w;
}

} // namespace

namespace report {

void MakeExcelControls(QDialog& dialog, std::map<int, QWidget*>& controls, bool roiNote) {
    // The file page.
    Add<QLabel>(dialog, controls, 1345, 12, 6, 70, 18);
    Add<QPushButton>(dialog, controls, 1414, 86, 4, 60, 22);
    Add<QPushButton>(dialog, controls, 1433, 150, 4, 60, 22);
    Add<QTableWidget>(dialog, controls, 1120, 10, 30, 480, 220);
    Add<QPushButton>(dialog, controls, 1310, 400, 290, 90, 26);
    // The sheet page.
    Add<QGroupBox>(dialog, controls, 1091, 10, 6, 370, 214);
    for (int k = 0; k < ExcelExport::kKinds; ++k) {
        Add<QGroupBox>(dialog, controls, 1092 + k, 16, 22 + 32 * k, 358, 30);
        // The first two kinds share their row with a "with visible" option.
        Add<QCheckBox>(dialog, controls, kKindIds[k], 24, 28 + 32 * k, k < 2 ? 210 : 340, 20);
    }
    Add<QCheckBox>(dialog, controls, 1456, 250, 28, 120, 20);
    Add<QCheckBox>(dialog, controls, 1457, 250, 60, 120, 20);
    Add<QCheckBox>(dialog, controls, 1455, 10, 226, 370, 20);
    if (roiNote)
        Add<QCheckBox>(dialog, controls, 1056, 10, 248, 370, 20);
    Add<QGroupBox>(dialog, controls, 1098, 390, 80, 100, 100);
    const char* scales[3] = {"1:1", "1.5:1", "2:1"};
    const int scaleIds[3] = {1177, 1114, 1116};
    for (int i = 0; i < 3; ++i)
        Add<QRadioButton>(dialog, controls, scaleIds[i], 400, 102 + 24 * i, 80, 20)
            ->setText(QString::fromLatin1(scales[i]));
    Add<QPushButton>(dialog, controls, 1342, 400, 8, 90, 26);
    Add<QPushButton>(dialog, controls, 2, 400, 40, 90, 26);
    Add<QPushButton>(dialog, controls, 1338, 10, 290, 90, 26);
    Add<QLabel>(dialog, controls, 1320, 10, 270, 480, 18);
    Add<QProgressBar>(dialog, controls, 1163, 110, 292, 280, 22)->setTextVisible(false);
}

void ShowExcelPage(const std::map<int, QWidget*>& controls, int page, bool project) {
    static const int kFilePage[] = {1120, 1414, 1433, 1345, 1320, 1310};
    static const int kSheetPage[] = {1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098,
                                     1342, 2,    1050, 1051, 1052, 1053, 1054, 1055,
                                     1056, 1455, 1456, 1457, 1177, 1114, 1116, 1320};
    auto visible = [&](int id, bool on) {
        const auto it = controls.find(id);
        if (it != controls.end())
            it->second->setVisible(on);
    };
    switch (page) {
    case 0:
        for (int id : kFilePage)
            visible(id, false);
        for (int id : kSheetPage)
            visible(id, false);
        visible(1338, false);
        visible(1163, false);
        break;
    case 1:
        for (int id : kFilePage)
            visible(id, true);
        break;
    case 2:
        for (int id : kSheetPage)
            visible(id, true);
        visible(1338, project);
        break;
    case 3:
        visible(1338, false);
        visible(1163, true);
        break;
    default:
        break;
    }
}

} // namespace report

DlgExcel::DlgExcel(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(500, 330);
    report::MakeExcelControls(*this, m_controls, true);
    m_grid = qobject_cast<QTableWidget*>(Control(1120));
    m_status = qobject_cast<QLabel*>(Control(1320));
    m_progress = qobject_cast<QProgressBar*>(Control(1163));

    m_fileGrid = new ReportFileGrid(*m_grid, *m_status, *this);
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(1414), &QPushButton::clicked, this, [this] { CheckAllFiles(true); });
    connect(button(1433), &QPushButton::clicked, this, [this] { CheckAllFiles(false); });
    connect(button(1310), &QPushButton::clicked, this, &DlgExcel::OnNext);
    connect(button(1338), &QPushButton::clicked, this, &DlgExcel::OnSelect);
    connect(button(1342), &QPushButton::clicked, this, &DlgExcel::OnExport);
    connect(button(2), &QPushButton::clicked, this, &QDialog::reject);
    connect(Check(1056), &QCheckBox::clicked, this, &DlgExcel::OnRoiNote);
}

DlgExcel::~DlgExcel() = default;

QWidget* DlgExcel::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

QCheckBox* DlgExcel::Check(int id) const {
    return qobject_cast<QCheckBox*>(Control(id));
}

int DlgExcel::DoModal() {
    OnInitDialog();
    return exec();
}

bool DlgExcel::OnInitDialog() {
    SetControlTexts();
    ShowPage(0);
    ShowPage(m_bProject ? 1 : 2);
    setWindowIcon(QApplication::windowIcon());
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_dImgScale = 1.0;
    qobject_cast<QRadioButton*>(Control(1177))->setChecked(true);
    Control(1342)->setEnabled(true);
    if (m_bProject) {
        m_fileGrid->InitGrid();
        ListProjectFiles();
        m_fileGrid->FillGrid();
        CheckAllFiles(true);
    } else {
        for (int id : {1050, 1051, 1052, 1053, 1054, 1055, 1455, 1456, 1457})
            Control(id)->setEnabled(false);
        CQuvaDoc* doc = theApp.GetActiveDoc();
        const Enabling e =
            SingleImageEnabling(theApp.GetActiveImage(), doc ? doc->GetPathName() : std::string());
        for (int k = 0; k < kKinds; ++k)
            Control(kKindIds[k])->setEnabled(e.kind[k]);
        Control(1456)->setEnabled(e.visible);
        Control(1457)->setEnabled(e.visible);
        Control(1455)->setEnabled(e.drawProfile);
        ShowSelectionCount(1);
    }
    return true;
}

void DlgExcel::SetControlTexts() {
    setWindowTitle(Res(188));
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(1345, Res(190));
    text(1414, Res(191));
    text(1433, Res(192));
    text(1310, Res(205));
    text(1338, Res(204));
    text(1091, Res(193));
    for (int k = 0; k < kKinds; ++k)
        text(kKindIds[k], Res(194 + static_cast<unsigned>(k)));
    text(1456, Res(189));
    text(1457, Res(189));
    text(1455, Res(187));
    text(1056, QStringLiteral("ID ROI su note img"));
    Check(1056)->setChecked(theApp.ROI_NOTE != 0);
    text(1098, Res(163));
    text(1342, Res(203));
    text(2, Res(201));
}

void DlgExcel::ShowPage(int page) {
    report::ShowExcelPage(m_controls, page, m_bProject);
}

void DlgExcel::CheckAllFiles(bool checked) {
    m_fileGrid->CheckAllFiles(checked);
}

void DlgExcel::ShowSelectionCount(int n) {
    m_fileGrid->ShowSelectionCount(n);
}

int DlgExcel::CountChecked() {
    if (!m_bProject)
        return CheckedFiles();
    return m_fileGrid->CountChecked();
}

void DlgExcel::OnNext() {
    if (m_fileGrid->AnyChecked()) {
        ShowPage(0);
        ShowPage(2);
    }
}

void DlgExcel::OnSelect() {
    ShowPage(0);
    ShowPage(1);
}

void DlgExcel::OnRoiNote() {
    theApp.ROI_NOTE = Check(1056)->isChecked() ? 1 : 0;
}

void DlgExcel::OnExport() {
    bool any = false;
    for (int k = 0; k < kKinds; ++k) {
        QCheckBox* box = Check(kKindIds[k]);
        m_bKind[k] = box->isEnabled() && box->isChecked();
        any = any || m_bKind[k];
    }
    if (!any) {
        ShowMessageBox(theApp.LoadResString(144));
        return;
    }
    m_bVisUnderImage = Check(1456)->isEnabled() && Check(1456)->isChecked();
    m_bVisUnderScale = Check(1457)->isEnabled() && Check(1457)->isChecked();
    if (m_bProject) {
        if (CountChecked() < 1) {
            ShowMessageBox(theApp.LoadResString(145));
            return;
        }
    } else {
        CQuvaDoc* doc = theApp.GetActiveDoc();
        if (!doc)
            return;
        ClearFiles();
        AddFile(doc->GetPathName(), doc->GetTitle(), true);
    }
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

double DlgExcel::ChosenScale() const {
    if (qobject_cast<QRadioButton*>(Control(1114))->isChecked())
        return 1.5;
    if (qobject_cast<QRadioButton*>(Control(1116))->isChecked())
        return 2.0;
    return 1.0;
}

bool DlgExcel::ChosenDrawProfile() const {
    return Check(1455)->isChecked();
}

void DlgExcel::SetStatus(const std::string& text) {
    report::PaintStatus(*m_status, text);
}

void DlgExcel::SetProgress(int percent) {
    report::PaintProgress(*m_progress, percent);
}
