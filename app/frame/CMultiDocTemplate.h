#pragma once

#include "document/ClosingDocument.h"

#include <vector>

// The one document template: binds the image document, its child frame and
// its view under one resource id. Until image documents exist it holds none.
class CMultiDocTemplate {
public:
    explicit CMultiDocTemplate(int resourceId) : m_nIDResource(resourceId) {}

    int GetResourceId() const { return m_nIDResource; }
    // The open documents in the order they were opened.
    std::vector<ClosingDocument*> GetDocuments() const { return {}; }

private:
    int m_nIDResource;
};
