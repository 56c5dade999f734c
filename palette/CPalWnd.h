#pragma once

#include "app/imaging/ImagingTypes.h"

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

#include <array>

// A 256-colour palette as a vertical strip, index 0 at the bottom. The
// strip's pixels hold colour indices, written once per size; a new palette
// only replaces the colour table.
class CPalWnd : public QWidget {
    Q_OBJECT
public:
    explicit CPalWnd(QWidget* parent = nullptr);

    void SetPalette(const RGBQUAD* colours);
    void ClearPalette();
    // Colour index of a row counted from the bottom of a strip of the given
    // height; a strip one pixel high shows index 0.
    static int RowIndex(int rowFromBottom, int height);
    // The strip as it would be drawn; null until it has a palette.
    const QImage& Strip() const { return m_strip; }
    bool HasPalette() const { return m_hasPalette; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void timerEvent(QTimerEvent* e) override;

private:
    void CreateDib();
    void UpdateColourTable();

    std::array<RGBQUAD, 256> m_colours{};
    QImage m_strip;
    bool m_hasPalette = false;
    QBasicTimer m_timer;
};
