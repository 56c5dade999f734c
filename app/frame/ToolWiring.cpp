/*
 * Installs the frame's window factories for the tool, preview, visible-image and note windows. It
 * also fills the callbacks through which documents, views, the voice-note player, the grid dialog,
 * mosaic saving and the project pane reach those windows. The callbacks hold a QPointer to the
 * frame, and most of them look the tool window up again on each call, so they do nothing once the
 * frame is gone or before the tool window exists. The small helpers take any window, cast it and
 * act only when it has the right type.
 */
#include "app/frame/ToolWiring.h"

#include "app/core/BaseApp.h"
#include "app/frame/CDlgTool.h"
#include "app/frame/CMainFrame.h"
#include "browser/DlgProject.h"
#include "document/CQuvaDoc.h"
#include "document/MosaicRebuild.h"
#include "document/VoiceNotePlayer.h"
#include "palette/DlgMixImg.h"
#include "platform/thalix/CxImage.h"
#include "reports/ReportOpeners.h"
#include "view/CDlgNote.h"
#include "view/CDlgPreview.h"
#include "view/CDlgVisible.h"
#include "view/CWaveBox.h"
#include "view/DlgGridDim.h"
#include "view/DlgROIText.h"
#include "view/SelectionController.h"

#include <QPointer>

namespace {
// Carries out the tool window's button actions that belong to the frame or to the active document.
// Document actions are skipped when no document is active, and unlisted actions are ignored here.
void RunElsewhere(CMainFrame& frame, tool::ButtonAction action) {
    using A = tool::ButtonAction;
    switch (action) {
    case A::ConvertScaleRoi:
        frame.ConvertScaleROI(1.0);
        break;
    case A::EditAxis:
        if (CQuvaDoc* doc = theApp.GetActiveDoc())
            doc->EditAxis();
        break;
    // Opens the grid setup on the active document and then puts the tool window into mosaic
    // editing. The second step runs even when no document is active.
    case A::SetupGridAndBeginMosaic:
        if (CQuvaDoc* doc = theApp.GetActiveDoc())
            doc->OnSetupGrid();
        if (CDlgTool* tool = ToolWindowOf(frame))
            tool->BeginMosaicEdit();
        break;
    case A::ExportMatLab:
        // An empty name: the document proposes one and asks.
        if (CQuvaDoc* doc = theApp.GetActiveDoc())
            doc->ExportMatLab({});
        break;
    // Only the presence of an active document is checked before the report opener is called.
    case A::ExportExcel:
        if (theApp.GetActiveDoc())
            report::OpenExcelExport(false);
        break;
    case A::ExportWord:
        if (theApp.GetActiveDoc())
            report::OpenWordReport(false, false);
        break;
    default:
        // Profile, histogram, field-of-view and perspective commands come
        // with their pages.
        break;
    }
}
} // namespace

// Each window kind is tried with qobject_cast. A null or unrelated window is skipped and reported
// as false.
bool RefreshDocumentWindow(QWidget* window) {
    if (auto* visible = qobject_cast<CDlgVisible*>(window)) {
        visible->Refresh();
        return true;
    }
    if (auto* note = qobject_cast<CDlgNote*>(window)) {
        note->Refresh();
        return true;
    }
    return false;
}

void RefreshDocumentWindows(const CMainFrame& frame) {
    // RefreshDocumentWindow's casts give null for a null window, so either slot may be empty
    // without harm.
    for (CMainFrame::Wnd w : {CMainFrame::Wnd::Visible, CMainFrame::Wnd::Note})
        RefreshDocumentWindow(frame.Window(w));
}

CDlgTool* ToolWindowOf(const CMainFrame& frame) {
    return qobject_cast<CDlgTool*>(frame.Window(CMainFrame::Wnd::Tool));
}

void EnableToolRoi(QWidget* window) {
    if (auto* tool = qobject_cast<CDlgTool*>(window))
        tool->EnableRoiTools();
}

int ToolWindowPage(QWidget* window) {
    auto* tool = qobject_cast<CDlgTool*>(window);
    // Gives 0 for a null window or one that is not a tool window.
    return tool ? tool->Page() : 0;
}

