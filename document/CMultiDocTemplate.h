#pragma once

#include "document/CRecentFileList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQuvaDoc;

// The windows of a document, made by the frame layer: the child frame with
// its view, shown, activated and destroyed on the template's request.
class DocFrames {
public:
    virtual ~DocFrames() = default;
    virtual void CreateFrame(CQuvaDoc& doc) = 0;
    virtual void ShowFrame(CQuvaDoc& doc) = 0;
    virtual void DestroyFrame(CQuvaDoc& doc) = 0;
    virtual void TitleChanged(CQuvaDoc& doc) = 0;
    virtual void RecentListChanged() = 0;

protected:
    DocFrames() = default;
    DocFrames(const DocFrames&) = default;
    DocFrames& operator=(const DocFrames&) = default;
};

// The one document template and its document manager: owns every open image
// document, makes new ones for open requests and for commands, and keeps the
// recent-file list.
class CMultiDocTemplate {
public:
    explicit CMultiDocTemplate(int resourceId);
    ~CMultiDocTemplate();
    CMultiDocTemplate(const CMultiDocTemplate&) = delete;
    CMultiDocTemplate& operator=(const CMultiDocTemplate&) = delete;

    int GetResourceId() const { return m_nIDResource; }
    // Null: documents without windows.
    void SetFrames(DocFrames* frames) { m_frames = frames; }

    // The open documents in the order they were opened.
    std::vector<CQuvaDoc*> GetDocuments() const;

    // An open request: a new document with its window reads the file; when
    // it refuses, document and window are discarded and the result is null.
    CQuvaDoc* OpenDocumentFile(const std::string& path, bool addToMRU = true);
    // A new, visible document without image or path, titled with the
    // application's running counter, for commands that make images.
    CQuvaDoc* CreateNewDocument();
    // Destroys the windows and the document (the last step of closing).
    void RemoveDocument(CQuvaDoc* doc);

    CRecentFileList& RecentFiles() { return m_recent; }
    void AddToRecentFileList(const std::string& path);

    void NotifyTitleChanged(CQuvaDoc& doc);

private:
    CQuvaDoc* AddDocument();

    int m_nIDResource;
    DocFrames* m_frames = nullptr;
    std::vector<std::unique_ptr<CQuvaDoc>> m_docs;
    CRecentFileList m_recent{5};
};
