/*
 * Builds the Word report window and ties it to a WordRun. MakeWordControls creates every widget at
 * a fixed dialog-unit place and records it by id. The constructor then connects the tab bar, the
 * section check box, the edit and refresh buttons and Export to the handlers. OnInitDialog fills
 * the template combos before the subclass sets up its sections. Each tab is one section: its combo
 * names the template, its icon and check box mirror SectionFlag, and Export copies the combo texts
 * into the run and starts ExportPrj.
 */
#include "reports/WordReportDialog.h"

#include "app/controls/CTransparentStatic.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "reports/OfficeServers.h"
#include "reports/ReportControls.h"
#include "reports/ReportFileGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>

namespace {

QString Res(unsigned id) {
    // Resource texts come from the application as std::string and are converted for Qt here.
    return QString::fromStdString(theApp.LoadResString(id));
}

} // namespace

namespace report {

void MakeWordControls(QDialog& dialog, WordControls& c, bool roiIdOption,
                      const int description[4]) {
    // Converts dialog units to pixels, 3/2 across and 13/8 down, and records the widget under its
    // id. For example, the grid at 7,14 sized 312x120 becomes 10,22 sized 468x195 in the 489x275
    // window.
    auto place = [&](QWidget* w, int id, int x, int y, int cx, int cy) {
        // Dialog units of the 8-point dialog font.
        w->setGeometry(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
        c.byId[id] = w;
    };
    // First made, lowest: the grid of the file page covers the scale's frame.
    place(new QGroupBox(&dialog), kScaleFrame, 265, 75, 53, 58);
    c.tabs = new QTabBar(&dialog);
    // Six tabs in the width the dialog gives them.
    c.tabs->setIconSize(QSize(10, 10));
    c.tabs->setExpanding(false);
    place(c.tabs, kSectionTabs, 7, 15, 254, 14);
    c.grid = new QTableWidget(&dialog);
    place(c.grid, kFileGrid, 7, 14, 312, 120);
    place(new QLabel(&dialog), kFilesCaption, 10, 4, 32, 8);
    place(new QPushButton(&dialog), kWordCheckAll, 44, 2, 26, 11);
    place(new QPushButton(&dialog), kWordClearAll, 74, 2, 26, 11);
    place(new QPushButton(&dialog), kNextPage, 259, 153, 60, 14);
    place(new QPushButton(&dialog), kSelectFiles, 6, 153, 60, 14);
    c.status = new QLabel(&dialog);
    place(c.status, kStatusLine, 7, 138, 312, 12);
    c.progress = new QProgressBar(&dialog);
    c.progress->setTextVisible(false);
    place(c.progress, kProgressBar, 7, 153, 312, 15);
    // All six template combos share one place; ShowSectionDescription shows only the current tab's
    // one.
    for (int s = 0; s < 6; ++s) {
        c.combo[s] = new QComboBox(&dialog);
        c.combo[s]->setEditable(true);
        c.combo[s]->setInsertPolicy(QComboBox::NoInsert);
        place(c.combo[s], kTemplateCombo + s, 30, 113, 190, 13);
    }
    c.refresh = new QPushButton(&dialog);
    c.refresh->setFlat(true);
    c.refresh->setIcon(dialog.style()->standardIcon(QStyle::SP_BrowserReload));
    place(c.refresh, kRefreshTemplates, 12, 113, 16, 13);
    place(new QPushButton(&dialog), kEditTemplate, 225, 113, 30, 13);
    place(new QLabel(&dialog), kFormatsCaption, 8, 3, 115, 8);
    c.description = new CTransparentStatic(&dialog);
    c.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(c.description, kSectionDescription, description[0], description[1], description[2],
          description[3]);
    c.active = new QCheckBox(&dialog);
    place(c.active, kSectionOn, 14, 37, 237, 10);
    // Without the option no ROI-number box is made, so m_ui.roiId stays null and byId has no
    // kRoiNumbers entry.
    if (roiIdOption) {
        c.roiId = new QCheckBox(&dialog);
        place(c.roiId, kRoiNumbers, 14, 51, 237, 11);
    }
    const char* scales[3] = {"1:1", "1.5:1", "2:1"};
    const int scaleIds[3] = {kScaleOne, kScaleOneHalf, kScaleTwo};
    // The three scale buttons stack 15 units apart inside the scale frame at 265,75.
    for (int i = 0; i < 3; ++i) {
        c.scale[i] = new QRadioButton(QString::fromLatin1(scales[i]), &dialog);
        place(c.scale[i], scaleIds[i], 278, 86 + 15 * i, 33, 10);
    }
    c.exportButton = new QPushButton(&dialog);
    place(c.exportButton, kExportButton, 269, 7, 50, 14);
    c.cancel = new QPushButton(&dialog);
    place(c.cancel, kCancel, 269, 24, 50, 14);
}

// Drawn on a 10x10 transparent pixmap to match the tab bar's icon size: a two-segment green tick,
// or a red cross of two diagonals.
QIcon WordTabIcon(bool on) {
    QPixmap pm(10, 10);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (on) {
        p.setPen(QPen(QColor(0, 160, 0), 2));
        p.drawPolyline(QPolygon({QPoint(1, 5), QPoint(4, 8), QPoint(9, 1)}));
    } else {
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(1, 1, 8, 8);
        p.drawLine(8, 1, 1, 8);
    }
    return QIcon(pm);
}

} // namespace report

WordReportDialog::WordReportDialog(WordRun& run, QWidget* parent, bool roiIdOption,
                                   const int description[4])
    : ReportDialog(run, parent), m_word(run) {
    setFixedSize(489, 275);
    report::MakeWordControls(*this, m_ui, roiIdOption, description);
    // The base dialog gets the same id map, so its Control and ShowControls calls reach these
    // widgets.
    m_controls = m_ui.byId;
    WireControls(report::kWordCheckAll, report::kWordClearAll);
    // A tab change only refreshes what is shown; the section flags change only through the check
    // box below.
    connect(m_ui.tabs, &QTabBar::currentChanged, this, &WordReportDialog::OnTabChange);
    connect(m_ui.active, &QCheckBox::clicked, this, &WordReportDialog::OnActiveFormat);
    connect(qobject_cast<QPushButton*>(Control(report::kEditTemplate)), &QPushButton::clicked, this,
            &WordReportDialog::OnEditTemplate);
    connect(m_ui.refresh, &QPushButton::clicked, this, &WordReportDialog::ListTemplates);
    connect(m_ui.exportButton, &QPushButton::clicked, this, &WordReportDialog::OnExport);
}

WordReportDialog::~WordReportDialog() = default;

int WordReportDialog::CurrentTab() const {
    return m_ui.tabs->currentIndex();
}

void WordReportDialog::SetCurrentTab(int tab) {
    m_ui.tabs->setCurrentIndex(tab);
}

bool WordReportDialog::OnInitDialog() {
    SetControlTexts();
    ResetRunControls();
    // Each opening of the window starts the picture scale at 1:1 again.
    m_word.m_dImgScale = 1.0;
    // The combos are filled before InitSections, so a subclass setting up its sections already
    // finds each section's remembered template selected.
    ListTemplates();
    InitSections();
    return true;
}

void WordReportDialog::SetControlTexts() {
    SetCommonTexts(Title());
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(report::kEditTemplate, Res(246));
    text(report::kScaleFrame, Res(163));
    text(report::kFormatsCaption, Res(247));
    text(report::kSectionOn, Res(248));
}

void WordReportDialog::SetupTabs() {
    // The blocker keeps removeTab and addTab from firing currentChanged, which would run
    // OnTabChange on a half-built bar; the description is shown once by hand at the end.
    const QSignalBlocker block(m_ui.tabs);
    while (m_ui.tabs->count() > 0)
        m_ui.tabs->removeTab(0);
    for (int s = 0; s < m_word.SectionCount(); ++s)
        m_ui.tabs->addTab(report::WordTabIcon(m_word.SectionFlag(s) != 0), TabLabel(s));
    m_ui.tabs->setCurrentIndex(0);
    ShowSectionDescription();
}

void WordReportDialog::ShowSectionDescription() {
    // Every combo is hidden first, so with no valid tab none of them shows.
    for (QComboBox* c : m_ui.combo)
        c->hide();
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= m_word.SectionCount())
        return;
    m_ui.description->SetWindowText(SectionDescription(tab));
    m_ui.combo[tab]->show();
    // The check box mirrors the section's flag, but SectionSwitchable decides whether the user may
    // change it; SectionShown runs last, after everything is updated.
    m_ui.active->setChecked(m_word.SectionFlag(tab) != 0);
    m_ui.active->setEnabled(SectionSwitchable(tab));
    SectionShown(tab);
}

