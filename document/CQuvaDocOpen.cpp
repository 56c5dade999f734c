/*
 * Loads image files into documents, either when a document opens or when it switches to another
 * file, and sets up thermal images after loading. OnOpenDocument and OnChangeDocument both pick a
 * format from the extension, load through LoadByType, and show an error when the result is
 * invalid. Thermal images then go through ThermalSetup, which reads the .zyk sidecar, mixes in a
 * visible picture, and applies unit, palette, ROIs and gain before recording the sidecar as read.
 * ReplaceImage swaps the document's image for a new one, and a multi-frame file can be split into
 * one new document per further frame.
 */
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"

namespace {
constexpr unsigned kErrorOpening = 528;

void ShowOpenError(const std::string& path, const CxImage& image) {
    ShowMessageBox(FormatUiText(LoadUiString(kErrorOpening), {path}) + "\n" + image.GetLastError(),
                   MB_OK);
}

const char* GainLogText(int mode) {
    switch (mode) {
    case 0:
        return "CQuvaDoc::OnOpenDocument() Gain = USER RANGE";
    case 1:
        return "CQuvaDoc::OnOpenDocument() Gain = AUTO";
    case 2:
        return "CQuvaDoc::OnOpenDocument() Gain = DISPLAY RANGE";
    case 3:
        return "CQuvaDoc::OnOpenDocument() Gain = SETUP RANGE";
    default:
        return "";
    }
}

} // namespace

// Returns whether the load succeeded; when the video gives no frame, the AVI branch records a
// reason through Fail.
bool CQuvaDoc::LoadByType(CxImage& image, const std::string& path, int type) {
    if (type == kFormatSvt)
        return m_svtReader.Open(path, &image, 0);
    if (type == kFormatAvi)
        return LoadVideoFrame(path, &image) || image.Fail("no frame could be taken from the video");
    const bool loaded = image.Load(path, type);
    // A damaged picture the decoder could partly read opens; the log says why it looks odd.
    if (loaded && *image.GetLastError() != '\0')
        theApp.WriteLog("CQuvaDoc::LoadByType(): [" + path + "] " + image.GetLastError());
    return loaded;
}

bool CQuvaDoc::OnOpenDocument(const std::string& path) {
    CxFileName name(path);
    theApp.WriteLog("CQuvaDoc::OnOpenDocument(): [" + name.GetFullName() + "]");
    m_openedPath = path;

    // A project file is loaded by the application and false is returned, so this document is never
    // opened on it.
    if (name.GetExtensionLower() == "prj") {
        theApp.LoadProject(name.GetFullName());
        return false;
    }
    if (name.GetExtensionLower() == "zyk") {
        const std::string base = name.GetPathName_WOExt();
        // Each extension is tried in turn and the last one that exists wins: with both b.sit and
        // b.svt beside b.zyk, b.svt is opened.
        for (const char* ext : {".sit", ".flr", ".eir", ".svt", ".svx"}) {
            CxFileName candidate(base + ext);
            if (candidate.Exist())
                name = candidate;
        }
        // The document goes by its image: the sidecar is written from the
        // image's name, and saving needs a type the sidecar name lacks.
        m_openedPath = name.GetFullName();
    }

    const int type = name.GetTypeFromExt();
    if (type == 0)
        return false;

    m_image = std::make_unique<CxImage>(0);
    m_imgType = type;
    StopWatch(0);
    const std::string full = name.GetFullName();
    // The return value is ignored: IsValid below decides, and that check lets an AVI open without
    // a frame.
    LoadByType(*m_image, full, type);
    StopWatch(1);

    // An AVI document opens even without a frame: its player shows the video.
    if (!m_image->IsValid() && type != kFormatAvi) {
        ShowOpenError(full, *m_image);
        m_image.reset();
        return false;
    }
    // The views see the image first with its palette and range.
    if (m_image->IsThermalImage())
        ThermalSetup(m_openedPath, false);
    UpdateStatusBar();
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);

    // Further frames open only after the user confirms. Each becomes its own document that loads
    // frame i of the same file, titled with a one-based number, so frame 1 is titled with "(2)".
    const long frames = m_image->GetNumFrames();
    if (frames > 1 &&
        ShowMessageBox(FormatUiText("File con %d immagini. Procedo?", {std::to_string(frames)}),
                       MB_OKCANCEL) == IDOK) {
        for (long i = 1; i < frames; ++i) {
            CMultiDocTemplate* t = Template();
            CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
            if (!doc)
                continue;
            auto frame = std::make_unique<CxImage>(0);
            frame->SetFrame(i);
            frame->Load(full, type);
            doc->m_image = std::move(frame);
            doc->m_imgType = type;
            doc->SetTitle(name.GetFileName() + " (" + std::to_string(i + 1) + ")");
            // The frame is in the file it came from.
            doc->SetModifiedFlag(false);
            doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
            doc->UpdateStatusBar();
        }
    }
    return true;
}

