#include "app/core/BaseApp.h"
#include "app/core/FormatText.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/core/Utilities.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/PictureExport.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {
constexpr unsigned kErrorSaving = 107;
constexpr unsigned kErrorOpening = 528;

// Lives for the run and only grows, so a later crop never takes a lower number.
int g_cropCounter = 1;

CQuvaDoc::ReportDialog& ExcelEntry() {
    static CQuvaDoc::ReportDialog entry;
    return entry;
}
CQuvaDoc::ReportDialog& WordEntry() {
    static CQuvaDoc::ReportDialog entry;
    return entry;
}

std::string ThermalExt(const std::string& path) {
    return CxFileName(path).GetExtensionLower() == "sit" ? "sit" : "eir";
}

std::string AnalysisName(const std::string& path, const std::string& suffix) {
    if (path.empty())
        return {};
    return CxFileName(path).GetPathName_WOExt() + suffix + "." + ThermalExt(path);
}
} // namespace

// What tells the four flip and rotation copies apart.
struct CQuvaDoc::Turn {
    const char* suffix;
    bool (*thermalCopy)(CxImage& target, const CxImage& src);
    bool (*plainCopy)(CxImage& image);
    const char* trace;
};

std::string CQuvaDoc::DerivedName(const std::string& path, const std::string& suffix,
                                  bool thermal) {
    const CxFileName name(path);
    return name.GetPathName_WOExt() + suffix + (thermal ? ThermalExt(path) : name.GetExtension());
}

std::string CQuvaDoc::CropName(const std::string& path, bool thermal) {
    const CxFileName name(path);
    const std::string ext = thermal ? ThermalExt(path) : name.GetExtension();
    const std::string base = name.GetPathName_WOExt();
    // A thermal crop brings its photograph and its analysis file beside it
    // under its own name: every one of them must be free.
    const auto inUse = [thermal](const std::string& stem, const std::string& candidate) {
        return IsNameInUse(candidate) ||
               (thermal && (IsNameInUse(stem + ".jpg") || CxFileName(stem + ".zyk").Exist()));
    };
    std::string stem = base + "_Ret";
    while (inUse(stem, stem + "." + ext)) {
        char number[16];
        std::snprintf(number, sizeof number, "_%03d", g_cropCounter++);
        stem = base + number + "_Ret";
    }
    return stem + "." + ext;
}

int CQuvaDoc::CropCounter() {
    return g_cropCounter;
}

void CQuvaDoc::SetReportDialogs(ReportDialog excel, ReportDialog word) {
    ExcelEntry() = std::move(excel);
    WordEntry() = std::move(word);
}

bool CQuvaDoc::IsDerivedCommandEnabled(int id) const {
    const CxImage* image = m_image.get();
    switch (id) {
    case kCmdProjectAddFile:
    case kCmdProjectRemoveFile:
        return true;
    case kCmdDishomogeneous:
        return image && (image->IsMosaic() || image->IsStandard()) && m_gridSize > 0;
    case kCmdMirrorGray:
        return image && image->IsThermalImage();
    case kCmdFlipXCopy:
    case kCmdFlipYCopy:
    case kCmdRotateLeftCopy:
    case kCmdRotateRightCopy:
    case kCmdDuplicate:
        return image && !IsBusy();
    case kCmdCropCopy:
        return image && SelTool() == SEL_RECT;
    case kCmdExportExcel:
    case kCmdExportWord:
        if (!(id == kCmdExportExcel ? ExcelEntry() : WordEntry()))
            return false;
        return image && !IsBusy() && !IsSVT() && !IsAVI();
    default:
        return false;
    }
}

void CQuvaDoc::OnProjectAddFile() {
    if (!m_image)
        return;
    if (m_image->IsMosaic() && CxFileName(m_strPathName).GetExtension().empty())
        DoSave({}, true);
    const std::string path = m_strPathName;
    // An unchanged document is what its file holds: saving it again would
    // only re-encode it, and lose what the picture in memory lacks (16-bit
    // samples, further pages or frames). Only its analysis is written.
    if (m_bModified || !CxFileName(path).Exist()) {
        // Written: the window shows what its file holds.
        if (OnSaveDocument(path))
            SetModifiedFlag(false);
    } else if (AnalysisToKeep() && !IsSVT() && !IsAVI())
        SaveOwnZyk();
    if (!CxFileName(path).Exist()) {
        ShowMessageBox(FormatUiText(LoadUiString(kErrorOpening), {path}), MB_OK);
        return;
    }
    if (!theApp.m_project)
        theApp.m_project = std::make_shared<Project>();
    if (theApp.m_project->AddFile(path)) {
        theApp.SaveProject();
        theApp.RefreshProjectPane();
    }
}

