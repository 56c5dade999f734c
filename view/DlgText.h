#pragma once

#include "view/TextLabelDialog.h"

// The text-tool label (template 2161, "Inserimento Testo"): multi-line
// text, background opacity as well.
class DlgText : public TextLabelDialog {
    Q_OBJECT
public:
    explicit DlgText(QWidget* parent = nullptr);
    // The caller's record, copied whole; read it back after OK.
    void SetRecord(const tagCxTextInfo& record);
    const tagCxTextInfo& Record() const { return m_record; }

protected:
    void StoreRecord() override;

private:
    tagCxTextInfo m_record;
};
