#include "app/frame/SelectCommands.h"

#include "app/core/BaseApp.h"
#include "app/frame/CommandRegistry.h"
#include "document/CQuvaDoc.h"

void RegisterSelectCommands(CommandRegistry& r) {
    auto withDoc = [](auto fn) {
        return [fn] {
            if (CQuvaDoc* d = theApp.GetActiveDoc())
                fn(*d);
        };
    };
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

    for (int id :
         {CQuvaDoc::kCmdSelectPoint, CQuvaDoc::kCmdSelectOpenLine, CQuvaDoc::kCmdSelectClosedLine,
          CQuvaDoc::kCmdSelectEllipse, CQuvaDoc::kCmdSelectRect, CQuvaDoc::kCmdSelectRoiMove,
          CQuvaDoc::kCmdSelectRoi, CQuvaDoc::kCmdSelectMeterScale, CQuvaDoc::kCmdSelectTestArea,
          CQuvaDoc::kCmdSelectNone}) {
        r.SetHandler(id, withDoc([id](CQuvaDoc& d) { d.OnSelectTool(id); }));
        r.SetUpdateRule(id, rule(id));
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
