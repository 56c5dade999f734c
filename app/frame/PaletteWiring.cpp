#include "app/frame/PaletteWiring.h"

#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "app/frame/CStandInWindow.h"
#include "palette/CDlgPalISO.h"
#include "palette/CDlgSliEdit.h"
#include "palette/DlgPalEditor.h"
#include "palette/DlgPalette.h"

#include <QPointer>

namespace {
// Windows the bar opens that come with later layers.
void OpenStandIn(CMainFrame& frame, int id) {
    int templateId = 0;
    QString title;
    switch (id) {
    case DlgPalette::IdEditBackground:
        title = QStringLiteral("Visible and thermal blend");
        break;
    default:
        break;
    }
    auto* w = new CStandInWindow(templateId, title, &frame);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}
} // namespace

DlgPalette* PaletteBarOf(const CMainFrame& frame) {
    return frame.PaletteBar() ? qobject_cast<DlgPalette*>(frame.PaletteBar()->widget()) : nullptr;
}

DlgPalette* ConnectPaletteBar(CMainFrame& frame) {
    auto* bar = new DlgPalette(frame.PaletteBar());
    frame.PaletteBar()->setWidget(bar);
    bar->openWindow = [&frame](int id) {
        if (id == DlgPalette::IdWithScale)
            frame.ConvertScale(1.0);
        else
            OpenStandIn(frame, id);
    };
    frame.SetWindowFactory(CMainFrame::Wnd::SliderLimits,
                           [](QWidget* parent) -> QWidget* { return new CDlgSliEdit(parent); });
    frame.SetWindowFactory(CMainFrame::Wnd::Isotherm,
                           [](QWidget* parent) -> QWidget* { return new CDlgPalISO(parent); });
    // The window edits the bar's own palette, from before its first refresh.
    frame.Hooks().prepareIsotherm = [bar](QWidget* window) {
        auto* iso = qobject_cast<CDlgPalISO*>(window);
        if (!iso)
            return;
        QPointer<DlgPalette> barGuard(bar);
        iso->SetPalette(&bar->Model().Palette());
        iso->onClose = [barGuard] {
            if (barGuard)
                barGuard->SetIsothermButton(false);
        };
        iso->UpdateFromPalette();
    };

    AppWindowHooks& app = theApp.m_windowHooks;
    auto previous = app.paneAction;
    QPointer<DlgPalette> guard(bar);
    QPointer<CMainFrame> frameGuard(&frame);
    app.paneAction = [previous, guard, frameGuard](AppPane pane, PaneAction action,
                                                   const std::vector<double>& v) {
        if (pane == AppPane::PaletteBar) {
            if (!guard)
                return;
            switch (action) {
            case PaneAction::ApplyPalette:
                guard->ApplyPalette();
                return;
            case PaneAction::UpdateFromImage:
                guard->UpdateFromImage();
                return;
            case PaneAction::InvalidateScale:
                guard->InvalidateScale(!v.empty() && v[0] != 0);
                return;
            case PaneAction::SetScaleRange:
                if (v.size() >= 2)
                    guard->SetScaleRange(v[0], v[1]);
                return;
            default:
                break;
            }
        }
        if (pane == AppPane::IsothermDlg && action == PaneAction::UpdateFromPalette) {
            if (!frameGuard)
                return;
            if (auto* iso =
                    qobject_cast<CDlgPalISO*>(frameGuard->Window(CMainFrame::Wnd::Isotherm)))
                iso->UpdateFromPalette();
            return;
        }
        if (pane == AppPane::SliderLimits && action == PaneAction::SetRange && v.size() >= 4) {
            if (!frameGuard)
                return;
            if (auto* dlg =
                    qobject_cast<CDlgSliEdit*>(frameGuard->Window(CMainFrame::Wnd::SliderLimits)))
                dlg->SetRange(v[0], v[1], v[2], v[3]);
            return;
        }
        if (previous)
            previous(pane, action, v);
    };
    return bar;
}

void OnPaletteEditor(CMainFrame& frame) {
    DlgPalEditor dlg(&frame);
    dlg.exec();
    if (DlgPalette* bar = PaletteBarOf(frame))
        bar->LoadPaletteList();
}
