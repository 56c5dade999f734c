#pragma once

#include <string>

class CQuvaDoc;
struct SelectionState;

// What a document asks of the views that show it; the widgets implement it.
class CDocView {
public:
    // Hint sent when the document's image was replaced: the view resets its
    // selection, recomputes its sizes and refits its frame.
    static constexpr int kHintImageReplaced = 1025;
    // Hint sent when the selection tool changed and the shape being drawn
    // was dropped: the view empties its point list and repaints.
    static constexpr int kHintPointsCleared = 1027;

    virtual ~CDocView() = default;
    virtual void OnUpdate(CDocView* sender, int hint) = 0;
    // A progress or status line of the running operation; empty clears it.
    virtual void ShowProgressMessage(const std::string& text) = 0;
    // Once, after a document opened from a file has its window shown.
    virtual void OnInitialUpdate() {}
    // The shape, drags, axis and corner handles the view keeps; null for a
    // view that keeps none.
    virtual SelectionState* Selection() { return nullptr; }
};
