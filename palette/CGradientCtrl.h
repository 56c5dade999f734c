#pragma once

#include "palette/CGradient.h"

#include <QWidget>

// The palette editor's gradient as a vertical strip, position 0 at the top,
// with a marker for every section on both sides. A click selects a section
// (the start and end at the strip's ends), a drag moves an ordinary one.
class CGradientCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CGradientCtrl(QWidget* parent = nullptr);

    // The gradient shown; not owned.
    void SetGradient(CGradient* gradient);
    CGradient* GetGradient() const { return m_gradient; }
    int GetSelIndex() const { return m_selected; }
    // Selects without notifying.
    void SetSelIndex(int index);
    // Deletes the selected ordinary section; the one before it is selected
    // then (the start after the first) and the selection is notified.
    void DeleteSelected();
    void ShowPegsOnBothSides(bool left, bool right);

    // The strip's rectangle and the row of a position in it.
    QRect StripRect() const;
    int RowOf(float position) const;
    // The selection index a click at y picks; kNone for none.
    int HitTest(int y) const;

signals:
    // The selection changed: index, and the section's colour and position.
    void selectionChanged(int index, std::uint32_t colour, float position);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void Notify();

    CGradient* m_gradient = nullptr;
    int m_selected = CGradient::kNone;
    bool m_left = false, m_right = false;
    bool m_dragging = false;
};
