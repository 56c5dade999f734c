#pragma once

#include "view/GraphModel.h"

#include <QWidget>

class QPainter;

// The tool window's graph: the model's points drawn as a histogram, a
// profile curve or the field-of-view diagram. The owner changes the model
// and repaints.
class CGraphCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CGraphCtrl(QWidget* parent = nullptr);

    GraphModel& Model() { return m_model; }
    const GraphModel& Model() const { return m_model; }
    void SetMode(int mode) { m_model.SetMode(mode); }
    void Clear() { m_model.Clear(); }
    int SetCount(int n) { return m_model.SetCount(n); }
    void SetValue(int i, double v) { m_model.SetValue(i, v); }
    void SetColor(int i, std::uint32_t c) { m_model.SetColor(i, c); }
    void SetMarker(int i, int v) { m_model.SetMarker(i, v); }
    void SetRange(double a, double b) { m_model.SetRange(a, b); }
    void SetLabels(const std::array<std::string, 8>& labels) { m_model.SetLabels(labels); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBars(QPainter& p);
    void DrawCurve(QPainter& p);
    void DrawDiagram(QPainter& p);

    GraphModel m_model;
};
