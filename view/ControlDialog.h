#pragma once

#include <QDialog>

#include <map>

// A modal dialog whose controls are known by their template ids, opened the
// way the callers expect: OnInitDialog fills the controls, then it runs.
class ControlDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    int DoModal() {
        OnInitDialog();
        return exec();
    }
    virtual void OnInitDialog() = 0;
    QWidget* Control(int id) const {
        const auto it = m_controls.find(id);
        return it == m_controls.end() ? nullptr : it->second;
    }

protected:
    std::map<int, QWidget*> m_controls;
};