// replacing is true when an existing document changes its image. In that case a legacy visible
// picture becomes an added mix file rather than an external one, and ROIs are recalculated before
// the palette is applied instead of after it.
void CQuvaDoc::ThermalSetup(const std::string& path, bool replacing) {
    CxImage& image = *m_image;
    const CxFileName name(path);
    m_thermalFile = true;
    m_marksPath = path;
    // A sidecar that exists but cannot be read is kept as it is on disk.
    m_zykUnreadable = false;
    const bool zykRead = image.LoadZYK(path, false, false);
    if (!zykRead && CxFileName(name.GetPathName_WOExt() + ".zyk").Exist()) {
        m_zykUnreadable = true;
        theApp.WriteLog("CQuvaDoc::OnOpenDocument(): ZYK not read, kept as it is: [" +
                        name.GetPathName_WOExt() + ".zyk]");
    }
    image.RefreshLayerCMap();
    if (name.GetExtensionLower() == "eir" && !image.IsWithMixBase()) {
        const std::string legacy = CxFileName(path).GetLegacyVisible();
        if (!legacy.empty()) {
            if (replacing)
                image.AddMixFile(legacy);
            else
                image.SetExtMixFile(legacy);
        }
    }
    if (image.IsWithBackGround() && theApp.MixLoadON != 0)
        image.SetMixDisplayOn(true);
    image.SetThermalUnit(dllVar.unit);
    image.CheckRecalcEmiss();
    if (replacing) {
        image.ReCalcROI();
        theApp.SetThermalPalette(&image);
    } else {
        theApp.SetThermalPalette(&image);
        image.ReCalcROI();
    }
    // Without a project the gain mode is 0, which the log names USER RANGE; a mode outside 0 to 3
    // logs an empty line.
    const int gain = theApp.m_project ? theApp.m_project->GetQuvaData().GetGainMode() : 0;
    image.MakeThermalGain(gain, true);
    theApp.WriteLog(GainLogText(gain));

    // Mosaic data is marked invalid first, so a non-mosaic image never keeps the validity left
    // over from a previous image.
    m_mosaic.SetValid(false);
    if (image.IsMosaic()) {
        image.SaveMOSAIC_DATA(&m_mosaic);
        image.GetMOSAICData()->SetValid(m_mosaic.CheckIsValid());
    }
    // Set up as read: only what the user changes from here is written back.
    RememberZyk(name.GetPathName_WOExt() + ".zyk");
}

// The old image is destroyed only once m_image holds the new one. m_thermalFile is cleared so that
// only ThermalSetup sets it again, and only for a thermal image.
bool CQuvaDoc::ReplaceImage(std::unique_ptr<CxImage> image, int type) {
    std::unique_ptr<CxImage> old = std::move(m_image);
    m_image = std::move(image);
    m_imgType = type;
    old.reset();
    m_thermalFile = false;
    if (m_image && m_image->IsThermalImage())
        ThermalSetup(GetFullPath(), true);
    UpdateStatusBar();
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    return true;
}

void CQuvaDoc::SetImage(std::unique_ptr<CxImage> image) {
    m_image = std::move(image);
}

// Unlike SetImage, this copies the new image's mosaic data into the document and marks it valid
// without checking it.
void CQuvaDoc::TakeMosaicImage(std::unique_ptr<CxImage> image) {
    m_image = std::move(image);
    if (!m_image)
        return;
    m_image->SaveMOSAIC_DATA(&m_mosaic);
    m_mosaic.SetValid(true);
}

bool CQuvaDoc::OnChangeDocument(const std::string& path) {
    const CxFileName name(path);
    theApp.WriteLog("CQuvaDoc::OnChangeDocument(): [" + name.GetFullName() + "]");
    const int type = name.GetTypeFromExt();
    if (type == 0)
        return false;
    StopWatch(0);
    auto image = std::make_unique<CxImage>(0);
    LoadByType(*image, name.GetFullName(), type);
    // On failure the document keeps its previous image and path, and the new image is freed.
    if (!image->IsValid()) {
        ShowOpenError(name.GetFullName(), *image);
        return false;
    }
    // The image left behind is closed: what its questions had written is
    // drawn in the project pane.
    const bool analysisWritten = m_zykWrites > ClosingWritesFrom();
    SetPathName(name.GetFullName(), true);
    // Undo steps of the previous file would bring its pictures back under
    // this file's name.
    ClearUndo();
    const bool result = ReplaceImage(std::move(image), type);
    SetModifiedFlag(false);
    StopWatch(1);
    theApp.UpdatePaletteBar();
    theApp.RedrawPaletteBar();
    theApp.RedrawVisibleDlg();
    theApp.RedrawNoteDlg();
    if (analysisWritten)
        RefreshPaneAfterWrites();
    return result;
}
