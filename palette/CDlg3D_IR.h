#pragma once

#include "app/controls/CResizeDlg.h"
#include "app/imaging/ImagingTypes.h"

#include <functional>
#include <string>

class C3dView;
class CxImage;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

// The active thermal image as a 3-D surface: built on request, turned and
// shifted with the combo box and slider or the mouse, its height and
// distance on two vertical sliders, and captured into a new picture.
class CDlg3D_IR : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 5007;

    explicit CDlg3D_IR(QWidget* parent = nullptr);

    void OnBuild();   // 1523
    void OnPicture(); // 1505
    // The combo box row changed: the quantity slider shows its value.
    void SetQuantitySlider();
    // The quantity slider moved: the view takes its value.
    void ApplyQuantity();
    void OnHeightSlider(int position);
    void OnDistanceSlider(int position);
    // The mouse or the wheel changed the view.
    void OnViewChanged();

    // A new picture document from the capture (the frame's 3-D picture).
    std::function<void(CxImage* picture, const std::string& title, double tMin, double tMax,
                       const RGBQUAD* palette)>
        newPictureDoc;

    C3dView* View() const { return m_view; }
    QComboBox* Quantity() const { return m_combo; }
    QSlider* QuantitySlider() const { return m_slider; }
    QSlider* HeightSlider() const { return m_height; }
    QSlider* DistanceSlider() const { return m_distance; }
    QToolButton* Button(int id) const; // 1523, 1505
    QString StatusText() const;
    float Factor() const { return m_factor; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowStatus();
    void SetCaption();
    void EnableButtons();

    C3dView* m_view = nullptr;
    QComboBox* m_combo = nullptr;
    QSlider* m_slider = nullptr;
    QSlider* m_height = nullptr;
    QSlider* m_distance = nullptr;
    QToolButton* m_build = nullptr;
    QToolButton* m_picture = nullptr;
    QLabel* m_status = nullptr;
    float m_factor = 10.0f;
    std::string m_name;
};
