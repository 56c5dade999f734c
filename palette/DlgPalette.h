#pragma once

#include "app/core/StartupRules.h"
#include "palette/PaletteBarModel.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

class CRangeSlider;
class CTemPalWnd;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class CxImage;

// The palette bar: palette list, temperature scale beside the range slider,
// range and image texts, and the commands on the active image's palette,
// display range, isotherms and visible background. It lives in the frame's
// docked pane (bar 30877) and follows the active image whenever it paints.
class DlgPalette : public QWidget {
    Q_OBJECT
public:
    // Control ids of the bar.
    enum Id {
        IdCombo = 1301,
        IdApply = 2002,
        IdEditor = 1138,
        IdWithScale = 2001,
        IdReverse = 1470,
        IdApplyAll = 1368,
        IdIso = 2139,
        IdIsoWindow = 2322,
        IdBackground = 2137,
        IdEditBackground = 2320,
        IdBackgroundColour = 2321,
        IdAutoRange = 1490,
        IdCameraRange = 1492,
        IdRangeText = 1156,
        IdGroup = 1279,
        IdFilter = 2006,
        IdMaxLabel = 1507,
        IdMax = 1516,
        IdMinLabel = 1508,
        IdMin = 1534,
        IdImageText = 1157,
        IdAnimate = 2003,
        IdSpeedLabel = 1314,
        IdSpeed = 1532,
        IdShot = 2005,
        IdScaleMaxButton = 2336,
        IdSlider = 2004,
        IdScaleMinButton = 2337,
        IdScale = 2007
    };

    explicit DlgPalette(QWidget* parent = nullptr);
    ~DlgPalette() override;

    // A window of a later layer (blend dialog 2320, image with scale 2001);
    // the frame sets it.
    std::function<void(int id)> openWindow;
    // The shot-parameter dialog, run modally by the frame for button 2005
    // with the bar's apply-to-all flag, its display range in Celsius and the
    // active image's emissivity and background; true on OK.
    struct ShotDialogRequest {
        bool applyAll = false;
        double tminC = 0.0, tmaxC = 0.0;
        double emissivity = 0.0, background = 0.0;
    };
    std::function<bool(const ShotDialogRequest&)> runShotDialog;

    void LoadPaletteList();
    void UpdateFromImage();
    bool SetScaleRange(double max, double min);
    void ApplyPalette() { OnApplyPalette(); }
    void SetIsothermButton(bool checked);
    void InvalidateScale(bool erase);
    // Reloads from the active document, as a paint does.
    void RefreshFromActiveDoc();

    PaletteBarModel& Model() { return m_model; }
    CRangeSlider* Slider() const { return m_slider; }
    CTemPalWnd* Scale() const { return m_scale; }
    QWidget* Control(int id) const;
    int BarWidth() const { return m_barWidth; }
    QString RangeText() const;
    // The image text with the whole file name, shortened on the bar when long.
    QString ImageText() const;
    // How long the bar waits after the last range change of an apply-to-all
    // before it saves the project.
    void SetProjectSaveDelay(int ms) { m_saveTimer.setInterval(ms); }

    void OnSelectPalette();
    void OnApplyPalette();
    void OnPaletteEditor();
    void OnIsothermal();
    void OnIsothermWindow();
    void OnAutoRange();
    void OnCameraRange();
    void OnApplyRange();
    // The typed range can be applied once both edits hold a text.
    void OnChangeMaxMin();
    void OnChangeSpeed();
    void OnAnimate();
    void OnRangeChanged(int code);
    void OnEmissivity();
    void OnImageWithScale();
    void OnReverse();
    void OnApplyToAll();
    void OnBackground();
    void OnEditBackground();   // 2320
    void OnBackgroundColour(); // 2321
    // The scale-limits window, placed by the top or the bottom button.
    void OnScaleMaxButton();
    void OnScaleMinButton();
    void SaveProjectNow();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void InitControls();
    void ShowScaleLimits(bool bottom);
    void LoadFromImage(CxImage* image, bool force);
    void EnableForImage();
    void EnableControls(bool on);
    void ShowRangeText();
    void ShowImageText();
    void SyncChecks();
    void UpdateLimitTooltips();
    void Place(QWidget* w, int id, int x, int y, int wd, int ht);
    WindowRect BarRect() const;

    CRangeSlider* m_slider; // made first: the model drives its values
    PaletteBarModel m_model;
    CTemPalWnd* m_scale = nullptr;
    QComboBox* m_combo = nullptr;
    QLabel* m_rangeText = nullptr;
    QLabel* m_imageText = nullptr;
    QString m_imageFullText; // with the whole file name
    QLineEdit* m_maxEdit = nullptr;
    QLineEdit* m_minEdit = nullptr;
    QSpinBox* m_speed = nullptr;
    QCheckBox* m_applyAll = nullptr;
    QCheckBox* m_iso = nullptr;
    QCheckBox* m_background = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_camera = nullptr;
    QCheckBox* m_animate = nullptr;
    QToolButton* m_reverse = nullptr;
    QToolButton* m_isoWindow = nullptr;
    QToolButton* m_blendType = nullptr;
    std::map<int, QWidget*> m_controls;
    int m_barWidth = 260;
    bool m_created = false;
    bool m_firstList = true;
    QTimer m_timer300, m_timer200, m_timer400, m_saveTimer;
};