void ConnectToolWindow(CMainFrame& frame) {
    // The QPointer clears when the frame is destroyed, so every callback below checks for, or
    // passes on, a possibly null frame instead of a dangling one.
    QPointer<CMainFrame> guard(&frame);
    frame.SetWindowFactory(CMainFrame::Wnd::Tool, [guard](QWidget* parent) -> QWidget* {
        auto* tool = new CDlgTool(guard.data(), parent);
        // The tool window reports its button actions here, and they are dropped once the frame is
        // gone.
        tool->runElsewhere = [guard](tool::ButtonAction action) {
            if (guard)
                RunElsewhere(*guard, action);
        };
        // Edits a ROI text record modally. The record is overwritten only on acceptance, and the
        // return tells the caller whether it changed.
        tool->editRoiText = [guard](ROI_TEXT& text) {
            DlgROIText dialog(guard.data());
            dialog.SetRecord(text);
            if (dialog.DoModal() != QDialog::Accepted)
                return false;
            text = dialog.Record();
            return true;
        };
        return tool;
    });
    frame.SetWindowFactory(CMainFrame::Wnd::Preview,
                           [](QWidget* parent) -> QWidget* { return new CDlgPreview(parent); });
    frame.SetWindowFactory(CMainFrame::Wnd::Visible, [guard](QWidget* parent) -> QWidget* {
        auto* visible = new CDlgVisible(parent);
        // Runs the blend dialog on the given image together with the active document, which may be
        // null. Only whether the dialog was accepted is returned.
        visible->editBlend = [guard](CxImage& image) {
            DlgMixImg dialog(guard.data());
            dialog.SetImage(&image, theApp.GetActiveDoc());
            return dialog.DoModal() == QDialog::Accepted;
        };
        return visible;
    });
    frame.SetWindowFactory(CMainFrame::Wnd::Note,
                           [](QWidget* parent) -> QWidget* { return new CDlgNote(parent); });
    VoiceNotePlayer& voice = VoicePlayer();
    // Voice notes play through the single CWaveBox instance, either from a file or from 16-bit
    // samples that are loaded and then started with Play(0).
    voice.playFile = [](const std::string& path) {
        CWaveBox::Instance().PlayWaveFile(path.c_str());
    };
    voice.playSamples = [](std::span<const std::int16_t> samples) {
        CWaveBox& box = CWaveBox::Instance();
        box.Load(int(samples.size()), samples.data());
        box.Play(0);
    };
    // The grid dialog works on an int, so the 16-bit flag is widened for it and narrowed back only
    // when the dialog is accepted.
    CQuvaDoc::SetGridDialog([guard](int& size, std::int16_t& on) {
        int shown = on;
        if (!DlgGridDim::Run(size, shown, guard.data()))
            return false;
        on = std::int16_t(shown);
        return true;
    });
    // The view's ROI pick selects the grid rows while the window is shown.
    SelectionController::ToolWindowLink& link = SelectionController::ToolWindow();
    // The tool window counts as shown only while the frame still exists and its Tools flag is
    // non-zero.
    link.shown = [guard] { return guard && guard->ShownFlag(CMainFrame::Wnd::Tool) != 0; };
    link.recalcPerspective = [guard] {
        // Perspective is recalculated only while the tool window is on the kPageRad page.
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            if (tool->Page() == tool::kPageRad)
                tool->RecalcPerspective();
    };
    link.syncRoiSelection = [guard] {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->SyncRoiSelection();
    };
    link.pickMosaicComponent = [guard](int tile) {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->PickMosaicComponent(tile);
    };
    link.moveMosaicComponent = [guard](int tile, long dx, long dy) {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->MoveMosaicComponent(tile, dx, dy);
    };
    link.rebuildMosaic = [guard] {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->RebuildMosaic();
    };
    link.addMosaicRefPoint = [guard](long x, long y) {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->AddMosaicRefPoint(x, y);
    };
    // A view taking the focus hands its image to the page shown.
    link.viewFocused = [guard](CQuvaDoc& doc) {
        // The tool window counts only while it is shown. Without a shown tool window, or without
        // an image in the document, nothing happens.
        CDlgTool* tool =
            guard && guard->ShownFlag(CMainFrame::Wnd::Tool) != 0 ? ToolWindowOf(*guard) : nullptr;
        CxImage* image = doc.GetImage();
        if (!tool || !image)
            return;
        // The ROI page only repaints. The mosaic page is handed the image when it is a mosaic, and
        // null otherwise.
        if (tool->Page() == tool::kPageRoi) {
            tool->update();
        } else if (tool->Page() == tool::kPageMosaic) {
            // The document's current mosaic file is selected only when the document's mosaic is
            // valid and mosaic editing is on.
            if (image->IsMosaic() && doc.m_mosaic.IsValid() && theApp.IsMosaicEditOn())
                doc.SelectCurrentMosaicFile(image->GetMOSAICData());
            tool->SetMosaicImage(&doc, image->IsMosaic() ? image : nullptr);
        }
    };
    // A mosaic is saved as composed now, without transparency.
    SetMosaicRebuildBeforeSave([guard] {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->RecalcMosaic();
    });
    // A file picked in the project pane is picked on the mosaic page too.
    DlgProject::SetMosaicFileHook([guard](const std::string& name) {
        if (CDlgTool* tool = guard ? ToolWindowOf(*guard) : nullptr)
            tool->SelectMosaicFile(name);
    });
}
