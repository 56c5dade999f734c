#pragma once

#include "palette/VideoDlgModel.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class CDigitalClock;
class CDigitalCounter;
class QAbstractButton;
class QLabel;
class QSlider;
class QToolButton;

// The small player window: play and pause, frame steps with press-and-hold,
// a position slider, the frame time and number on seven-segment displays,
// saving the frame shown and exporting a sequence to AVI. It follows the
// active document at every refresh and keeps no pointer to it.
class CDlgVideo : public QDialog {
    Q_OBJECT
public:
    enum Control {
        kPlay = 1542,
        kFirst = 1535,
        kPrev = 1537,
        kNext = 1549,
        kLast = 1550,
        kExport = 1552,
        kSave = 1322,
        kSlider = 1320,
        kClock = 1631,
        kFrameNumber = 1632,
        kFrameCount = 1633
    };
    // The active view's video commands (31356-31362) and its frame jump; each
    // answers false when there is no active view.
    struct ViewOps {
        std::function<bool(int command)> command;
        std::function<bool(int frame)> goToFrame;
    };

    explicit CDlgVideo(QWidget* parent = nullptr);
    void SetViewOps(ViewOps ops) { m_ops = std::move(ops); }

    void UpdateControls();

    const VideoDlgModel& Model() const { return m_model; }
    QString StatusText() const;
    QAbstractButton* Button(int id) const;
    QSlider* Slider() const { return m_slider; }
    CDigitalClock* Clock() const { return m_clock; }
    CDigitalCounter* FrameNumber() const { return m_number; }
    CDigitalCounter* FrameCount() const { return m_countDisplay; }
    bool IsHolding() const { return m_hold.isActive(); }

    // The button actions, as clicks give them.
    void OnPlay();
    void OnFirst();
    void OnPrev();
    void OnNext();
    void OnLast();
    void OnSave();
    void OnExport();
    void OnSliderMoved(int position);
    // Press-and-hold of next (+1) or previous (-1); the release stops it.
    void StartHold(int direction);
    void StopHold();
    // One tick of the hold timer after elapsedMs of holding.
    void HoldTick(double elapsedMs);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ViewCommand(int id);
    void SetDisplayColour(std::uint32_t colour);

    ViewOps m_ops;
    VideoDlgModel m_model;
    int m_index = -1;
    int m_count = 0;
    std::uint32_t m_displayColour = 0;
    QToolButton* m_play = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prev = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QToolButton* m_export = nullptr;
    QToolButton* m_save = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_status = nullptr;
    CDigitalClock* m_clock = nullptr;
    CDigitalCounter* m_number = nullptr;
    CDigitalCounter* m_countDisplay = nullptr;
    QTimer m_hold;
    int m_holdDirection = 1;
    double m_holdStart = 0.0;
    bool m_updatingSlider = false;
};
