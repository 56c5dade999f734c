#pragma once

#include "app/controls/ResizeAnchor.h"

#include <QDialog>
#include <QPoint>

#include <map>

class QSizeGrip;

// Base of the resizable windows: each control gets an anchor rule; a resize
// moves every ruled control in one pass, the grip stays in the bottom-right
// corner and the window never gets smaller than it opened.
class CResizeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSizeGripId = 50;

    CResizeDlg(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return m_templateId; }

    // Call once the controls have their opening geometry.
    void OnInitDialog();
    // Modes 0-5 per half (see ResizeAnchorEngine); flags bit 0 keep the
    // background, bit 1 repaint when moved. Pass -1 for unused ratios.
    void AddControl(int id, QWidget* control, int leftH, int rightH, int upperV, int lowerV,
                    unsigned flags = 0, double hRatio1 = -1, double hRatio2 = -1,
                    double vRatio1 = -1, double vRatio2 = -1);
    void HideSizeGrip();
    // The controls moved onto page (a page that scrolls when the window is
    // smaller than its controls need): the rules follow the page's size.
    void SetClient(QWidget* page);
    // While held, resizes leave the controls alone; on release the rules take
    // the controls' present places and the window's present size as their start.
    void HoldAnchors(bool hold);

    const ResizeAnchorEngine& Anchors() const { return m_engine; }
    QSizeGrip* SizeGrip() const { return m_grip; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the cursor is, in screen coordinates; decides which half is dragged.
    virtual QPoint CursorPos() const;

private:
    AnchorRect ClientInScreen() const;
    void ApplyAnchors();

    int m_templateId;
    ResizeAnchorEngine m_engine;
    std::map<int, QWidget*> m_controls;
    QSizeGrip* m_grip = nullptr;
    QWidget* m_client = nullptr;
    bool m_initialised = false;
    int m_held = 0;
};
