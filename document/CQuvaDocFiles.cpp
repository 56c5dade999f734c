/*
 * Derives the names of a document's companion files from its path, and opens pictures taken out of
 * the active image as new documents. Each path getter works on m_strPathName and returns an empty
 * string when the path has four characters or fewer. The voice note is returned only when that
 * file exists, while the analysis, text note and visible companion names are returned whether or
 * not a file is there. The two commands build a CxImage and hand it to FillNewDocument, which
 * gives a fresh template document its image, path, title and half the source zoom, then refreshes
 * its views.
 */
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>

namespace {
constexpr unsigned kVisibleSuffix = 415;

// The full name of an existing candidate, empty otherwise.
std::string Existing(const std::string& candidate) {
    const CxFileName name(candidate);
    return name.Exist() ? name.GetFullName() : std::string();
}

// When there is no template or it creates no document, nothing opens and the picture is freed. The
// zoom is halved on the way, so a source at 2.0 opens its copy at 1.0.
void FillNewDocument(std::unique_ptr<CxImage> picture, const std::string& title,
                     const std::string& path, double zoom) {
    CMultiDocTemplate* t = theApp.m_pDocTemplate;
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return;
    doc->m_image = std::move(picture);
    doc->SetPathName(path, false);
    doc->SetTitle(title);
    doc->SetZoom(zoom / 2.0);
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
}
} // namespace

std::string CQuvaDoc::GetFileName() const {
    return CFileName(m_strPathName).GetFileName();
}

std::string CQuvaDoc::GetFileTitle() const {
    return CFileName(m_strPathName).GetFileTitle();
}

std::string CQuvaDoc::GetZykFile() const {
    const CxFileName name(m_strPathName);
    // A camera's radiometric JPEG is a thermal file under a picture's
    // extension: its analysis lies beside it all the same.
    if (m_strPathName.size() <= 4 ||
        !(name.IsThermalExt() || name.IsThermalSeqExt() || m_thermalFile))
        return {};
    // The extension is swapped, not appended: a path ending in b.sit yields b.zyk.
    return name.GetPathName_WOExt() + ".zyk";
}

std::string CQuvaDoc::GetVoiceNoteFile() const {
    const CxFileName name(m_strPathName);
    if (m_strPathName.size() <= 4 || !name.IsThermalExt())
        return {};
    return Existing(name.GetPathName_WOExt() + ".wav");
}

std::string CQuvaDoc::GetTextNoteFile() const {
    if (m_strPathName.size() <= 4)
        return {};
    return CxFileName(CxFileName(m_strPathName).GetPathName_WOExt() + ".txt").GetFullName();
}

std::string CQuvaDoc::GetVisibleFile() const {
    if (m_strPathName.size() <= 4)
        return {};
    return CxFileName(m_strPathName).GetVisibleCompanion();
}

void CQuvaDoc::OnExtractVisible() {
    CQuvaDoc* source = theApp.GetActiveDoc();
    if (!source || !theApp.GetActiveThermalImage())
        return;
    const double zoom = source->GetZoom();
    auto picture = std::make_unique<CxImage>();
    // When the source image gives no visible picture, nothing opens and the empty picture is
    // freed.
    if (!source->m_image->GetVisible(source->GetFullPath(), *picture))
        return;
    const std::string suffix = LoadUiString(kVisibleSuffix) + ".jpg";
    FillNewDocument(std::move(picture), source->GetFileTitle() + suffix,
                    CxFileName(source->GetFullPath()).GetPathName_WOExt() + suffix, zoom);
}

void CQuvaDoc::NewMixBaseDoc() {
    CxImage* image = theApp.GetActiveImage();
    CQuvaDoc* source = theApp.GetActiveDoc();
    if (!image || !source || !image->IsWithMixBase())
        return;
    auto picture = std::make_unique<CxImage>();
    image->GetImgMixBase(*picture);
    FillNewDocument(std::move(picture), source->GetFileTitle() + "_Mix.jpg",
                    CxFileName(source->GetFullPath()).GetPathName_WOExt() + "_Mix.jpg",
                    source->GetZoom());
}
