#pragma once

#include <span>
#include <string>

// A document as closing sees it; the image document implements it.
class ClosingDocument {
public:
    virtual ~ClosingDocument() = default;
    virtual std::string GetTitle() const = 0;
    virtual bool IsModified() const = 0;
    // Saves under the document's name (asking for one when it has none);
    // false when not saved, cancelled or failed.
    virtual bool DoFileSave() = 0;
    virtual void OnCloseDocument() = 0;
    // A close is asked for: what the document writes from here on, by a
    // save its question calls for too, belongs to the close.
    virtual void CloseAsked() {}
    // Writes now what closing would write besides the document (its
    // analysis), while the close can still be cancelled; false when it
    // could not be written and the user keeps the document.
    virtual bool KeepAnalysisBeforeClosing() { return true; }
    // The close its questions were answered for did not go through: what
    // they settled for the document is dropped, so the next close asks again.
    virtual void CloseCalledOff() {}
};

// Offers a modified document for saving (Yes / No / Cancel) before its
// image is closed or replaced, then keeps its analysis; false on Cancel, a
// save that failed or an analysis the user keeps the document for, after
// which the close is called off.
bool AskToSaveDocument(ClosingDocument& document);

// Each modified document is offered for saving once (Yes saves it at once)
// and its analysis kept; false at a Cancel, a save that failed or an analysis
// the user keeps the document for, after which the close is called off.
// Nothing closes here: a No takes effect only when the documents close
// afterwards; a caller that then does not close them calls off the close.
bool AskToSaveDocuments(std::span<ClosingDocument* const> documents);

// A close whose questions were answered does not go through (a later Cancel,
// a step that failed): what the answers settled for each document is dropped,
// so its next close asks again or writes. A save already made stays made.
void CallOffClose(std::span<ClosingDocument* const> documents);

// Closes every document without asking.
void CloseDocuments(std::span<ClosingDocument* const> documents);

// Window > Close all: every question first, then every close; Cancel, or a
// save that fails, keeps every document open and gives false.
bool CloseAllDocuments(std::span<ClosingDocument* const> documents);
