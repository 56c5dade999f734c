/*
 * Points the application at a document template of its own and makes the fake window layer report
 * whatever active holds as the active document; Make adds 8-bit images with a thermal layer, each
 * named inside the scratch folder.
 */
#pragma once

#include "ViewTestApp.h"
#include "app/core/BaseApp.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "support/FakeAppWindows.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

// Thermal documents named in a scratch folder; the one in active is the
// application's active document.
struct ActiveDocs {
    ActiveDocs() : docs(85) {
        App();
        theApp.m_pDocTemplate = &docs;
        FakeWindows().activeDocument = [this] { return active; };
    }
    ~ActiveDocs() {
        // The hook captures this, so it is cleared before the fixture goes; documents are then
        // removed from the back until the template holds none.
        FakeWindows().activeDocument = {};
        while (!docs.GetDocuments().empty())
            docs.RemoveDocument(docs.GetDocuments().back());
        theApp.m_pDocTemplate = nullptr;
    }
    CQuvaDoc* Make(const std::string& name, long width = 16, long height = 12) {
        CQuvaDoc* doc = docs.CreateNewDocument();
        auto image = std::make_unique<CxImage>();
        image->Create(std::uint32_t(width), std::uint32_t(height), 8);
        image->CreateThermalLayer();
        doc->SetImage(std::move(image));
        doc->SetPathName((dir / name).string(), false);
        return doc;
    }
    TempDir dir;
    CMultiDocTemplate docs;
    CQuvaDoc* active = nullptr;
};
