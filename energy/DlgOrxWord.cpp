#include "energy/DlgOrxWord.h"

#include "app/controls/CTransparentStatic.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "reports/OfficeServers.h"
#include "reports/ReportFileGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>

namespace {

QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// Description lines of each tab: string ids, or literals where the ids are 0.
const std::vector<unsigned> kDescriptionIds[2] = {{260, 261, 262, 263, 265},
                                                  {290, 291, 292, 293, 294, 295}};
const char* const kDescriptionTexts[3][6] = {
    {"Pagina con immagine e test area", "con il dettaglio dei parametri calcolati per ogni area",
     "", "Il formato genera una pagina per immagine", "", ""},
    {"Risultati finali",
     "Contiene i dati di trasmittanza delle singole pareti e totali dell'edificio",
     "Il formato genera una pagina di dati", "", "", ""},
    {"Attestato", "Precompila i campi dell'attestato inseriti nel database",
     "Il formato genera una pagina di dati", "", "", ""}};

} // namespace

DlgOrxWord::DlgOrxWord(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(489, 275);
    // The image report's window without its ROI-number option; the
    // description takes the room that option leaves.
    static const int kDescriptionPlace[4] = {12, 53, 244, 54};
    report::MakeWordControls(*this, m_ui, false, kDescriptionPlace);

    m_fileGrid = new ReportFileGrid(*m_ui.grid, *m_ui.status, *this);
    auto button = [this](int id) { return qobject_cast<QPushButton*>(Control(id)); };
    connect(button(1441), &QPushButton::clicked, this, &DlgOrxWord::OnCheckAll);
    connect(button(1450), &QPushButton::clicked, this, &DlgOrxWord::OnClearAll);
    connect(button(1338), &QPushButton::clicked, this, &DlgOrxWord::OnSelectFiles);
    connect(button(1310), &QPushButton::clicked, this, &DlgOrxWord::OnNext);
    connect(m_ui.tabs, &QTabBar::currentChanged, this, &DlgOrxWord::OnTabChange);
    connect(m_ui.active, &QCheckBox::clicked, this, &DlgOrxWord::OnSelectKind);
    connect(button(1347), &QPushButton::clicked, this, &DlgOrxWord::OnEditTemplate);
    connect(m_ui.refresh, &QPushButton::clicked, this, &DlgOrxWord::ListTemplates);
    connect(m_ui.exportButton, &QPushButton::clicked, this, &DlgOrxWord::OnExport);
    connect(m_ui.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Closing writes nothing: the report was saved by the run and may be open
// in another program, whose edits a further save would overwrite.
DlgOrxWord::~DlgOrxWord() = default;

QWidget* DlgOrxWord::Control(int id) const {
    const auto it = m_ui.byId.find(id);
    return it == m_ui.byId.end() ? nullptr : it->second;
}

int DlgOrxWord::CurrentTab() const {
    return m_ui.tabs->currentIndex();
}

void DlgOrxWord::SetCurrentTab(int tab) {
    m_ui.tabs->setCurrentIndex(tab);
}

int DlgOrxWord::DoModal() {
    OnInitDialog();
    return exec();
}

bool DlgOrxWord::OnInitDialog() {
    SetControlTexts();
    setWindowIcon(QApplication::windowIcon());
    m_ui.progress->setRange(0, 100);
    m_ui.progress->setValue(0);
    m_dImgScale = 1.0;
    m_ui.scale[0]->setChecked(true);
    m_ui.exportButton->setEnabled(true);
    ListTemplates();
    m_bCover = m_bTestArea = m_bResults = m_bCertificate = 1;
    m_bSummary = 0;
    SetupTabs();
    m_fileGrid->InitGrid();
    ListProjectFiles();
    m_fileGrid->FillGrid();
    CheckAllFiles(true);
    ShowPage(0);
    ShowPage(1);
    return true;
}

void DlgOrxWord::SetControlTexts() {
    setWindowTitle(QStringLiteral("Export risultati su Word"));
    auto text = [this](int id, const QString& t) { report::SetControlText(Control(id), t); };
    text(1345, Res(190));
    text(1441, Res(191));
    text(1450, Res(192));
    text(1347, Res(246));
    text(1095, Res(163));
    text(1091, Res(247));
    text(1050, Res(248));
    text(1342, Res(203));
    text(2, Res(201));
    text(1338, Res(204));
    text(1310, Res(205));
}

QString DlgOrxWord::TabLabel(int section) const {
    const AuditSectionInfo& info = kAuditSectionInfo[section];
    return info.labelId ? Res(info.labelId) : QString::fromUtf8(info.label);
}

void DlgOrxWord::SetupTabs() {
    const QSignalBlocker block(m_ui.tabs);
    while (m_ui.tabs->count() > 0)
        m_ui.tabs->removeTab(0);
    for (int s = 0; s < kAuditSections; ++s)
        m_ui.tabs->addTab(report::WordTabIcon(AuditFlag(s) != 0), TabLabel(s));
    m_ui.tabs->setCurrentIndex(0);
    ShowKindDescription();
}

void DlgOrxWord::ShowKindDescription() {
    for (QComboBox* c : m_ui.combo)
        c->hide();
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= kAuditSections)
        return;
    QString text;
    if (tab == ACover || tab == ASummary) {
        for (unsigned id : kDescriptionIds[tab == ACover ? 0 : 1])
            text += Res(id) + QLatin1Char('\n');
    } else {
        for (const char* line : kDescriptionTexts[tab - 1])
            text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    m_ui.description->SetWindowText(text);
    m_ui.combo[tab]->show();
    // Every section can be switched on or off, whatever the project holds.
    m_ui.active->setChecked(AuditFlag(tab) != 0);
    m_ui.active->setEnabled(true);
}

void DlgOrxWord::ShowPage(int page) {
    report::ShowWordPage(m_ui, page, m_bProject != 0);
    if (page == 2)
        ShowKindDescription();
}

void DlgOrxWord::ListTemplates() {
    for (int s = 0; s < kAuditSections; ++s) {
        QComboBox* combo = m_ui.combo[s];
        combo->clear();
        const std::vector<std::string> names =
            report::ListTemplateNames(m_strDotFolder, kAuditSectionInfo[s].mask);
        for (const std::string& n : names)
            combo->addItem(QString::fromStdString(n));
        const int index =
            report::RememberedIndex(names, theApp.m_dotNFormat[static_cast<std::size_t>(s)]);
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(QString());
    }
}

void DlgOrxWord::ListProjectFiles() {
    // Every file of the project: the run decides what each one gives.
    ReportFiles::ListProjectFiles(true);
}

void DlgOrxWord::OnCheckAll() {
    CheckAllFiles(true);
}

void DlgOrxWord::OnClearAll() {
    CheckAllFiles(false);
}

void DlgOrxWord::CheckAllFiles(bool checked) {
    m_fileGrid->CheckAllFiles(checked);
}

void DlgOrxWord::ShowSelectionCount(int n) {
    m_fileGrid->ShowSelectionCount(n);
}

int DlgOrxWord::CountChecked() {
    return m_fileGrid->CountChecked();
}

void DlgOrxWord::OnNext() {
    if (m_fileGrid->AnyChecked()) {
        ShowPage(0);
        ShowPage(2);
    }
}

void DlgOrxWord::OnSelectFiles() {
    ShowPage(0);
    ShowPage(1);
}

void DlgOrxWord::OnTabChange() {
    ShowKindDescription();
}

void DlgOrxWord::OnSelectKind() {
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= kAuditSections)
        return;
    AuditFlag(tab) = m_ui.active->isChecked() ? 1 : 0;
    m_ui.tabs->setTabIcon(tab, report::WordTabIcon(AuditFlag(tab) != 0));
}

void DlgOrxWord::OnEditTemplate() {
    const int tab = m_ui.tabs->currentIndex();
    if (tab < 0 || tab >= kAuditSections)
        return;
    const std::string name = m_ui.combo[tab]->currentText().toStdString();
    // Only a template of the folder that the tab lists is opened.
    const std::string path =
        report::EditableTemplate(m_strDotFolder, name, kAuditSectionInfo[tab].mask);
    if (path.empty())
        return;
    std::string error;
    if (!office::EditTemplate(path, error))
        WriteLog("DlgOrxWord::OnEditTemplate() " + error);
}

void DlgOrxWord::OnExport() {
    if (!(m_bCover || m_bTestArea || m_bResults || m_bCertificate || m_bSummary)) {
        ShowMessageBox(theApp.LoadResString(249));
        return;
    }
    for (int s = 0; s < kAuditSections; ++s)
        m_strDotName[s] = m_ui.combo[s]->currentText().toStdString();
    for (int s = 0; s < kAuditSections; ++s) {
        const std::string path = TemplatePath(s);
        if (AuditFlag(s) && !path.empty() && report::IsBinaryWordFile(path)) {
            ShowMessageBox(report::FormatText(theApp.LoadResString(63370), m_strDotName[s]));
            return;
        }
    }
    ShowPage(3);
    // The run keeps the window to itself: nothing else runs until it ends.
    m_ui.cancel->setEnabled(false);
    m_ui.exportButton->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = ExportPrj();
    QApplication::restoreOverrideCursor();
    m_ui.cancel->setEnabled(true);
    m_ui.exportButton->setEnabled(!done);
}

double DlgOrxWord::ChosenScale() const {
    if (m_ui.scale[1]->isChecked())
        return 1.5;
    if (m_ui.scale[2]->isChecked())
        return 2.0;
    return 1.0;
}

void DlgOrxWord::SetStatus(const std::string& text) {
    report::PaintStatus(*m_ui.status, text);
}

void DlgOrxWord::SetProgress(int percent) {
    report::PaintProgress(*m_ui.progress, percent);
}
