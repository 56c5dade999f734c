/*
 * Wires the energy-audit dialog into the main frame. A factory builds the dialog on demand in the
 * frame's OrxDB slot, lookups cast that slot back to the dialog, and export commands go to its
 * static exporters.
 */
#include "app/frame/OrxDBWiring.h"

#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"
#include "document/CMultiDocTemplate.h"
#include "energy/CDlgOrxDB.h"

CDlgOrxDB* OrxDBWindowOf(const CMainFrame& frame) {
    return qobject_cast<CDlgOrxDB*>(frame.Window(CMainFrame::Wnd::OrxDB));
}

void ConnectOrxDBWindow(CMainFrame& frame) {
    frame.SetWindowFactory(CMainFrame::Wnd::OrxDB, [](QWidget* parent) -> QWidget* {
        auto* dlg = new CDlgOrxDB(parent);
        dlg->openDocument = [](const std::string& path) {
            // Without a document template, the dialog's request to open a file is dropped.
            if (theApp.m_pDocTemplate)
                theApp.m_pDocTemplate->OpenDocumentFile(path);
        };
        return dlg;
    });
}

void ExportAuditCalc(int command) {
    if (command == cmd::ExportCalcExcel)
        CDlgOrxDB::ExportCalcToExcel();
    else if (command == cmd::ExportCalcWord)
        CDlgOrxDB::ExportCalcToWord();
}
