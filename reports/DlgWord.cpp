/*
 * Report window built on the shared report dialog. It supplies the tab labels, multi-line
 * descriptions, file masks and remembered templates of each section from WordReport tables and
 * application settings. When the sections are set up, it chooses between the file page (project or
 * open documents) and the single-image layout. The ROI-ID check box mirrors theApp.ROI_NOTE in
 * both directions and shows only on the ROI tab.
 */
#include "reports/DlgWord.h"

#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "reports/ReportControls.h"
#include "reports/ReportFileGrid.h"

#include <QCheckBox>

#include <vector>

namespace {

QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// Description lines of each tab.
const std::vector<unsigned> kDescription[WordReport::kSections] = {
    {260, 261, 262, 263, 265},      {266, 267, 268, 269, 270, 271}, {272, 273, 274, 275, 276, 276},
    {278, 279, 280, 281, 282, 283}, {284, 285, 286, 287, 288, 289}, {290, 291, 292, 293, 294, 295}};

const int kDescriptionPlace[4] = {12, 65, 244, 45};

} // namespace

DlgWord::DlgWord(QWidget* parent) : WordReportDialog(m_report, parent, true, kDescriptionPlace) {
    m_report.SetWindow(this);
    connect(m_ui.roiId, &QCheckBox::clicked, this, &DlgWord::OnRoiIdOption);
}

DlgWord::~DlgWord() = default;

QString DlgWord::Title() const {
    return Res(239);
}

QString DlgWord::TabLabel(int section) const {
    return Res(WordReport::kSectionInfo[section].label);
}

QString DlgWord::SectionDescription(int section) const {
    QString text;
    // Each resource line gets its own newline, so the text ends with one.
    for (unsigned id : kDescription[section])
        text += Res(id) + QLatin1Char('\n');
    return text;
}

const char* DlgWord::SectionMask(int section) const {
    return WordReport::kSectionInfo[section].mask;
}

std::string DlgWord::RememberedTemplate(int section) const {
    return theApp.m_dotFormat[static_cast<std::size_t>(section)];
}

void DlgWord::SectionShown(int section) {
    m_ui.roiId->setVisible(section == WordReport::Roi);
}

bool DlgWord::SectionSwitchable(int section) const {
    // The cover can always be switched; other sections only when the report says they are
    // available.
    return section == WordReport::Cover || m_report.SectionAvailable(section);
}

void DlgWord::InitSections() {
    report::SetControlText(Control(report::kRoiNumbers),
                           QStringLiteral("Stampa ID ROI al posto delle note"));
    m_ui.roiId->setChecked(theApp.ROI_NOTE != 0);
    // With a file page every section is offered and pages 0 and 1 are shown; otherwise the
    // sections come from the active image, pages 0 and 2 are shown and one file counts as
    // selected.
    if (HasFilePage()) {
        m_report.SetAllSections();
        SetupTabs();
        FillFilePage();
        ShowPage(0);
        ShowPage(1);
    } else {
        m_report.SetSingleImageSections(theApp.GetActiveImage());
        SetupTabs();
        ShowPage(0);
        ShowPage(2);
        ShowSelectionCount(1);
    }
}

void DlgWord::ListOpenDocuments() {
    m_report.ClearFiles();
    if (!theApp.m_pDocTemplate)
        return;
    // Documents with an empty path name are left out, since only files with a path are added.
    for (CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments())
        if (!doc->GetPathName().empty())
            m_report.AddFile(doc->GetPathName(), doc->GetFileName());
}

void DlgWord::OnRoiIdOption() {
    theApp.ROI_NOTE = m_ui.roiId->isChecked() ? 1 : 0;
}

void DlgWord::ListFiles() {
    if (m_bProject)
        m_report.ListProjectFiles();
    else
        ListOpenDocuments();
}
