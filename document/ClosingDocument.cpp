#include "document/ClosingDocument.h"

#include "app/core/MessageBox.h"
#include "app/core/UiText.h"

#include <vector>

namespace {
constexpr unsigned kAskToSave = 61699;
} // namespace

bool AskToSaveDocument(ClosingDocument& doc) {
    ClosingDocument* const one[] = {&doc};
    return AskToSaveDocuments(one);
}

bool AskToSaveDocuments(std::span<ClosingDocument* const> documents) {
    for (ClosingDocument* doc : documents) {
        doc->CloseAsked();
        if (doc->IsModified()) {
            const int answer =
                ShowMessageBox(FormatUiText(LoadUiString(kAskToSave), {doc->GetTitle()}),
                               MB_YESNOCANCEL | MB_ICONWARNING);
            if (answer == IDCANCEL || (answer == IDYES && !doc->DoFileSave())) {
                CallOffClose(documents);
                return false;
            }
        }
        if (!doc->KeepAnalysisBeforeClosing()) {
            // A Yes given for an earlier document belonged to this close.
            CallOffClose(documents);
            return false;
        }
    }
    return true;
}

void CallOffClose(std::span<ClosingDocument* const> documents) {
    for (ClosingDocument* doc : documents)
        doc->CloseCalledOff();
}

void CloseDocuments(std::span<ClosingDocument* const> documents) {
    // Closing may drop documents from the caller's list: the list is walked
    // on a copy of its pointers taken before the first close.
    for (ClosingDocument* doc : std::vector<ClosingDocument*>(documents.begin(), documents.end()))
        doc->OnCloseDocument();
}

bool CloseAllDocuments(std::span<ClosingDocument* const> documents) {
    if (!AskToSaveDocuments(documents))
        return false;
    CloseDocuments(documents);
    return true;
}