void CQuvaDoc::OnProjectRemoveFile() {
    if (!m_image || !theApp.m_project)
        return;
    if (theApp.m_project->RemoveFileByPath(m_strPathName)) {
        theApp.SaveProject();
        theApp.RefreshProjectPane();
    }
}

CQuvaDoc* CQuvaDoc::NewAnalysisDoc(std::unique_ptr<CxImage> image, const std::string& path,
                                   int kind, std::int64_t start, double zoom) {
    CMultiDocTemplate* t = Template();
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return nullptr;
    // The template has raised the new-document counter.
    doc->m_image = std::move(image);
    // Whatever the source was read from, the result is written as an IR file.
    doc->m_imgType = kFormatIr;
    CxImage& img = *doc->m_image;
    img.SetType(kFormatIr);
    theApp.SetThermalPalette(&img);
    img.SetTypeFile(kind);
    doc->m_mosaicSaved = false;
    img.CalcThermalStat();
    img.MakeThermalGain(1, true);
    img.SetDateTime();
    if (!path.empty())
        doc->SetPathName(path, false);
    doc->m_zoom = zoom;
    // The timer runs from the command's start, not from the new document's.
    doc->m_tStart = start;
    return doc;
}

CQuvaDoc* CQuvaDoc::OnDishomogeneous() {
    if (!m_image)
        return nullptr;
    const std::int64_t start = TimerReading();
    RECT whole;
    m_image->GetRectDim(&whole);
    auto image = std::make_unique<CxImage>();
    image->Copy(*m_image, true, true, true);
    if (!image->MixThermalOmogOver(*m_image, whole, m_gridSize)) {
        ShowMessageBox(UiWriteError(image->GetLastError()), MB_OK);
        return nullptr;
    }
    // A new document starts at zoom 1.
    CQuvaDoc* doc =
        NewAnalysisDoc(std::move(image), AnalysisName(m_strPathName, "_DO"), 2, start, 1.0);
    if (!doc)
        return nullptr;
    // The ROIs stay and measure the new values.
    doc->m_image->ReCalcROI();
    doc->m_image->SetZero_ORX();
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->StopWatch(1);
    doc->UpdateStatusBar();
    return doc;
}

CQuvaDoc* CQuvaDoc::OnMirrorGray() {
    CQuvaDoc* source = theApp.GetActiveDoc();
    if (!source || !source->m_image)
        return nullptr;
    const std::int64_t start = TimerReading();
    const CxImage& from = *source->m_image;
    auto image = std::make_unique<CxImage>();
    image->Copy(from, true, true, true);
    if (!image->MirrorThermal(from)) {
        ShowMessageBox(UiWriteError(image->GetLastError()), MB_OK);
        return nullptr;
    }
    CQuvaDoc* doc = source->NewAnalysisDoc(
        std::move(image), AnalysisName(source->m_strPathName, "_MIR"), 3, start, m_zoom);
    if (!doc)
        return nullptr;
    CxImage& img = *doc->m_image;
    img.SetGrayPalette();
    img.ThermPal_Recovery();
    // Each of the source's ROIs once, mirrored with the temperatures.
    img.CopyROI(from);
    for (int i = 0; i < static_cast<int>(img.GetNumROI()); ++i)
        img.MirrorROI(i);
    img.SetZero_ORX();
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->StopWatch(1);
    doc->UpdateStatusBar();
    return doc;
}

CQuvaDoc* CQuvaDoc::OpenDerivedImage(std::unique_ptr<CxImage> image, const std::string& path) {
    CMultiDocTemplate* t = Template();
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return nullptr;
    // The template has raised the new-document counter.
    doc->m_image = std::move(image);
    CxImage& img = *doc->m_image;
    const bool isThermal = img.IsThermalImage();
    const int type = isThermal ? kFormatIr : CxFileName(path).GetTypeFromExt();
    doc->m_imgType = type;
    if (!path.empty())
        doc->SetPathName(path, false);
    doc->m_mosaicSaved = false;
    if (isThermal) {
        img.SetType(kFormatIr);
        theApp.SetThermalPalette(&img);
        img.CalcThermalStat();
        img.MakeThermalGain(1, true);
        img.SetDateTime();
        img.SetZero_ORX();
    }
    // Without a name nothing is written: the copy is on screen only.
    bool written = false;
    if (!path.empty()) {
        const std::string sourceVisible = m_image ? m_image->GetMixFilename() : std::string();
        if (picture_export::IsSourceOrCompanion(path, m_strPathName) ||
            (!sourceVisible.empty() &&
             CxFileName(path).GetFullName() == CxFileName(sourceVisible).GetFullName())) {
            ShowMessageBox(
                FormatChecked(LoadUiString(picture_export::kSourceNotOverwritten), path.c_str()),
                MB_OK);
            written = false;
        } else {
            written = isThermal ? img.Save(path, kFormatIr) : doc->WriteImage(img, path, type, img);
            if (!written)
                ShowMessageBox(LoadUiString(kErrorSaving) + "\n" + path, MB_OK);
        }
    }
    // What is on screen is not on disk.
    doc->SetModifiedFlag(!written);
    doc->m_zoom = m_zoom;
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
    return doc;
}

