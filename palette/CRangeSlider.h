#pragma once

#include "palette/RangeSliderModel.h"

#include <QWidget>

// The vertical two-thumb range slider of the palette bar; the logic is
// RangeSliderModel's, this draws it and feeds it mouse and keys.
class CRangeSlider : public QWidget {
    Q_OBJECT
public:
    explicit CRangeSlider(QWidget* parent = nullptr);

    RangeSliderModel& Model() { return m_model; }
    void SetExtent(double a, double b);
    void SetRange(double left, double right);
    void GetRange(double& left, double& right) const { m_model.GetRange(left, right); }
    void SetMarkedZone(double a, double b);
    void SetBlendRange(double low, double high);
    void GetBlendRange(double& low, double& high) const { m_model.GetBlendRange(low, high); }
    void ShowBlend(bool on) { m_model.ShowBlend(on); }

signals:
    // 0-5 while a thumb moves, 6 when the mouse button is released.
    void rangeChanged(int code);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent*) override { update(); }
    void focusOutEvent(QFocusEvent*) override { update(); }

private:
    RangeSliderModel m_model;
};
