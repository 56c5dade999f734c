#include "app/frame/OrxDBWiring.h"

#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameCommands.h"
#include "document/CMultiDocTemplate.h"
#include "energy/CDlgOrxDB.h"

#include <QPointer>

CDlgOrxDB* OrxDBWindowOf(const CMainFrame& frame) {
    return qobject_cast<CDlgOrxDB*>(frame.Window(CMainFrame::Wnd::OrxDB));
}

void ConnectOrxDBWindow(CMainFrame& frame) {
    QPointer<CMainFrame> guard(&frame);
    frame.SetWindowFactory(CMainFrame::Wnd::OrxDB, [guard](QWidget* parent) -> QWidget* {
        auto* dlg = new CDlgOrxDB(parent);
        dlg->openDocument = [](const std::string& path) {
            if (theApp.m_pDocTemplate)
                theApp.m_pDocTemplate->OpenDocumentFile(path);
        };
        return dlg;
    });

    AppWindowHooks& app = theApp.m_windowHooks;
    // The records are emptied whether or not the window was ever made.
    app.resetOrxProjectData = [guard] {
        if (CDlgOrxDB* dlg = guard ? OrxDBWindowOf(*guard) : nullptr)
            dlg->ResetProjectData();
        else
            CDlgOrxDB::ResetProjectRecords();
    };
    auto previous = app.paneAction;
    app.paneAction = [previous, guard](AppPane pane, PaneAction action,
                                       const std::vector<double>& v) {
        if (pane == AppPane::OrxDBDlg && action == PaneAction::UpdateImageTab) {
            if (CDlgOrxDB* dlg = guard ? OrxDBWindowOf(*guard) : nullptr)
                dlg->UpdateImageTab();
            return;
        }
        if (previous)
            previous(pane, action, v);
    };
    frame.Hooks().exportCalc = [](int command) {
        if (command == cmd::ExportCalcExcel)
            CDlgOrxDB::ExportCalcToExcel();
        else if (command == cmd::ExportCalcWord)
            CDlgOrxDB::ExportCalcToWord();
    };
}
