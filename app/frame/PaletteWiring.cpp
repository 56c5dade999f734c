/*
 * Connects the palette bar and the palette's tool windows to the main frame. ConnectPaletteBar
 * must run first: it puts the bar into the palette pane, installs factories that build the
 * slider-limits, isotherm, 3-D and video windows only when first asked for, and gives the blend
 * dialog and the video export their pickers. The other functions find the bar again among the
 * pane's children. Callbacks that can outlive the frame or the bar hold QPointer guards and check
 * them before use.
 */
#include "app/frame/PaletteWiring.h"

#include "app/controls/CScrollPane.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CStandInBar.h"
#include "browser/DlgGetFile.h"
#include "document/CAVItool.h"
#include "palette/CDlg3D_IR.h"
#include "palette/CDlgPalISO.h"
#include "palette/CDlgSliEdit.h"
#include "palette/CDlgVideo.h"
#include "palette/DlgMixImg.h"
#include "palette/DlgPalEditor.h"
#include "palette/DlgPalette.h"
#include "view/CquvaView.h"

#include <QInputDialog>
#include <QPointer>

namespace {
constexpr unsigned kCompressionTitle = 63263, kCompressorLabel = 63264;

// The visible-mode file browser for the blend dialog: the first ticked file.
std::string PickVisibleFile() {
    // The browser opens in the image folder in visible mode; cancelling, or ticking nothing, gives
    // an empty path.
    DlgGetFile dialog;
    dialog.m_strFolder = theApp.m_imgFolder;
    dialog.m_bVisibleMode = true;
    if (dialog.DoModal() != QDialog::Accepted)
        return {};
    const std::vector<std::string> picked = dialog.CheckedPaths();
    return picked.empty() ? std::string() : picked.front();
}
} // namespace

DlgPalette* PaletteBarOf(const CMainFrame& frame) {
    return frame.PaletteBar() ? frame.PaletteBar()->findChild<DlgPalette*>() : nullptr;
}

DlgPalette* ConnectPaletteBar(CMainFrame& frame) {
    auto* bar = new DlgPalette(frame.PaletteBar());
    // On a low screen the bar scrolls rather than run off the screen's bottom.
    frame.PaletteBar()->setWidget(new CScrollPane(bar, frame.PaletteBar()));
    // Only the with-scale id is acted on, as a 1.0 conversion, and other ids are ignored. The
    // frame is captured by reference, so it must outlive the bar.
    bar->openWindow = [&frame](int id) {
        if (id == DlgPalette::IdWithScale)
            frame.ConvertScale(1.0);
    };
    DlgMixImg::SetVisiblePicker(PickVisibleFile);
    frame.SetWindowFactory(CMainFrame::Wnd::SliderLimits,
                           [](QWidget* parent) -> QWidget* { return new CDlgSliEdit(parent); });
    frame.SetWindowFactory(CMainFrame::Wnd::Isotherm,
                           [](QWidget* parent) -> QWidget* { return new CDlgPalISO(parent); });
    // The 3-D window can outlive the frame, so its new-picture callback checks this guard and
    // drops the picture once the frame is gone.
    QPointer<CMainFrame> frame3d(&frame);
    frame.SetWindowFactory(CMainFrame::Wnd::View3D, [frame3d](QWidget* parent) -> QWidget* {
        auto* view3d = new CDlg3D_IR(parent);
        view3d->newPictureDoc = [frame3d](CxImage* picture, const std::string& title, double tMin,
                                          double tMax, const RGBQUAD* palette) {
            if (frame3d)
                frame3d->New3DPictureDoc(picture, title, tMin, tMax, palette);
        };
        return view3d;
    });
    frame.SetWindowFactory(CMainFrame::Wnd::Video, [](QWidget* parent) -> QWidget* {
        auto* video = new CDlgVideo(parent);
        video->setWindowFlag(Qt::Tool);
        CDlgVideo::ViewOps ops;
        // Returns false when there is no active view or the id is none of the six video commands,
        // and true after the view has run the command.
        ops.command = [](int id) {
            CquvaView* v = theApp.GetActiveView();
            if (!v)
                return false;
            switch (id) {
            case CquvaView::kVideoFirst:
                v->OnVideoFirst();
                break;
            case CquvaView::kVideoPrev:
                v->OnVideoPrev();
                break;
            case CquvaView::kVideoPause:
                v->OnVideoPause();
                break;
            case CquvaView::kVideoPlay:
                v->OnVideoPlay();
                break;
            case CquvaView::kVideoNext:
                v->OnVideoNext();
                break;
            case CquvaView::kVideoLast:
                v->OnVideoLast();
                break;
            default:
                return false;
            }
            return true;
        };
        // Reports whether an active view was there to receive the frame index.
        ops.goToFrame = [](int index) {
            CquvaView* v = theApp.GetActiveView();
            if (v)
                v->GoToFrame(index);
            return v != nullptr;
        };
        video->SetViewOps(std::move(ops));
        return video;
    });
    // The compressor of an export whose codec names none.
    CAVItool::SetCompressorDialog([owner = QPointer<CMainFrame>(&frame)](std::uint32_t& code) {
        if (!owner)
            return false;
        bool ok = false;
        const QString choice = QInputDialog::getItem(
            owner.data(), QString::fromStdString(theApp.LoadResString(kCompressionTitle)),
            QString::fromStdString(theApp.LoadResString(kCompressorLabel)),
            {QStringLiteral("DIB "), QStringLiteral("MJPG")}, 0, false, &ok);
        // A closed owner, a cancel or a choice that is not four characters long returns false and
        // leaves code untouched; both offered items are exactly four characters, the first padded
        // with a space.
        if (!ok || choice.size() != 4)
            return false;
        const QByteArray c = choice.toLatin1();
        code = CAVItool::FourCCOf(c.toStdString());
        return true;
    });
    return bar;
}

void PrepareIsothermWindow(const CMainFrame& frame, QWidget* window) {
    auto* iso = qobject_cast<CDlgPalISO*>(window);
    DlgPalette* bar = PaletteBarOf(frame);
    if (!iso || !bar)
        return;
    // onClose checks this guard, so closing the isotherm window after the bar is destroyed touches
    // nothing.
    QPointer<DlgPalette> barGuard(bar);
    iso->SetPalette(&bar->Model().Palette());
    iso->onClose = [barGuard] {
        if (barGuard)
            barGuard->SetIsothermButton(false);
    };
    // The palette pointer is set before this refresh, so the window first draws from the bar's
    // palette.
    iso->UpdateFromPalette();
}

void UpdateVideoWindow(QWidget* window) {
    if (auto* video = qobject_cast<CDlgVideo*>(window))
        video->UpdateControls();
}

void OnPaletteEditor(CMainFrame& frame) {
    DlgPalEditor dlg(&frame);
    dlg.exec();
    // The bar's list is reloaded whatever exec returned.
    if (DlgPalette* bar = PaletteBarOf(frame))
        bar->LoadPaletteList();
}
