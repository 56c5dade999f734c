/*
 * Connects the document's axis and text requests, and the palette bar's shot-parameter request, to
 * their modal dialogs, and registers the print commands for the active view. Each callback holds a
 * QPointer to the frame and uses it only as the dialog parent, so a destroyed frame leaves the
 * dialogs without a parent rather than with a dangling one.
 */
#include "app/frame/ViewDialogsWiring.h"

#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandRegistry.h"
#include "app/frame/PaletteWiring.h"
#include "document/CQuvaDoc.h"
#include "palette/DlgPalette.h"
#include "view/CquvaView.h"
#include "view/DlgAxis.h"
#include "view/DlgEmiss.h"
#include "view/DlgText.h"
#include "view/PrintPage.h"

#include <QPointer>

namespace {
// These are the fixed ids under which the print commands are registered below.
enum PrintCmd {
    kFilePrintSetup = 57606,
    kFilePrint = 57607,
    kFilePrintDirect = 57608,
    kFilePrintPreview = 57609
};

// Copies the axis data into the dialog's model, runs the dialog modally and copies the values back
// only on acceptance. imageHeight, end1 and end2 only go in, while pixels only comes back, from
// the model's m_dSegPixels.
bool RunAxisDialog(QWidget* parent, CQuvaDoc::AxisDialogData& d) {
    DlgAxis dialog(parent);
    AxisDialogModel& m = dialog.m_data;
    m.m_dAxisReserved = d.axisValue;
    m.m_ptOrigin = d.origin;
    m.m_ptSegStart = d.end1;
    m.m_ptSegEnd = d.end2;
    m.m_dRefLength = d.metres;
    m.m_bMetric = d.scaleFlag;
    m.m_dPixPerMeter = d.pixelsPerMetre;
    m.m_imageHeight = d.imageHeight;
    // Cancel returns false and leaves d unchanged.
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    d.axisValue = m.m_dAxisReserved;
    d.origin = m.m_ptOrigin;
    d.metres = m.m_dRefLength;
    d.scaleFlag = m.m_bMetric;
    d.pixels = m.m_dSegPixels;
    d.pixelsPerMetre = m.m_dPixPerMeter;
    return true;
}
} // namespace

void ConnectViewDialogs(CMainFrame& frame) {
    QPointer<CMainFrame> guard(&frame);
    CQuvaDoc::SetAxisDialog(
        [guard](CQuvaDoc::AxisDialogData& d) { return RunAxisDialog(guard.data(), d); });
    CQuvaDoc::SetTextDialog([guard](tagCxTextInfo& info) {
        DlgText dialog(guard.data());
        dialog.SetRecord(info);
        if (dialog.DoModal() != QDialog::Accepted)
            return false;
        info = dialog.Record();
        return true;
    });
    // If the frame has no palette bar when this runs, the shot request is left unhandled by this
    // call.
    if (DlgPalette* bar = PaletteBarOf(frame))
        bar->runShotDialog = [guard](const DlgPalette::ShotDialogRequest& r) {
            // The request's values only prefill the dialog. Nothing the user changes is copied
            // back; only acceptance is reported.
            DlgEmiss dialog(guard.data());
            dialog.m_data.m_applyAll = r.applyAll;
            dialog.m_data.m_rangeMin = r.tminC;
            dialog.m_data.m_rangeMax = r.tmaxC;
            dialog.m_data.m_emissivity = r.emissivity;
            dialog.m_data.m_background = r.background;
            return dialog.DoModal() == QDialog::Accepted;
        };
}

void RegisterPrintCommands(CommandRegistry& r, CMainFrame& frame) {
    QPointer<CMainFrame> guard(&frame);
    // Print setup gets no update rule here and passes the frame, possibly null, as the parent.
    r.SetHandler(kFilePrintSetup, [guard] { OnFilePrintSetup(guard.data()); });
    // The view's PrintEnd result is discarded, and a missing active view makes the command do
    // nothing.
    auto withView = [](PrintEnd (CquvaView::*run)()) {
        return [run] {
            if (CquvaView* view = theApp.GetActiveView())
                (view->*run)();
        };
    };
    r.SetHandler(kFilePrint, withView(&CquvaView::OnFilePrint));
    r.SetHandler(kFilePrintDirect, withView(&CquvaView::OnFilePrintDirect));
    r.SetHandler(kFilePrintPreview, withView(&CquvaView::OnFilePrintPreview));
    for (int id : {kFilePrint, kFilePrintDirect, kFilePrintPreview})
        r.SetUpdateRule(id, [](CmdUI& ui) { ui.Enable(theApp.GetActiveView() != nullptr); });
}
