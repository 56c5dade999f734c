/*
 * Registers the selection-tool commands with a CommandRegistry. Each command gets a handler that
 * runs a CQuvaDoc member on the active document, and an update rule that asks that document for
 * the command's state. Ten select commands come from a table of id and member pointer. Zoom tool,
 * text label, grid and ellipse transform are registered one by one but use the same rule.
 */
#include "app/frame/SelectCommands.h"

#include "app/core/BaseApp.h"
#include "app/frame/CommandRegistry.h"
#include "document/CQuvaDoc.h"

void RegisterSelectCommands(CommandRegistry& r) {
    // Wraps a document action so that it does nothing when no document is active.
    auto withDoc = [](auto fn) {
        return [fn] {
            if (CQuvaDoc* d = theApp.GetActiveDoc())
                fn(*d);
        };
    };
    // With no active document the command is disabled. The check mark is set only when the
    // document's state has checkSet, so other commands keep whatever check they had.
    auto rule = [](int id) {
        return [id](CmdUI& ui) {
            const CQuvaDoc* d = theApp.GetActiveDoc();
            if (!d) {
                ui.Enable(false);
                return;
            }
            const CQuvaDoc::CommandState s = d->SelectCommandState(id);
            ui.Enable(s.enabled);
            if (s.checkSet)
                ui.SetCheck(s.checked);
        };
    };

    const std::pair<int, void (CQuvaDoc::*)()> selects[] = {
        {CQuvaDoc::kCmdSelectPoint, &CQuvaDoc::OnSelectPoint},
        {CQuvaDoc::kCmdSelectOpenLine, &CQuvaDoc::OnSelectOpenLine},
        {CQuvaDoc::kCmdSelectClosedLine, &CQuvaDoc::OnSelectClosedLine},
        {CQuvaDoc::kCmdSelectEllipse, &CQuvaDoc::OnSelectEllipse},
        {CQuvaDoc::kCmdSelectRect, &CQuvaDoc::OnSelectRect},
        {CQuvaDoc::kCmdSelectRoiMove, &CQuvaDoc::OnSelectRoiMove},
        {CQuvaDoc::kCmdSelectRoi, &CQuvaDoc::OnSelectRoi},
        {CQuvaDoc::kCmdSelectMeterScale, &CQuvaDoc::OnSelectMeterScale},
        {CQuvaDoc::kCmdSelectTestArea, &CQuvaDoc::OnSelectTestArea},
        {CQuvaDoc::kCmdSelectNone, &CQuvaDoc::OnSelectNone},
    };
    for (const auto& select : selects) {
        const auto command = select.second;
        // The member pointer is copied into the lambda because the table entry is only referenced
        // for this loop pass.
        r.SetHandler(select.first, withDoc([command](CQuvaDoc& d) { (d.*command)(); }));
        r.SetUpdateRule(select.first, rule(select.first));
    }
    r.SetHandler(CQuvaDoc::kCmdZoomTool, withDoc([](CQuvaDoc& d) { d.OnZoomTool(); }));
    r.SetHandler(CQuvaDoc::kCmdTextLabel, withDoc([](CQuvaDoc& d) { d.OnTextLabel(); }));
    r.SetHandler(CQuvaDoc::kCmdSetupGrid, withDoc([](CQuvaDoc& d) { d.OnSetupGrid(); }));
    r.SetHandler(CQuvaDoc::kCmdEllipseTransform,
                 withDoc([](CQuvaDoc& d) { d.OnEllipseTransform(); }));
    for (int id : {CQuvaDoc::kCmdZoomTool, CQuvaDoc::kCmdTextLabel, CQuvaDoc::kCmdSetupGrid,
                   CQuvaDoc::kCmdEllipseTransform})
        r.SetUpdateRule(id, rule(id));
}
