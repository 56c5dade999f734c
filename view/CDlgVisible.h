#pragma once

#include "app/controls/CResizeDlg.h"

#include <array>
#include <functional>

class CImagePreview;
class CxImage;
class QLabel;
class QToolButton;

// The visible-light photograph of the active thermal image: the one embedded
// in its file or the one linked to it as blend background, with a switch
// when it has both.
class CDlgVisible : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4315;
    enum { kNone = 0, kEmbedded = 1, kLinked = 2, kBoth = 3 };

    explicit CDlgVisible(QWidget* parent = nullptr);

    // Follows the active document: the application's pane refresh, a
    // document closing and showing the window call it.
    void Refresh();

    void OnExtract();        // 2330
    void OnSwitch();         // 2331
    void OnEditBackground(); // 2332

    // The blend dialog on the image; true on OK.
    std::function<bool(CxImage& image)> editBlend;

    int Available() const { return m_available; }
    int Shown() const { return m_shown; }
    CImagePreview* Preview() const { return m_preview; }
    QToolButton* Button(int id) const; // 2330 .. 2332
    QString PaneText(int pane) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutPanes();

    int m_available = kNone;
    int m_shown = kEmbedded;
    std::array<QToolButton*, 3> m_buttons{};
    CImagePreview* m_preview = nullptr;
    QWidget* m_bar = nullptr;
    std::array<QLabel*, 3> m_panes{};
};
