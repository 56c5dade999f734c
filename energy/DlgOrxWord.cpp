/*
 * Sets up the shared Word-report dialog for the audit report. Tab labels and masks come from
 * AuditWordReport's section table, descriptions from resource strings or literal lines, remembered
 * templates from theApp.m_dotNFormat, and the file list from the report's project listing.
 * InitSections sets the section switches first, then builds the tabs and the file page and shows
 * pages 0 and 1, in that order.
 */
#include "energy/DlgOrxWord.h"

#include "app/core/BaseApp.h"

#include <vector>

namespace {

QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// Description lines of each tab: string ids, or literals where the ids are 0.
const std::vector<unsigned> kDescriptionIds[2] = {{260, 261, 262, 263, 265},
                                                  {290, 291, 292, 293, 294, 295}};
// Rows are read whole, so their empty strings still add empty lines: every description taken from
// this table has six lines.
const char* const kDescriptionTexts[3][6] = {
    {"Pagina con immagine e test area", "con il dettaglio dei parametri calcolati per ogni area",
     "", "Il formato genera una pagina per immagine", "", ""},
    {"Risultati finali",
     "Contiene i dati di trasmittanza delle singole pareti e totali dell'edificio",
     "Il formato genera una pagina di dati", "", "", ""},
    {"Attestato", "Precompila i campi dell'attestato inseriti nel database",
     "Il formato genera una pagina di dati", "", "", ""}};

// The image report's window without its ROI-number option; the description
// takes the room that option leaves.
const int kDescriptionPlace[4] = {12, 53, 244, 54};

} // namespace

DlgOrxWord::DlgOrxWord(QWidget* parent)
    : WordReportDialog(m_report, parent, false, kDescriptionPlace) {
    m_report.SetWindow(this);
}

DlgOrxWord::~DlgOrxWord() = default;

QString DlgOrxWord::Title() const {
    return QStringLiteral("Export risultati su Word");
}

// An entry with a nonzero labelId takes the resource string; otherwise its literal label is used.
QString DlgOrxWord::TabLabel(int section) const {
    const AuditWordReport::AuditSectionInfo& info = AuditWordReport::kAuditSectionInfo[section];
    return info.labelId ? Res(info.labelId) : QString::fromUtf8(info.label);
}

QString DlgOrxWord::SectionDescription(int section) const {
    QString text;
    // Cover and summary read resource ids, five and six lines; every other section reads row
    // section - 1 of the literal table. Each line ends with a newline, so the text always ends in
    // one.
    if (section == AuditWordReport::ACover || section == AuditWordReport::ASummary) {
        for (unsigned id : kDescriptionIds[section == AuditWordReport::ACover ? 0 : 1])
            text += Res(id) + QLatin1Char('\n');
    } else {
        for (const char* line : kDescriptionTexts[section - 1])
            text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    return text;
}

const char* DlgOrxWord::SectionMask(int section) const {
    return AuditWordReport::kAuditSectionInfo[section].mask;
}

std::string DlgOrxWord::RememberedTemplate(int section) const {
    // section is used directly as the index into the remembered template list.
    return theApp.m_dotNFormat[static_cast<std::size_t>(section)];
}

void DlgOrxWord::InitSections() {
    // Cover, test area, results and certificate start switched on and summary off, before
    // SetupTabs builds the tabs.
    m_report.m_bCover = m_report.m_bTestArea = m_report.m_bResults = m_report.m_bCertificate = 1;
    m_report.m_bSummary = 0;
    SetupTabs();
    FillFilePage();
    ShowPage(0);
    ShowPage(1);
}

void DlgOrxWord::ListFiles() {
    // Every file of the project: the run decides what each one gives.
    m_report.ListProjectFiles(true);
}
