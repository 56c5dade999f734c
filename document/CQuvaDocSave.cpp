#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/DocFormats.h"
#include "document/MosaicRebuild.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <filesystem>

namespace {
constexpr unsigned kErrorSaving = 107;
constexpr unsigned kTrueColourGif = 63436;
// The save dialog's flags: overwrite prompt, hide read-only, path must exist.
constexpr unsigned kSaveDialogFlags = 0x2 | 0x4 | 0x800;

std::function<void()>& MosaicRebuild() {
    static std::function<void()> rebuild;
    return rebuild;
}

CQuvaDoc::JpegTagger& Tagger() {
    static CQuvaDoc::JpegTagger tagger;
    return tagger;
}

bool IsThermalFileType(int type) {
    return type >= 1 && type <= 3;
}

bool IsSitSatFlr(const CxImage& image) {
    return image.IsFormatSIT() || image.IsFormatSAT() || image.IsFormatFLR();
}

bool IsMosaicDoMir(const CxImage& image) {
    return image.IsMosaic() || image.IsDOFile() || image.IsMIRFile();
}

// A JPEG of an image with a camera's radiometric data is the camera's file
// copied whole, with the analysis beside it.
bool IsCameraCopy(const CxImage& image, int type) {
    return type == 6 && (image.IsWithFFF_DATA() || image.IsWithNEC_DATA());
}

} // namespace

