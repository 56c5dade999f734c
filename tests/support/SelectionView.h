#pragma once

#include "document/CDocView.h"
#include "document/CQuvaDoc.h"
#include "document/SelectionState.h"

#include <string>

// A view of doc that keeps a selection as the image view does, for tests that
// run the document's commands without widgets. Given shown, it offers that
// state instead of its own, as the image view offers its tools' state.
class SelectionView : public CDocView {
public:
    explicit SelectionView(CQuvaDoc& doc) : m_doc(doc) { m_doc.AddView(this); }
    SelectionView(CQuvaDoc& doc, SelectionState& shown) : m_doc(doc), m_shown(&shown) {
        m_doc.AddView(this);
    }
    ~SelectionView() override { m_doc.RemoveView(this); }
    SelectionView(const SelectionView&) = delete;
    SelectionView& operator=(const SelectionView&) = delete;

    void OnUpdate(CDocView*, int hint) override {
        ++updates;
        if (hint == kHintPointsCleared)
            Selection()->m_nPoints = 0;
    }
    void ShowProgressMessage(const std::string&) override {}
    SelectionState* Selection() override { return m_shown ? m_shown : &state; }
    CQuvaDoc& Document() const { return m_doc; }

    SelectionState state;
    int updates = 0;

private:
    CQuvaDoc& m_doc;
    SelectionState* m_shown = nullptr;
};