void WordReportDialog::ShowPage(int page) {
    using namespace report;
    // The scale's frame stays: the file page's grid covers it.
    ShowControls(page,
                 {kSectionTabs, kRefreshTemplates, kFormatsCaption, kSectionDescription,
                  kEditTemplate, kSectionOn, kRoiNumbers, kExportButton, kCancel, kScaleOne,
                  kScaleOneHalf, kScaleTwo, kStatusLine},
                 kScaleFrame);
    // Entering the template page refreshes the current tab's combo, description and check box.
    if (page == 2)
        ShowSectionDescription();
}

void WordReportDialog::ListTemplates() {
    for (int s = 0; s < m_word.SectionCount(); ++s) {
        QComboBox* combo = m_ui.combo[s];
        combo->clear();
        const std::vector<std::string> names =
            report::ListTemplateNames(m_word.m_strDotFolder, SectionMask(s));
        for (const std::string& n : names)
            combo->addItem(QString::fromStdString(n));
        const int index = report::RememberedIndex(names, RememberedTemplate(s));
        combo->setCurrentIndex(index);
        // With no remembered template in the list, the index is -1 and the edit text is cleared,
        // so a name from an earlier listing does not remain.
        if (index < 0)
            combo->setEditText(QString());
    }
}

void WordReportDialog::OnTabChange() {
    ShowSectionDescription();
}