CQuvaDoc* CQuvaDoc::MakeTurnedCopy(const Turn& turn) {
    if (!m_image)
        return nullptr;
    const bool isThermal = m_image->IsThermalImage();
    // A document without a file gets copies without one: there is nowhere to put them.
    const std::string path =
        m_strPathName.empty() ? std::string() : DerivedName(m_strPathName, turn.suffix, isThermal);
    auto copy = std::make_unique<CxImage>();
    if (!isThermal) {
        copy->Copy(*m_image, true, true, true);
        if (!turn.plainCopy(*copy)) {
            ShowMessageBox(UiWriteError(copy->GetLastError()), MB_OK);
            return nullptr;
        }
        return OpenDerivedImage(std::move(copy), path);
    }
    if (!turn.thermalCopy(*copy, *m_image)) {
        ShowMessageBox(UiWriteError(copy->GetLastError()), MB_OK);
        return nullptr;
    }
    // The copy's own photograph: never the source's file, whatever name the
    // source links, so the source's photograph stays as it is.
    copy->GetFusionData()->SetMixFile({});
    CxImage visible;
    if (m_image->GetVisible(m_strPathName, visible)) {
        DebugTrace(turn.trace, m_image->GetMixFilename().c_str());
        auto turned = std::make_unique<CxImage>(visible, true, true, true);
        if (turn.plainCopy(*turned)) {
            const std::string visiblePath =
                path.empty() ? std::string() : CxFileName(path).GetPathName_WOExt() + ".jpg";
            CQuvaDoc* visibleDoc = OpenDerivedImage(std::move(turned), visiblePath);
            if (visibleDoc && !visiblePath.empty() && !visibleDoc->IsModified())
                copy->GetFusionData()->SetMixFile(visiblePath);
        }
    }
    return OpenDerivedImage(std::move(copy), path);
}

CQuvaDoc* CQuvaDoc::OnFlipXCopy() {
    static const Turn turn{
        "_FlipX.", [](CxImage& t, const CxImage& s) { return t.CopyMirrorWithMix(s); },
        [](CxImage& i) { return i.Mirror(); }, "OnCximageFlipX Visibile associato: %s\n"};
    return MakeTurnedCopy(turn);
}

CQuvaDoc* CQuvaDoc::OnFlipYCopy() {
    static const Turn turn{
        "_FlipY.", [](CxImage& t, const CxImage& s) { return t.CopyFlipWithMix(s); },
        [](CxImage& i) { return i.Flip(); }, "OnCximageFlipY Visibile associato: %s\n"};
    return MakeTurnedCopy(turn);
}

CQuvaDoc* CQuvaDoc::OnRotateLeftCopy() {
    static const Turn turn{
        "_RotL.", [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 1); },
        [](CxImage& i) { return i.RotateLeft(); }, "OnCximageRotate LEFT Visibile associato: %s\n"};
    return MakeTurnedCopy(turn);
}

CQuvaDoc* CQuvaDoc::OnRotateRightCopy() {
    static const Turn turn{"_RotR.",
                           [](CxImage& t, const CxImage& s) { return t.CopyRotateWithMix(s, 0); },
                           [](CxImage& i) { return i.RotateRight(); },
                           "OnCximageRotate RIGHT Visibile associato: %s\n"};
    return MakeTurnedCopy(turn);
}

CQuvaDoc* CQuvaDoc::OnCropCopy() {
    const SelectionState* state = Selection();
    if (!m_image || !state)
        return nullptr;
    const RECT sel = state->m_selRect;
    const bool isThermal = m_image->IsThermalImage();
    auto copy = std::make_unique<CxImage>();
    bool ok;
    if (isThermal) {
        ok = copy->CopyRectWithMix(*m_image, sel);
        copy->SetTypeFile(1);
        // The source's photograph covers the whole image, not the crop: the
        // crop gets a photograph of its own below.
        copy->GetFusionData()->SetMixFile({});
    } else {
        ok = copy->Copy(*m_image, true, true, true) &&
             copy->Crop(sel.left, sel.top, sel.right, sel.bottom);
    }
    if (!ok) {
        ShowMessageBox(UiWriteError(copy->GetLastError()), MB_OK);
        return nullptr;
    }
    const std::string path =
        m_strPathName.empty() ? std::string() : CropName(m_strPathName, isThermal);
    if (isThermal && !path.empty())
        OpenCroppedPhotograph(*copy, path, sel);
    return OpenDerivedImage(std::move(copy), path);
}

