/*
 * Builds and runs the Excel export window on top of the shared report dialog. MakeExcelControls
 * creates the controls of both pages at once, each registered by id in the dialog's map, and
 * ShowPage shows or hides them by those ids. OnInitDialog picks the starting page and fills it.
 * OnExport copies the chosen kinds and picture options into the ExcelExport run and starts it
 * locked. The ROI note box writes the app-wide flag that the run reads when it draws ROI numbers.
 */
#include "reports/ExcelReportDialog.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "reports/ReportControls.h"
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

// Reads a resource text by its number through the application.
QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

template <class W>
W* Add(QDialog& dialog, std::map<int, QWidget*>& controls, int id, int x, int y, int cx, int cy) {
    // The dialog is the widget's parent, so Qt deletes it with the dialog; the map only looks it
    // up.
    auto* w = new W(&dialog);
    w->setGeometry(x, y, cx, cy);
    controls[id] = w;
    return w;
}

} // namespace

namespace report {

void MakeExcelControls(QDialog& dialog, std::map<int, QWidget*>& controls, bool roiNote) {
    // The file page.
    Add<QLabel>(dialog, controls, kFilesCaption, 12, 6, 70, 18);
    Add<QPushButton>(dialog, controls, kExcelCheckAll, 86, 4, 60, 22);
    Add<QPushButton>(dialog, controls, kExcelClearAll, 150, 4, 60, 22);
    Add<QTableWidget>(dialog, controls, kFileGrid, 10, 30, 480, 220);
    Add<QPushButton>(dialog, controls, kNextPage, 400, 290, 90, 26);
    // The sheet page.
    Add<QGroupBox>(dialog, controls, kFormatsCaption, 10, 6, 370, 214);
    for (int k = 0; k < ExcelExport::kKinds; ++k) {
        // Kind rows are 32 pixels apart starting at 22, so kind 0 sits at 22 and kind 5 at 182.
        Add<QGroupBox>(dialog, controls, kFirstKindFrame + k, 16, 22 + 32 * k, 358, 30);
        // The first two kinds share their row with a "with visible" option.
        Add<QCheckBox>(dialog, controls, kFirstKind + k, 24, 28 + 32 * k, k < 2 ? 210 : 340, 20);
    }
    Add<QCheckBox>(dialog, controls, kVisibleUnderImage, 250, 28, 120, 20);
    Add<QCheckBox>(dialog, controls, kVisibleUnderScale, 250, 60, 120, 20);
    Add<QCheckBox>(dialog, controls, kDrawProfile, 10, 226, 370, 20);
    if (roiNote)
        Add<QCheckBox>(dialog, controls, kRoiNote, 10, 248, 370, 20);
    Add<QGroupBox>(dialog, controls, kExcelScaleFrame, 390, 80, 100, 100);
    const char* scales[3] = {"1:1", "1.5:1", "2:1"};
    const int scaleIds[3] = {kScaleOne, kScaleOneHalf, kScaleTwo};
    // The three scale buttons stack 24 pixels apart from 102, and their labels are set here rather
    // than from resources.
    for (int i = 0; i < 3; ++i)
        Add<QRadioButton>(dialog, controls, scaleIds[i], 400, 102 + 24 * i, 80, 20)
            ->setText(QString::fromLatin1(scales[i]));
    Add<QPushButton>(dialog, controls, kExportButton, 400, 8, 90, 26);
    Add<QPushButton>(dialog, controls, kCancel, 400, 40, 90, 26);
    Add<QPushButton>(dialog, controls, kSelectFiles, 10, 290, 90, 26);
    Add<QLabel>(dialog, controls, kStatusLine, 10, 270, 480, 18);
    Add<QProgressBar>(dialog, controls, kProgressBar, 110, 292, 280, 22)->setTextVisible(false);
}

} // namespace report

ExcelReportDialog::ExcelReportDialog(ExcelExport& run, QWidget* parent, bool roiNote)
    : ReportDialog(run, parent), m_excel(run) {
    setFixedSize(500, 330);
    // The controls must exist before WireControls, which looks them up by id to build the file
    // grid and connect the buttons.
    report::MakeExcelControls(*this, m_controls, roiNote);
    WireControls(report::kExcelCheckAll, report::kExcelClearAll);
    connect(qobject_cast<QPushButton*>(Control(report::kExportButton)), &QPushButton::clicked, this,
            &ExcelReportDialog::OnExport);
    // The ROI note box exists only when roiNote was given, so the connect is skipped otherwise.
    if (QCheckBox* note = Check(report::kRoiNote))
        connect(note, &QCheckBox::clicked, this, &ExcelReportDialog::OnRoiNote);
}

