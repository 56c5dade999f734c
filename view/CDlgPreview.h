#pragma once

#include "app/controls/CResizeDlg.h"
#include "app/imaging/ImagingTypes.h"

#include <array>
#include <functional>
#include <string>

class CImagePreview;
class QLabel;
class QToolButton;
struct PreviewNotify;

// The perspective-corrected copy of the active image: a grid over it, a
// rectangle picked in it mapped back onto the uncorrected image, and a save
// as a new thermal image.
class CDlgPreview : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 5000;

    explicit CDlgPreview(QWidget* parent = nullptr);

    // Shows the application's preview image again.
    void UpdatePreview();
    void OnSaveAsNewImage(); // 2330
    void OnGrid();           // 2331
    void OnRectSelection();  // 2332
    void OnSelection(const PreviewNotify& n);

    // The grid dialog; unset runs DlgGridDim.
    std::function<bool(int& size, int& shown)> editGrid;

    CImagePreview* Preview() const { return m_preview; }
    QToolButton* Button(int id) const; // 2330 .. 2332
    QString PaneText(int pane) const;
    const std::string& Name() const { return m_name; }
    RECT Selection() const { return m_selection; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SetPane(int pane, const QString& text);

    std::array<QToolButton*, 3> m_buttons{};
    CImagePreview* m_preview = nullptr;
    RECT m_selection;
    RECT m_bounds;
    std::string m_name;
    std::string m_sizeText;
    std::string m_formatText;
    std::array<QLabel*, 4> m_panes{};
};
