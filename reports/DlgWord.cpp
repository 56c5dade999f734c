#include "reports/DlgWord.h"

#include "app/controls/CTransparentStatic.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "reports/OfficeServers.h"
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
    return QString::fromStdString(theApp.LoadResString(id));
}

// Description lines of each tab.
const std::vector<unsigned> kDescription[WordReport::kSections] = {
    {260, 261, 262, 263, 265},      {266, 267, 268, 269, 270, 271}, {272, 273, 274, 275, 276, 276},
    {278, 279, 280, 281, 282, 283}, {284, 285, 286, 287, 288, 289}, {290, 291, 292, 293, 294, 295}};

} // namespace

namespace report {

void MakeWordControls(QDialog& dialog, WordControls& c, bool roiIdOption,
                      const int description[4]) {
    auto place = [&](QWidget* w, int id, int x, int y, int cx, int cy) {
        // Dialog units of the 8-point dialog font.
        w->setGeometry(x * 3 / 2, y * 13 / 8, cx * 3 / 2, cy * 13 / 8);
        c.byId[id] = w;
    };
    // First made, lowest: the grid of the file page covers the scale's frame.
    place(new QGroupBox(&dialog), 1095, 265, 75, 53, 58);
    c.tabs = new QTabBar(&dialog);
    // Six tabs in the width the dialog gives them.
    c.tabs->setIconSize(QSize(10, 10));
    c.tabs->setExpanding(false);
    place(c.tabs, 1343, 7, 15, 254, 14);
    c.grid = new QTableWidget(&dialog);
    place(c.grid, 1120, 7, 14, 312, 120);
    place(new QLabel(&dialog), 1345, 10, 4, 32, 8);
    place(new QPushButton(&dialog), 1441, 44, 2, 26, 11);
    place(new QPushButton(&dialog), 1450, 74, 2, 26, 11);
    place(new QPushButton(&dialog), 1310, 259, 153, 60, 14);
    place(new QPushButton(&dialog), 1338, 6, 153, 60, 14);
    c.status = new QLabel(&dialog);
    place(c.status, 1320, 7, 138, 312, 12);
    c.progress = new QProgressBar(&dialog);
    c.progress->setTextVisible(false);
    place(c.progress, 1163, 7, 153, 312, 15);
    for (int s = 0; s < 6; ++s) {
        c.combo[s] = new QComboBox(&dialog);
        c.combo[s]->setEditable(true);
        c.combo[s]->setInsertPolicy(QComboBox::NoInsert);
        place(c.combo[s], 1060 + s, 30, 113, 190, 13);
    }
    c.refresh = new QPushButton(&dialog);
    c.refresh->setFlat(true);
    c.refresh->setIcon(dialog.style()->standardIcon(QStyle::SP_BrowserReload));
    place(c.refresh, 1364, 12, 113, 16, 13);
    place(new QPushButton(&dialog), 1347, 225, 113, 30, 13);
    place(new QLabel(&dialog), 1091, 8, 3, 115, 8);
    c.description = new CTransparentStatic(&dialog);
    c.description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(c.description, 1166, description[0], description[1], description[2], description[3]);
    c.active = new QCheckBox(&dialog);
    place(c.active, 1050, 14, 37, 237, 10);
    if (roiIdOption) {
        c.roiId = new QCheckBox(&dialog);
        place(c.roiId, 1051, 14, 51, 237, 11);
    }
    const char* scales[3] = {"1:1", "1.5:1", "2:1"};
    const int scaleIds[3] = {1177, 1114, 1116};
    for (int i = 0; i < 3; ++i) {
        c.scale[i] = new QRadioButton(QString::fromLatin1(scales[i]), &dialog);
        place(c.scale[i], scaleIds[i], 278, 86 + 15 * i, 33, 10);
    }
    c.exportButton = new QPushButton(&dialog);
    place(c.exportButton, 1342, 269, 7, 50, 14);
    c.cancel = new QPushButton(&dialog);
    place(c.cancel, 2, 269, 24, 50, 14);
}

void ShowWordPage(const WordControls& c, int page, bool selectButton) {
    auto visible = [&](int id, bool on) {
        const auto it = c.byId.find(id);
        if (it != c.byId.end())
            it->second->setVisible(on);
    };
    switch (page) {
    case 0:
        // The scale's frame stays: the file page's grid covers it.
        for (int id :
             {1364, 1343, 1120, 1441, 1450, 1345, 1091, 1166, 1060, 1061, 1062, 1063, 1064,
              1065, 1347, 1342, 2,    1050, 1051, 1177, 1114, 1116, 1320, 1163, 1338, 1310})
            visible(id, false);
        break;
    case 1:
        for (int id : {1120, 1441, 1450, 1345, 1320, 1310})
            visible(id, true);
        break;
    case 2:
        for (int id : {1343, 1364, 1091, 1166, 1347, 1050, 1051, 1342, 2, 1177, 1114, 1116, 1320})
            visible(id, true);
        visible(1338, selectButton);
        break;
    case 3:
        visible(1338, false);
        visible(1163, true);
        break;
    default:
        break;
    }
}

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

DlgWord::DlgWord(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(489, 275);
    static const int kDescriptionPlace[4] = {12, 65, 244, 45};
    report::MakeWordControls(*this, m_ui, true, kDescriptionPlace);
    m_controls = m_ui.byId;
    m_grid = m_ui.grid;
    m_tabs = m_ui.tabs;
    for (int s = 0; s < kSections; ++s)
        m_combo[s] = m_ui.combo[s];
    m_description = m_ui.description;
    m_active = m_ui.active;
    m_roiId = m_ui.roiId;
    for (int i = 0; i < 3; ++i)
        m_scale[i] = m_ui.scale[i];
    m_status = m_ui.status;
    m_progress = m_ui.progress;
    m_export = m_ui.exportButton;
    m_cancel = m_ui.cancel;
    QPushButton* refresh = m_ui.refresh;

    m_fileGrid = new ReportFileGrid(*m_grid, *m_status, *this);
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(1441), &QPushButton::clicked, this, &DlgWord::OnCheckAll);
    connect(button(1450), &QPushButton::clicked, this, &DlgWord::OnClearAll);
    connect(button(1338), &QPushButton::clicked, this, &DlgWord::OnSelectFiles);
    connect(button(1310), &QPushButton::clicked, this, &DlgWord::OnNext);
    connect(m_tabs, &QTabBar::currentChanged, this, &DlgWord::OnTabChange);
    connect(m_active, &QCheckBox::clicked, this, &DlgWord::OnActiveFormat);
    connect(m_roiId, &QCheckBox::clicked, this, &DlgWord::OnRoiIdOption);
    connect(button(1347), &QPushButton::clicked, this, &DlgWord::OnEditTemplate);
    connect(refresh, &QPushButton::clicked, this, &DlgWord::ListTemplates);
    connect(m_export, &QPushButton::clicked, this, &DlgWord::OnExport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closing writes nothing: the report was saved by the run and may be open
// in another program, whose edits a further save would overwrite.
DlgWord::~DlgWord() = default;

QWidget* DlgWord::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

int DlgWord::CurrentTab() const {
    return m_tabs->currentIndex();
}

void DlgWord::SetCurrentTab(int tab) {
    m_tabs->setCurrentIndex(tab);
}

int DlgWord::DoModal() {
    OnInitDialog();
    return exec();
}

bool DlgWord::OnInitDialog() {
    SetControlTexts();
    setWindowIcon(QApplication::windowIcon());
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_dImgScale = 1.0;
    m_scale[0]->setChecked(true);
    m_export->setEnabled(true);
    ListTemplates();
    if (m_bProject || m_bOpenDocs) {
        SetAllSections();
        SetupTabs();
        m_fileGrid->InitGrid();
        if (m_bProject)
            ListProjectFiles();
        else
            ListOpenDocuments();
        m_fileGrid->FillGrid();
        CheckAllFiles(true);
        ShowPage(0);
        ShowPage(1);
    } else {
        SetSingleImageSections(theApp.GetActiveImage());
        SetupTabs();
        ShowPage(0);
        ShowPage(2);
        ShowSelectionCount(1);
    }
    return true;
}

void DlgWord::SetControlTexts() {
    setWindowTitle(Res(239));
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(1345, Res(190));
    text(1441, Res(191));
    text(1450, Res(192));
    text(1347, Res(246));
    text(1095, Res(163));
    text(1091, Res(247));
    text(1050, Res(248));
    text(1051, QStringLiteral("Stampa ID ROI al posto delle note"));
    m_roiId->setChecked(theApp.ROI_NOTE != 0);
    text(1342, Res(203));
    text(2, Res(201));
    text(1338, Res(204));
    text(1310, Res(205));
}

void DlgWord::SetupTabs() {
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (int s = 0; s < kSections; ++s)
        m_tabs->addTab(report::WordTabIcon(SectionFlag(s) != 0), Res(kSectionInfo[s].label));
    m_tabs->setCurrentIndex(0);
    ShowSectionDescription();
}

void DlgWord::ShowSectionDescription() {
    for (QComboBox* c : m_combo)
        c->hide();
    const int tab = std::max(0, m_tabs->currentIndex());
    QString text;
    for (unsigned id : kDescription[tab])
        text += Res(id) + QLatin1Char('\n');
    m_description->SetWindowText(text);
    m_combo[tab]->show();
    m_active->setChecked(SectionFlag(tab) != 0);
    m_active->setEnabled(tab == 0 || SectionAvailable(tab));
    m_roiId->setVisible(tab == Roi);
}

void DlgWord::ShowPage(int page) {
    report::ShowWordPage(m_ui, page, m_bProject || m_bOpenDocs);
    if (page == 2)
        ShowSectionDescription();
}

void DlgWord::ListTemplates() {
    for (int s = 0; s < kSections; ++s) {
        QComboBox* combo = m_combo[s];
        combo->clear();
        const std::vector<std::string> names =
            report::ListTemplateNames(m_strDotFolder, kSectionInfo[s].mask);
        for (const std::string& n : names)
            combo->addItem(QString::fromStdString(n));
        const int index =
            report::RememberedIndex(names, theApp.m_dotFormat[static_cast<std::size_t>(s)]);
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(QString());
    }
}

void DlgWord::ListOpenDocuments() {
    ClearFiles();
    if (!theApp.m_pDocTemplate)
        return;
    for (CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments())
        if (!doc->GetPathName().empty())
            AddFile(doc->GetPathName(), doc->GetFileName());
}

void DlgWord::OnCheckAll() {
    CheckAllFiles(true);
}

void DlgWord::OnClearAll() {
    CheckAllFiles(false);
}

void DlgWord::CheckAllFiles(bool checked) {
    m_fileGrid->CheckAllFiles(checked);
}

void DlgWord::ShowSelectionCount(int n) {
    m_fileGrid->ShowSelectionCount(n);
}

int DlgWord::CountChecked() {
    // Single-image mode has no grid rows: its one file is checked by the list.
    if (!m_bProject && !m_bOpenDocs)
        return CheckedFiles();
    return m_fileGrid->CountChecked();
}

void DlgWord::OnNext() {
    if (m_fileGrid->AnyChecked()) {
        ShowPage(0);
        ShowPage(2);
    }
}

void DlgWord::OnSelectFiles() {
    ShowPage(0);
    ShowPage(1);
}

void DlgWord::OnTabChange() {
    ShowSectionDescription();
}

void DlgWord::OnActiveFormat() {
    const int tab = m_tabs->currentIndex();
    if (tab < 0)
        return;
    SectionFlag(tab) = m_active->isChecked() ? 1 : 0;
    m_tabs->setTabIcon(tab, report::WordTabIcon(SectionFlag(tab) != 0));
}

void DlgWord::OnRoiIdOption() {
    theApp.ROI_NOTE = m_roiId->isChecked() ? 1 : 0;
}

void DlgWord::OnEditTemplate() {
    const int tab = std::max(0, m_tabs->currentIndex());
    const std::string name = m_combo[tab]->currentText().toStdString();
    if (name.empty())
        return;
    // Only a template of the folder that the tab lists is opened.
    const std::string path = report::EditableTemplate(m_strDotFolder, name, kSectionInfo[tab].mask);
    if (path.empty())
        return;
    std::string error;
    if (!office::EditTemplate(path, error))
        WriteLog("DlgWord::OnEditTemplate() " + error);
}

void DlgWord::OnExport() {
    if (!(m_bCover || m_bImage || m_bROI || m_bProfile || m_bAttach || m_bSummary)) {
        ShowMessageBox(theApp.LoadResString(249));
        return;
    }
    if (!m_bProject && !m_bOpenDocs) {
        CQuvaDoc* doc = theApp.GetActiveDoc();
        if (!doc)
            return;
        ClearFiles();
        AddFile(doc->GetPathName(), doc->GetTitle(), true);
    }
    for (int s = 0; s < kSections; ++s)
        m_strDotName[s] = m_combo[s]->currentText().toStdString();
    const std::string binary = BinaryTemplateInUse();
    if (!binary.empty()) {
        ShowMessageBox(report::FormatText(theApp.LoadResString(63370), binary));
        return;
    }
    ShowPage(3);
    // The run keeps the window to itself: nothing else runs until it ends.
    m_cancel->setEnabled(false);
    m_export->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = ExportPrj();
    QApplication::restoreOverrideCursor();
    m_cancel->setEnabled(true);
    m_export->setEnabled(!done);
}

double DlgWord::ChosenScale() const {
    if (m_scale[1]->isChecked())
        return 1.5;
    if (m_scale[2]->isChecked())
        return 2.0;
    return 1.0;
}

void DlgWord::SetStatus(const std::string& text) {
    report::PaintStatus(*m_status, text);
}

void DlgWord::SetProgress(int percent) {
    report::PaintProgress(*m_progress, percent);
}
