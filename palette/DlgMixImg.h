#pragma once

#include "app/controls/CResizeDlg.h"
#include "platform/thalix/CxImage.h"

#include <QTimer>

#include <functional>
#include <string>

class CImagePreview;
class CQuvaDoc;
class CRangeSlider;
class CTemPalWnd;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
struct PreviewNotify;

// The visible photograph laid under a thermal image: linked from a file,
// placed, scaled, stretched and turned until it matches, reference points
// marked on it, the temperatures the thermal picture covers it in chosen,
// and the result saved into the image. Works on a copy of the image; the
// image itself changes only on Save.
class DlgMixImg : public CResizeDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1606;
    static constexpr int kTimerMs = 200;

    explicit DlgMixImg(QWidget* parent = nullptr);
    ~DlgMixImg() override;

    // Before DoModal. owner, when given, is the document the image belongs
    // to: while its processing worker runs the dialog does not open.
    void SetImage(CxImage* image, const CQuvaDoc* owner = nullptr);
    // QDialog::Accepted after Save.
    int DoModal();

    // The visible-mode file browser: the path of the picked photograph, or
    // empty when the user picked none. The frame fills it.
    std::function<std::string()> pickVisibleFile;
    // The picker every new dialog starts with.
    static void SetVisiblePicker(std::function<std::string()> pick);

    // Commands.
    void OnLinkFile();        // 1555
    void OnDeleteLink();      // 1556
    void OnCenter();          // 1557
    void OnPoints();          // 1558
    void OnDeleteLastPoint(); // 1559
    void OnMove();            // 1560
    void OnBlendType();       // 1538
    void OnApplyRange();      // 1536
    void OnSave();            // 1
    void OnRangeChanged();
    void OnPreviewNotify(const PreviewNotify& n);
    // A geometry slider moved: the next tick refreshes.
    void OnSliderMoved();
    void OnTimer();

    // Steps, public for tests.
    void SlidersFromImage();
    void ApplySliders(bool force);
    void Refresh(bool force);
    void ResetGeometry();
    void UpdateControls();
    void ShowStatus();
    void ShowBlendRange();
    void InitRangeSlider();

    CxImage* Working() const { return m_working; }
    int BlendType() const { return m_blendType; }
    bool RefreshDue() const { return m_refreshDue; }
    // How many times the blended picture was made since the dialog opened.
    int Renders() const { return m_renders; }
    CImagePreview* Preview() const { return m_preview; }
    CRangeSlider* RangeSlider() const { return m_range; }
    QSlider* SizeSlider() const { return m_size; }
    QSlider* RatioSlider() const { return m_ratio; }
    QSlider* RotationSlider() const { return m_rotation; }
    QLineEdit* TminEdit() const { return m_tmin; }
    QLineEdit* TmaxEdit() const { return m_tmax; }
    QToolButton* Button(int id) const;
    QString StatusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    // An icon button; text, when given, stands beside the icon.
    QToolButton* MakeButton(int id, unsigned tooltip, int icon, bool checkable,
                            const QString& text = {});
    bool HasQuva() const { return m_working && m_working->GetQUVAData(); }

    CxImage* m_working = nullptr;
    CxImage* m_source = nullptr;
    const CQuvaDoc* m_owner = nullptr;
    CxImage m_copy;
    QTimer m_timer;
    CImagePreview* m_preview = nullptr;
    QLabel* m_status = nullptr;
    CTemPalWnd* m_scale = nullptr;
    CRangeSlider* m_range = nullptr;
    bool m_initialised = false;
    bool m_refreshDue = false;
    bool m_forceRender = false;
    int m_blendType = 2;
    int m_renders = 0;
    QLabel* m_zoomLabel = nullptr;
    QLineEdit* m_tmin = nullptr;
    QLineEdit* m_tmax = nullptr;
    QSlider* m_size = nullptr;
    QSlider* m_ratio = nullptr;
    QSlider* m_rotation = nullptr;
};