// Closing writes nothing: the workbooks were written by the run.
ExcelReportDialog::~ExcelReportDialog() = default;

QCheckBox* ExcelReportDialog::Check(int id) const {
    return qobject_cast<QCheckBox*>(Control(id));
}

bool ExcelReportDialog::OnInitDialog() {
    SetControlTexts();
    // Page 0 hides every control; the next call then shows the file page or, without one, the
    // sheet page.
    ShowPage(0);
    ShowPage(HasFilePage() ? 1 : 2);
    ResetRunControls();
    // Matches the 1:1 button that ResetRunControls checks.
    m_excel.m_dImgScale = 1.0;
    if (HasFilePage()) {
        FillFilePage();
    } else {
        // With only the active image, the subclass turns off the kinds it cannot give, and the
        // count shows that single file.
        EnableForActiveImage();
        ShowSelectionCount(1);
    }
    return true;
}

QString ExcelReportDialog::KindText(int kind) const {
    // Kind texts are consecutive resources: kind 0 is 194 and kind 5 is 199.
    return Res(194 + static_cast<unsigned>(kind));
}

void ExcelReportDialog::SetControlTexts() {
    // Uses the check-all and clear-all ids stored by WireControls, so it must run after the
    // constructor.
    SetCommonTexts(Title());
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(report::kFormatsCaption, Res(193));
    for (int k = 0; k < ExcelExport::kKinds; ++k)
        text(report::kFirstKind + k, KindText(k));
    text(report::kVisibleUnderImage, Res(189));
    text(report::kVisibleUnderScale, Res(189));
    text(report::kDrawProfile, Res(187));
    if (QCheckBox* note = Check(report::kRoiNote)) {
        note->setText(QStringLiteral("ID ROI su note img"));
        // The box starts from the current app-wide flag.
        note->setChecked(theApp.ROI_NOTE != 0);
    }
    text(report::kExcelScaleFrame, Res(163));
}

void ExcelReportDialog::ShowPage(int page) {
    using namespace report;
    // The list names six kind frames and six kind boxes; ids with no control, such as the ROI note
    // when it was not made, are passed over.
    ShowControls(page, {kFormatsCaption,
                        kFirstKindFrame,
                        kFirstKindFrame + 1,
                        kFirstKindFrame + 2,
                        kFirstKindFrame + 3,
                        kFirstKindFrame + 4,
                        kFirstKindFrame + 5,
                        kExcelScaleFrame,
                        kExportButton,
                        kCancel,
                        kFirstKind,
                        kFirstKind + 1,
                        kFirstKind + 2,
                        kFirstKind + 3,
                        kFirstKind + 4,
                        kFirstKind + 5,
                        kRoiNote,
                        kDrawProfile,
                        kVisibleUnderImage,
                        kVisibleUnderScale,
                        kScaleOne,
                        kScaleOneHalf,
                        kScaleTwo,
                        kStatusLine});
}

void ExcelReportDialog::OnRoiNote() {
    // Writes the app-wide flag at the click, so it takes effect even if the export is cancelled.
    theApp.ROI_NOTE = Check(report::kRoiNote)->isChecked() ? 1 : 0;
}

void ExcelReportDialog::OnExport() {
    // A box counts only while the window offers it.
    auto on = [this](int id) { return Check(id)->isEnabled() && Check(id)->isChecked(); };
    bool any = false;
    for (int k = 0; k < ExcelExport::kKinds; ++k) {
        // A disabled kind counts as unchecked even if its box is ticked, so kinds the image cannot
        // give are never exported.
        m_excel.m_bKind[k] = on(report::kFirstKind + k);
        any = any || m_excel.m_bKind[k];
    }
    if (!any) {
        ShowMessageBox(theApp.LoadResString(144));
        return;
    }
    m_excel.m_bVisUnderImage = on(report::kVisibleUnderImage);
    m_excel.m_bVisUnderScale = on(report::kVisibleUnderScale);
    // The checks run in order and each failure stops without running: no kind, then no file, then
    // no active document.
    if (HasFilePage() && CountCheckedFiles() < 1) {
        ShowMessageBox(theApp.LoadResString(145));
        return;
    }
    if (!TakeActiveFile())
        return;
    RunLocked([this] { return m_excel.Export(); });
}

bool ExcelReportDialog::ChosenDrawProfile() const {
    // Read by the run's StartRun at the start of each export.
    return Check(report::kDrawProfile)->isChecked();
}
