#include "document/ClosingDocument.h"

#include "app/core/MessageBox.h"
#include "app/core/UiText.h"

#include <vector>

namespace {
constexpr unsigned kAskToSave = 61699;
} // namespace

bool AskToSaveDocument(ClosingDocument& doc) {
    if (doc.IsModified()) {
        const int answer = ShowMessageBox(FormatUiText(LoadUiString(kAskToSave), {doc.GetTitle()}),
                                          MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL || (answer == IDYES && !doc.DoFileSave()))
            return false;
    }
    return doc.KeepAnalysisBeforeClosing();
}

bool AskToSaveDocuments(std::span<ClosingDocument* const> documents) {
    for (ClosingDocument* doc : documents)
        if (!AskToSaveDocument(*doc))
            return false;
    return true;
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