void WordReportDialog::OnActiveFormat() {
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= m_word.SectionCount())
        return;
    // The flag is written through the reference SectionFlag returns, so the run sees the change at
    // once.
    m_word.SectionFlag(tab) = m_ui.active->isChecked() ? 1 : 0;
    m_ui.tabs->setTabIcon(tab, report::WordTabIcon(m_word.SectionFlag(tab) != 0));
}

void WordReportDialog::OnEditTemplate() {
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= m_word.SectionCount())
        return;
    const std::string name = m_ui.combo[tab]->currentText().toStdString();
    // Only a template of the folder that the tab lists is opened.
    const std::string path =
        report::EditableTemplate(m_word.m_strDotFolder, name, SectionMask(tab));
    // EditableTemplate gives an empty path for a name that is not one of the tab's templates, and
    // then nothing opens.
    if (path.empty())
        return;
    std::string error;
    // A failure to open the editor is only logged; the window shows nothing.
    if (!office::EditTemplate(path, error))
        theApp.WriteLog(m_word.LogName() + "::OnEditTemplate() " + error);
}

void WordReportDialog::OnExport() {
    bool any = false;
    for (int s = 0; s < m_word.SectionCount(); ++s)
        any = any || m_word.SectionFlag(s) != 0;
    // With every section off there is nothing to export, so the run is not started.
    if (!any) {
        ShowMessageBox(theApp.LoadResString(249));
        return;
    }
    if (!TakeActiveFile())
        return;
    // The combo text, typed or chosen, becomes the section's template name; an empty text later
    // gives an empty TemplatePath, and the section then makes no page.
    for (int s = 0; s < m_word.SectionCount(); ++s)
        m_word.m_strDotName[s] = m_ui.combo[s]->currentText().toStdString();
    const std::string binary = m_word.BinaryTemplateInUse();
    // A section that is on with a binary Word template stops the export before any document is
    // opened.
    if (!binary.empty()) {
        ShowMessageBox(report::FormatText(theApp.LoadResString(63370), binary));
        return;
    }
    // ExportPrj runs through RunLocked, which receives its boolean result.
    RunLocked([this] { return m_word.ExportPrj(); });
}
