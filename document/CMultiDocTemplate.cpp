#include "document/CMultiDocTemplate.h"

#include "app/core/BaseApp.h"
#include "document/CDocView.h"
#include "document/CQuvaDoc.h"

#include <algorithm>

CMultiDocTemplate::CMultiDocTemplate(int resourceId) : m_nIDResource(resourceId) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Windows go before their documents.
    while (!m_docs.empty())
        RemoveDocument(m_docs.back().get());
}

std::vector<CQuvaDoc*> CMultiDocTemplate::GetDocuments() const {
    std::vector<CQuvaDoc*> docs;
    for (const auto& doc : m_docs)
        docs.push_back(doc.get());
    return docs;
}

CQuvaDoc* CMultiDocTemplate::AddDocument() {
    m_docs.push_back(std::make_unique<CQuvaDoc>(this));
    CQuvaDoc* doc = m_docs.back().get();
    if (m_frames)
        m_frames->CreateFrame(*doc);
    return doc;
}

CQuvaDoc* CMultiDocTemplate::OpenDocumentFile(const std::string& path, bool addToMRU) {
    CQuvaDoc* doc = AddDocument();
    if (!doc->OnOpenDocument(path)) {
        RemoveDocument(doc);
        return nullptr;
    }
    doc->SetPathName(doc->GetOpenedPath(), addToMRU);
    if (m_frames)
        m_frames->ShowFrame(*doc);
    // The views took the image when the open told them; shown, they only
    // fit their windows (OnInitialUpdate).
    doc->UpdateStatusBar();
    // A copy: starting playback may not change the list, but need not know that.
    const std::vector<CDocView*> views = doc->GetViews();
    for (CDocView* view : views)
        view->OnInitialUpdate();
    return doc;
}

CQuvaDoc* CMultiDocTemplate::CreateNewDocument() {
    CQuvaDoc* doc = AddDocument();
    doc->OnNewDocument();
    // What a new document will show is on no disk yet: closing asks first.
    doc->SetModifiedFlag(true);
    doc->SetTitle("Img" + std::to_string(theApp.m_nDocCounter++));
    if (m_frames)
        m_frames->ShowFrame(*doc);
    return doc;
}

void CMultiDocTemplate::RemoveDocument(CQuvaDoc* doc) {
    auto it = std::find_if(m_docs.begin(), m_docs.end(),
                           [doc](const auto& owned) { return owned.get() == doc; });
    if (it == m_docs.end())
        return;
    // The document leaves the list first, so a window closing on the way
    // cannot close it twice.
    std::unique_ptr<CQuvaDoc> owned = std::move(*it);
    m_docs.erase(it);
    if (m_frames)
        m_frames->DestroyFrame(*owned);
}

void CMultiDocTemplate::AddToRecentFileList(const std::string& path) {
    m_recent.Add(path);
    if (m_frames)
        m_frames->RecentListChanged();
}

void CMultiDocTemplate::NotifyTitleChanged(CQuvaDoc& doc) {
    if (m_frames)
        m_frames->TitleChanged(doc);
}