std::string CQuvaDoc::CanonicalOrSame(const std::string& path) {
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

void SetMosaicRebuildBeforeSave(std::function<void()> rebuild) {
    MosaicRebuild() = std::move(rebuild);
}

void CQuvaDoc::SetJpegTagger(JpegTagger tagger) {
    Tagger() = std::move(tagger);
}

void CQuvaDoc::ShowSaveError(const std::string& path, const std::string& reason) const {
    // What failed and why in one box.
    std::string text = LoadUiString(kErrorSaving) + "\n" + path;
    if (!reason.empty())
        text += "\n" + UiWriteError(reason);
    ShowMessageBox(text, MB_OK);
}

bool CQuvaDoc::WriteImage(CxImage& image, const std::string& path, int type,
                          const CxImage& exifSource) {
    if (type != 6 || !Tagger())
        return image.Save(path, type);
    // The tags go into the temporary file, so the target only ever holds a
    // complete, tagged picture.
    bool encoded = false, saved = false;
    std::string error;
    const bool ok = WriteFileAtomicallyVia(
        path,
        [&](const std::string& temp, std::string& why) {
            encoded = true;
            saved = image.Save(temp, type);
            if (saved && !Tagger()(temp, exifSource)) {
                why = "the EXIF tags could not be written";
                return false;
            }
            return saved;
        },
        error);
    // A failed encoding has said why already; no temporary file, a failed
    // tagging or rename say it here.
    return ok || (encoded && !saved) ? ok : image.Fail(error);
}

bool CQuvaDoc::DoSave(const std::string& pathIn, bool replace) {
    if (!m_image)
        return false;
    CxImage& image = *m_image;
    const bool wasModified = m_bModified;
    const bool isThermal = image.IsThermalImage();
    std::string target = pathIn;

    if (pathIn.empty() || !DocFormatWritable(image.GetType())) {
        std::string proposed = m_strPathName;
        if (proposed.empty() && replace) {
            proposed = m_strTitle;
            if (proposed.find_first_of("#%;/\\") != std::string::npos)
                proposed = "NuovaImg";
        }
        const CxFileName proposedName(proposed);
        const std::string oldExt = proposedName.GetExtensionLower();
        proposed = proposedName.GetFileTitle();
        int type = image.GetType();
        if (isThermal && !IsMosaicDoMir(image)) {
            type = 6;
        } else if (isThermal) {
            if (image.IsMosaic() && MosaicRebuild() &&
                theApp.Windows().PaneShown(AppPane::ToolPane))
                MosaicRebuild()();
            image.SetDateTime();
            m_mosaicSaved = false;
            proposed += oldExt == "sit" ? ".sit" : ".eir";
        }
        theApp.WriteLog("CQuvaDoc::DoSave() SaveAs Origine>>[" + proposed + "]");
        if (!theApp.Windows().PromptImageFileName(proposed, kSaveDialogFlags, false, &type)) {
            if (image.IsMosaic())
                image.RestoreMOSAIC_DATA(&m_mosaic);
            return false;
        }
        target = proposed;
        theApp.WriteLog("CQuvaDoc::DoSave() SaveAs Dest.>>[" + target + "]");
    } else {
        theApp.WriteLog("CQuvaDoc::DoSave() [" + target + "]");
    }

    theApp.m_imgFolder = CxFileName(target).GetRoot();
    if (!OnSaveDocument(target))
        return false;

    if (isThermal && !IsMosaicDoMir(image)) {
        // Written under its own name, the analysis is saved; a picture made
        // from the image is a copy and saves nothing of it.
        if (replace && !m_strPathName.empty() &&
            CanonicalOrSame(target) == CanonicalOrSame(m_strPathName)) {
            m_bModified = false;
        } else if (replace && IsCameraCopy(image, CxFileName(target).GetTypeFromExt())) {
            // The camera's file and the analysis went to the new name: later
            // changes go there, as the window's title says.
            SetPathName(target, true);
            m_bModified = false;
        }
        return true;
    }
    if (replace) {
        if (!isThermal || IsThermalFileType(CxFileName(target).GetTypeFromExt()))
            SetPathName(target, true);
        m_bModified = false;
    } else {
        m_bModified = wasModified;
    }
    return true;
}

bool CQuvaDoc::OnSaveDocument(const std::string& path) {
    theApp.WriteLog("CQuvaDoc::OnSaveDocument(): [" + path + "]");
    if (!m_image)
        return false;
    CxImage& image = *m_image;
    const int type = CxFileName(path).GetTypeFromExt();
    if (type == 0 || type == 17 || type == 18)
        return false;
    // A camera's radiometric JPEG is never rewritten, as no thermal file is:
    // saving it under its own name keeps the analysis beside it.
    if (m_thermalFile && !IsThermalFileType(type) && image.IsThermalImage() &&
        !IsMosaicDoMir(image) && CanonicalOrSame(path) == CanonicalOrSame(m_strPathName)) {
        // No to replacing an analysis file not read at the open keeps it,
        // and the window its analysis, still to be saved.
        return SaveOwnZyk() == ZykWrite::Written;
    }
    if (IsCameraCopy(image, type))
        return SaveCameraCopy(path);
    // Said once the file is there: a failed save says only why it failed.
    const bool trueColourGif = type == 5 && image.GetBpp() > 8;
    const auto saved = [trueColourGif](bool ok) {
        if (ok && trueColourGif)
            ShowMessageBox(LoadUiString(kTrueColourGif), MB_OK | MB_ICONINFORMATION);
        return ok;
    };
    image.SetLastError({});

    bool result = false;
    bool told = false; // the save error said the reason already
    if (image.IsThermalImage() && IsSitSatFlr(image)) {
        if (type != image.GetType() && !IsThermalFileType(type))
            return saved(CreateNewDoc_SaveAs(path, type));
        // The analysis file of the new name may be another image's: asked
        // before the image is written, so that No leaves the folder as it was.
        // Without an analysis the write that follows says why.
        std::optional<analysis_keeper::Found> agreed;
        std::vector<std::uint8_t> analysis;
        if (IsMosaicDoMir(image) && image.GetZYKBytes(analysis) &&
            !MayWriteAnalysisOf(path, analysis, agreed))
            return false;
        StopWatch(0);
        if (IsMosaicDoMir(image)) {
            result = image.Save(path, type);
            if (!result) {
                ShowSaveError(path);
            } else {
                if (WriteZykTo(CxFileName(path).GetPathName_WOExt() + ".zyk", true,
                               std::move(agreed)) == ZykWrite::Failed)
                    ShowSaveError(path, image.GetLastError());
                // Only a mosaic that reached the disk counts as saved.
                if (image.IsMosaic()) {
                    image.SaveMOSAIC_DATA(&m_mosaic);
                    m_mosaicSaved = true;
                    m_bModified = false;
                }
            }
        } else if (IsThermalFileType(type)) {
            // The thermal file itself is never rewritten: only its analysis
            // file, which is useless beside any other name.
            if (m_strPathName.empty() || CanonicalOrSame(path) != CanonicalOrSame(m_strPathName)) {
                image.SetLastError("A thermal file is saved only under its own name; choose a "
                                   "picture format to save a copy.");
                result = false;
            } else {
                const ZykWrite written = SaveOwnZyk();
                result = written == ZykWrite::Written;
                // What was not written is the analysis file: named with its reason, once.
                told = written == ZykWrite::Failed;
            }
        } else {
            if (saved(CreateNewDoc_SaveAs(path, type)))
                return true;
            result = false;
        }
    } else {
        StopWatch(0);
        if (IsThermalFileType(type)) {
            ShowMessageBox("Non è previsto il salvataggio di file SIT/SAT/FLR standard\n",
                           MB_OK | MB_ICONINFORMATION);
            // Nothing was written, so the document must not take the name.
            image.SetLastError({});
            result = false;
        } else {
            result = WriteImage(image, path, type, image);
            if (!result) {
                ShowSaveError(path, image.GetLastError());
                told = true;
            }
        }
    }
    StopWatch(1);
    UpdateStatusBar();
    if (result)
        return saved(true);
    if (!told && *image.GetLastError() != '\0')
        ShowMessageBox(UiWriteError(image.GetLastError()), MB_OK);
    return false;
}

bool CQuvaDoc::CreateNewDoc_SaveAs(const std::string& path, int type) {
    CMultiDocTemplate* t = Template();
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return false;
    theApp.WriteLog("CQuvaDoc::CreateNewDoc_SaveAs() [" + path + "]");
    auto copy = std::make_unique<CxImage>();
    // The JPEG writer widens indexed pictures to 24 bits itself.
    copy->Copy(*m_image, true, false, false);
    copy->SetType(type);
    CxImage& written = *copy;
    doc->m_image = std::move(copy);
    doc->m_imgType = type;
    if (!doc->WriteImage(written, path, type, *m_image)) {
        ShowSaveError(path, written.GetLastError());
        return false;
    }
    doc->SetPathName(path, false);
    // The copy is what the disk holds: closing it has nothing to ask.
    doc->SetModifiedFlag(false);
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
    return true;
}

void CQuvaDoc::OnCloseDocument() {
    // A running export keeps its frames and joins the project.
    StopAviExport();
    const int writesBefore = ClosingWritesFrom();
    if (m_image && m_image->IsThermalImage()) {
        CxImage& image = *m_image;
        if (image.IsMosaic() && !m_mosaicSaved)
            image.RestoreMOSAIC_DATA(&m_mosaic);
        // Written only when changed: another window may have the same
        // analysis file (a camera's JPEG and the thermal file taken from it).
        KeepAnalysis();
        image.FreeROI();
    }
    const bool analysisWritten = m_zykWrites > writesBefore;
    if (CMultiDocTemplate* t = Template())
        t->RemoveDocument(this);
    if (analysisWritten)
        RefreshPaneAfterWrites();
}

int CQuvaDoc::ClosingWritesFrom() {
    const int from = m_zykWritesAtClose.value_or(m_zykWrites);
    m_zykWritesAtClose.reset();
    return from;
}

void CQuvaDoc::RefreshPaneAfterWrites() {
    // The project pane draws its thumbnails from the analysis files.
    if (theApp.m_project && theApp.m_project->GetFileCount() > 0)
        theApp.RefreshProjectPane();
}
