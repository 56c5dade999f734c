/*
 * Binds document commands to the active document: each table entry gets a handler that runs its
 * member function on theApp's active document and an update rule that asks that document whether
 * the id is enabled, so with no active document each one is disabled and does nothing. The report
 * part hands the document its Excel and Word dialog openers and enables the open-documents Word
 * command only when some open document has a path.
 */
#include "app/frame/DerivedCommands.h"

#include "app/core/BaseApp.h"
#include "app/frame/CommandRegistry.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "reports/ReportOpeners.h"

#include <QApplication>

void RegisterDerivedCommands(CommandRegistry& r) {
    using Command = void (*)(CQuvaDoc&);
    struct Entry {
        int id;
        Command run;
        bool waits; // makes images: the wait cursor shows meanwhile
    };
    static const Entry kEntries[] = {
        {CQuvaDoc::kCmdProjectAddFile, [](CQuvaDoc& d) { d.OnProjectAddFile(); }, true},
        {CQuvaDoc::kCmdProjectRemoveFile, [](CQuvaDoc& d) { d.OnProjectRemoveFile(); }, false},
        {CQuvaDoc::kCmdDishomogeneous, [](CQuvaDoc& d) { d.OnDishomogeneous(); }, true},
        {CQuvaDoc::kCmdMirrorGray, [](CQuvaDoc& d) { d.OnMirrorGray(); }, true},
        {CQuvaDoc::kCmdFlipXCopy, [](CQuvaDoc& d) { d.OnFlipXCopy(); }, true},
        {CQuvaDoc::kCmdFlipYCopy, [](CQuvaDoc& d) { d.OnFlipYCopy(); }, true},
        {CQuvaDoc::kCmdRotateLeftCopy, [](CQuvaDoc& d) { d.OnRotateLeftCopy(); }, true},
        {CQuvaDoc::kCmdRotateRightCopy, [](CQuvaDoc& d) { d.OnRotateRightCopy(); }, true},
        {CQuvaDoc::kCmdCropCopy, [](CQuvaDoc& d) { d.OnCropCopy(); }, true},
        {CQuvaDoc::kCmdDuplicate, [](CQuvaDoc& d) { d.OnDuplicate(); }, false},
        {CQuvaDoc::kCmdExportExcel, [](CQuvaDoc& d) { d.OnExportExcel(); }, false},
        {CQuvaDoc::kCmdExportWord, [](CQuvaDoc& d) { d.OnExportWord(); }, false},
    };
    for (const Entry& e : kEntries) {
        r.SetHandler(e.id, [e] {
            CQuvaDoc* d = theApp.GetActiveDoc();
            if (!d)
                return;
            // The wait cursor is pushed just before the document call and popped just after it,
            // only for entries marked as making images.
            if (e.waits)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            e.run(*d);
            if (e.waits)
                QApplication::restoreOverrideCursor();
        });
        // The rule captures only the id and lets the document decide, e.g. kCmdCropCopy is passed
        // as is to IsDerivedCommandEnabled.
        r.SetUpdateRule(e.id, [id = e.id](CmdUI& ui) {
            const CQuvaDoc* d = theApp.GetActiveDoc();
            ui.Enable(d && d->IsDerivedCommandEnabled(id));
        });
    }
}

void RegisterReportCommands(CommandRegistry& r) {
    // Both openers ignore the document they are given and use only the project flag; the Word
    // report opener always gets false as its second argument.
    CQuvaDoc::SetReportDialogs(
        [](CQuvaDoc&, bool project) { report::OpenExcelExport(project); },
        [](CQuvaDoc&, bool project) { report::OpenWordReport(project, false); });
    // The openers 31023, 31025 and 31132 are the application's commands;
    // the project-file enabling of the first two is the frame's.
    constexpr int kOpenDocumentsWord = 31132;
    r.SetUpdateRule(kOpenDocumentsWord, [](CmdUI& ui) {
        bool any = false;
        // With no template the command stays disabled; a document counts only when its path name
        // is not empty, and one such document is enough.
        if (theApp.m_pDocTemplate)
            for (const CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments())
                any = any || !doc->GetPathName().empty();
        ui.Enable(any);
    });
}
