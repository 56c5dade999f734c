#pragma once

#include "view/AnalysisPages.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Camera lens, sensor and target of the field-of-view page.
class DlgFOV : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 2308;

    explicit DlgFOV(QWidget* parent = nullptr);

    // The dialog shows settings; OK stores what was typed back into them.
    void SetSettings(const analysis::FovSettings& settings);
    const analysis::FovSettings& Settings() const { return m_settings; }
    bool IsInputValid() const;
    QLineEdit* Edit(int id) const; // 1040 .. 1046
    QPushButton* OkButton() const { return m_ok; }

    // Runs the dialog modally; true and s updated on OK.
    static bool Run(analysis::FovSettings& s, QWidget* parent);

    void accept() override;

private:
    void OnEditChange();

    analysis::FovSettings m_settings;
    QLineEdit* m_edits[7] = {};
    QPushButton* m_ok = nullptr;
};
