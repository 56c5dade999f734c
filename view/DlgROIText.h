#pragma once

#include "platform/thalix/roi/RoiElem.h"
#include "view/TextLabelDialog.h"

// The label of a ROI (template 2176, "Visualizzazione Testo"): one line of
// text, no opacity.
class DlgROIText : public TextLabelDialog {
    Q_OBJECT
public:
    explicit DlgROIText(QWidget* parent = nullptr);
    void SetRecord(const ROI_TEXT& record);
    const ROI_TEXT& Record() const { return m_record; }

protected:
    void StoreRecord() override;

private:
    ROI_TEXT m_record;
};
