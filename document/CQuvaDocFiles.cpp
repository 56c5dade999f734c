#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/ThermalBridge.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cctype>

namespace {
constexpr unsigned kVisibleSuffix = 415;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EndsWithLower(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && Lower(s.substr(s.size() - tail.size())) == tail;
}

// The full name of an existing candidate, empty otherwise.
std::string Existing(const std::string& candidate) {
    const CxFileName name(candidate);
    return name.Exist() ? name.GetFullName() : std::string();
}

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
    if (m_strPathName.size() <= 4 || !(name.IsThermalExt() || name.IsThermalSeqExt()))
        return {};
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
    const CxFileName name(m_strPathName);
    if (m_strPathName.size() <= 4 || !name.IsThermalExt())
        return {};
    std::string result;
    if (name.IsFlirExt()) {
        const std::string file = Lower(name.GetFileName());
        if (file.rfind("ir", 0) == 0)
            result = Existing(thermal::GetFLIR_VisibleWOExt(m_strPathName) + ".jpg");
        if (file.rfind("flir", 0) == 0) {
            const std::string second =
                Existing(thermal::GetFLIR2_VisibleWOExt(m_strPathName) + ".jpg");
            if (!second.empty())
                result = second;
        }
        return result;
    }
    const std::string base = name.GetPathName_WOExt();
    bool found = false;
    auto takeIfFirst = [&](const std::string& candidate) {
        if (found)
            return;
        const std::string hit = Existing(candidate);
        if (!hit.empty()) {
            result = hit;
            found = true;
        }
    };
    if (EndsWithLower(base, "ir"))
        takeIfFirst(base.substr(0, base.size() - 2) + "VB.jpg");
    takeIfFirst(base + ".jpg");
    takeIfFirst(base + ".bmp");
    if (EndsWithLower(base, "i")) {
        const std::string hit = Existing(base.substr(0, base.size() - 1) + "V.jpg");
        if (!hit.empty()) {
            result = hit;
            found = true;
        }
    }
    takeIfFirst(base + ".VIS.jpeg");
    return result;
}

void CQuvaDoc::OnExtractVisible() {
    CQuvaDoc* source = theApp.GetActiveDoc();
    if (!source || !theApp.GetActiveThermalImage())
        return;
    const double zoom = source->GetZoom();
    auto picture = std::make_unique<CxImage>();
    if (!thermal::GetVisible(*source->m_image, source->GetFullPath(), *picture))
        return;
    const std::string suffix = LoadUiString(kVisibleSuffix) + ".jpg";
    FillNewDocument(std::move(picture), source->GetFileTitle() + suffix,
                    CxFileName(source->GetFullPath()).GetPathName_WOExt() + suffix, zoom);
}

void CQuvaDoc::NewMixBaseDoc() {
    CxImage* image = theApp.GetActiveImage();
    CQuvaDoc* source = theApp.GetActiveDoc();
    if (!image || !source || !thermal::IsWithMixBase(*image))
        return;
    auto picture = std::make_unique<CxImage>();
    thermal::GetImgMixBase(*image, *picture);
    FillNewDocument(std::move(picture), source->GetFileTitle() + "_Mix.jpg",
                    CxFileName(source->GetFullPath()).GetPathName_WOExt() + "_Mix.jpg",
                    source->GetZoom());
}
