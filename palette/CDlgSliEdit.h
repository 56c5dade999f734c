#pragma once

#include "palette/SliEditModel.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

// The scale-limits window: the highest and lowest temperature the palette
// bar's slider reaches, typed and applied to the bar.
class CDlgSliEdit : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSliEdit(QWidget* parent = nullptr);

    void SetRange(double max, double min, double imgMax, double imgMin);
    const SliEditModel& Values() const { return m_values; }
    QLineEdit* MaxEdit() const { return m_maxEdit; }
    QLineEdit* MinEdit() const { return m_minEdit; }
    void OnBestRange();
    void OnApply();
    // A typed limit becomes the value as far as it reads as a number.
    void OnChangeMax();
    void OnChangeMin();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void InitApplyButton();
    void ShowValues();
    void Step(QLineEdit* edit, int delta);

    SliEditModel m_values;
    QLineEdit* m_maxEdit = nullptr;
    QLineEdit* m_minEdit = nullptr;
    QPushButton* m_best = nullptr;
    QToolButton* m_apply = nullptr;
    // Set while the window writes its own edits, so that showing a value
    // never reads the rounded text back into it.
    bool m_showing = false;
};
