/*
 * Registers the zoom, smoothing and video commands. Each handler forwards to a member of the
 * active document or view, and each update rule asks whether the command is enabled. Two tables of
 * id and member pointer drive the loops. The snapshot command is registered separately: it runs on
 * the document and is enabled only for AVI or SVT documents.
 */
#include "app/frame/ViewCommands.h"

#include "app/core/BaseApp.h"
#include "app/frame/CommandRegistry.h"
#include "document/CQuvaDoc.h"
#include "document/ZoomSteps.h"
#include "view/CquvaView.h"

void RegisterViewCommands(CommandRegistry& r) {
    struct Entry {
        int id;
        void (CQuvaDoc::*run)();
    };
    // The table is static constexpr, so the member-pointer table is built at compile time rather
    // than on each call.
    static constexpr Entry kEntries[] = {
        {ViewCmd::kZoomIn, &CQuvaDoc::OnZoomIn},
        {ViewCmd::kZoomOut, &CQuvaDoc::OnZoomOut},
        {ViewCmd::kZoomNormal, &CQuvaDoc::OnZoomNormal},
        {ViewCmd::kZoomDouble, &CQuvaDoc::OnZoomDouble},
        {ViewCmd::kDynamicZoom, &CQuvaDoc::OnDynamicZoom},
        {ViewCmd::kSmoothImage, &CQuvaDoc::OnSmoothImage},
        {ViewCmd::kZoomScale, &CQuvaDoc::OnZoomScale},
    };
    for (const Entry& e : kEntries) {
        r.SetHandler(e.id, [run = e.run] {
            if (CQuvaDoc* d = theApp.GetActiveDoc())
                (d->*run)();
        });
        // Only dynamic zoom and smoothing show a tick; the rules of the other zoom commands never
        // touch the check state.
        const bool tick = e.id == ViewCmd::kDynamicZoom || e.id == ViewCmd::kSmoothImage;
        r.SetUpdateRule(e.id, [id = e.id, tick](CmdUI& ui) {
            const CQuvaDoc* d = theApp.GetActiveDoc();
            ui.Enable(d && d->IsViewCommandEnabled(id));
            if (tick)
                ui.SetCheck(d && d->IsViewCommandChecked(id));
        });
    }

    // The video toolbar drives the active view; the snapshot is the document's.
    struct VideoEntry {
        int id;
        void (CquvaView::*run)();
    };
    static constexpr VideoEntry kVideo[] = {
        {CquvaView::kVideoFirst, &CquvaView::OnVideoFirst},
        {CquvaView::kVideoPrev, &CquvaView::OnVideoPrev},
        {CquvaView::kVideoPause, &CquvaView::OnVideoPause},
        {CquvaView::kVideoPlay, &CquvaView::OnVideoPlay},
        {CquvaView::kVideoNext, &CquvaView::OnVideoNext},
        {CquvaView::kVideoLast, &CquvaView::OnVideoLast},
    };
    for (const VideoEntry& e : kVideo) {
        r.SetHandler(e.id, [run = e.run] {
            if (CquvaView* v = theApp.GetActiveView())
                (v->*run)();
        });
        r.SetUpdateRule(e.id, [id = e.id](CmdUI& ui) {
            // The rule passes the active document, possibly null, to the view class's static
            // check. The handler, in contrast, needs an active view and does nothing without one.
            ui.Enable(CquvaView::IsVideoCommandEnabled(theApp.GetActiveDoc(), id));
        });
    }
    r.SetHandler(CquvaView::kVideoSnapshot, [] {
        if (CQuvaDoc* d = theApp.GetActiveDoc())
            d->OnSnapshot();
    });
    r.SetUpdateRule(CquvaView::kVideoSnapshot, [](CmdUI& ui) {
        const CQuvaDoc* d = theApp.GetActiveDoc();
        ui.Enable(d && (d->IsAVI() || d->IsSVT()));
    });
}