namespace {
// The part of a w x h photograph that lies under the grid rectangle (right
// and bottom edges excluded) of the image, by its blend geometry; the
// rectangle's bounding box on the photograph, cut to the photograph. Empty
// when none of the photograph lies under it.
RECT PhotoUnder(const CxImage& image, const RECT& r, std::uint32_t w, std::uint32_t h) {
    const RECT org = image.GetMixRectOrg();
    const double gw = image.GetWidth(), gh = image.GetHeight();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Fusion::Affine toPhoto;
    if (org.right > 0 && org.bottom > 0 &&
        Fusion::Placement(image.GetFusionData()->GetGeometry(), image.GetWidth(), image.GetHeight(),
                          static_cast<std::uint32_t>(org.right),
                          static_cast<std::uint32_t>(org.bottom))
            .Inverse(toPhoto)) {
        // The photograph the geometry was made for may be another size.
        const double sx = w / static_cast<double>(org.right);
        const double sy = h / static_cast<double>(org.bottom);
        x0 = y0 = std::numeric_limits<double>::infinity();
        x1 = y1 = -std::numeric_limits<double>::infinity();
        for (const auto& [gx, gy] : {std::pair{r.left, r.top}, std::pair{r.right, r.top},
                                     std::pair{r.left, r.bottom}, std::pair{r.right, r.bottom}}) {
            double px = 0, py = 0;
            toPhoto.Apply(static_cast<double>(gx), static_cast<double>(gy), px, py);
            x0 = std::min(x0, px * sx);
            x1 = std::max(x1, px * sx);
            y0 = std::min(y0, py * sy);
            y1 = std::max(y1, py * sy);
        }
    } else if (gw > 0 && gh > 0) {
        // Not placed yet: it will be fitted to the grid.
        x0 = r.left * w / gw;
        x1 = r.right * w / gw;
        y0 = r.top * h / gh;
        y1 = r.bottom * h / gh;
    }
    const auto cut = [](double v, std::uint32_t n) {
        return static_cast<long>(std::clamp(v, 0.0, static_cast<double>(n)));
    };
    RECT out{cut(std::floor(x0), w), cut(std::floor(y0), h), cut(std::ceil(x1), w),
             cut(std::ceil(y1), h)};
    if (out.right <= out.left || out.bottom <= out.top)
        return {};
    return out;
}
} // namespace

void CQuvaDoc::OpenCroppedPhotograph(CxImage& copy, const std::string& path, const RECT& sel) {
    // The picture the blend is made from: the linked one, else the stored or
    // the companion one.
    CxImage visible;
    if (!(m_image->IsWithMixBase() && m_image->GetImgMixBase(visible)) &&
        !m_image->GetVisible(m_strPathName, visible))
        return;
    const RECT under = PhotoUnder(*m_image, sel, visible.GetWidth(), visible.GetHeight());
    if (under.right <= under.left)
        return;
    auto cropped = std::make_unique<CxImage>(visible, true, true, true);
    if (!cropped->Crop(under.left, under.top, under.right, under.bottom))
        return;
    // Beside the crop under its name, where opening the crop finds it.
    const std::string visiblePath = CxFileName(path).GetPathName_WOExt() + ".jpg";
    CQuvaDoc* visibleDoc = OpenDerivedImage(std::move(cropped), visiblePath);
    if (visibleDoc && !visibleDoc->IsModified())
        copy.GetFusionData()->SetMixFile(visiblePath);
}

CQuvaDoc* CQuvaDoc::OnDuplicate() {
    if (!m_image)
        return nullptr;
    CMultiDocTemplate* t = Template();
    // The number the title shows is the one the template is about to use up.
    const int number = theApp.m_nDocCounter;
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return nullptr;
    doc->m_image = std::make_unique<CxImage>(*m_image, true, true, true);
    doc->m_imgType = m_imgType;
    doc->SetTitle(FormatUiText("Copia %d di %s", {std::to_string(number), GetTitle()}));
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    return doc;
}

void CQuvaDoc::OnExportExcel() {
    if (!m_image || !ExcelEntry())
        return;
    ExcelEntry()(*this, false);
    UpdateAllViews(nullptr, 0);
}

void CQuvaDoc::OnExportWord() {
    if (!m_image || !WordEntry())
        return;
    WordEntry()(*this, false);
    UpdateAllViews(nullptr, 0);
}
