#pragma once

#include "app/imaging/ThermPal.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/records/TSETUP_DATA.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CxImage;
class RangeSliderModel;

// The palette bar without its window: the working copy of the active
// image's palette and display settings (temperatures in the display unit),
// the range commands, the slider synchronisation and the application of the
// settings to images and to the project. The bar's widget forwards its
// commands and timers here and draws what this holds.
class PaletteBarModel {
public:
    // An image the settings are applied to and how to refresh its views.
    struct Target {
        CxImage* image = nullptr;
        std::function<void()> updateViews;
    };
    enum class SaveResult { Nothing, Saved, NoPath, Failed };

    explicit PaletteBarModel(RangeSliderModel& slider);

    // Where the settings go: the active image, or every open thermal image
    // when all is true. Defaults to the application's documents.
    std::function<std::vector<Target>(bool all)> targets;
    // Side effects the widget carries out.
    std::function<void()> repaint;             // the bar, without erasing
    std::function<void()> projectChanged;      // the project's record took new values
    std::function<void()> rangeButtonsChanged; // auto / camera checks changed
    std::function<void()> invalidateHistogram; // the tool window's

    // Display-unit values of the working record.
    double Tmax() const { return m_quva.GetRangeMax(); }
    double Tmin() const { return m_quva.GetRangeMin(); }
    double ScaleMax() const { return m_quva.GetScaleMax(); }
    double ScaleMin() const { return m_quva.GetScaleMin(); }
    double ImageMax() const { return m_quva.GetTempMax(); }
    double ImageMin() const { return m_quva.GetTempMin(); }
    const QUVA_DATA& Record() const { return m_quva; }
    QUVA_DATA& Record() { return m_quva; }
    TSETUP_DATA& Setup() { return m_tsetup; }
    ThermPal& Palette() { return m_pal; }
    const std::array<RGBQUAD, 256>& ScaleColours() const { return m_scaleColours; }
    bool HasImage() const { return m_loadedSerial != 0; }
    std::uint64_t LoadedSerial() const { return m_loadedSerial; }

    // Loads the bar from image (null: no image). Without force the full copy
    // is made only when the image is not the one last loaded; true when it
    // was made.
    bool LoadFromImage(CxImage* image, bool force);
    // The palette chosen in the list: colours and name, then applied.
    void SelectPalette(const std::array<RGBQUAD, 256>& colours, const std::string& name);

    // The slider's extent from the scale-limits window; false when refused.
    bool SetScaleRange(double max, double min);
    void SyncSlider();
    // The slider's notification (codes 0-6; 6 forces text and apply).
    void OnRangeChanged(int code);
    void UpdateRangeButtons();

    // Range commands; checked is the check box's state after the click.
    void AutoRange(bool checked);
    void CameraRange(bool checked);
    // The typed range; false when either text is empty.
    bool TypedRange(const std::string& maxText, const std::string& minText);
    void SetScanSpeed(const std::string& text);
    void StartScan();
    void StopScan() { m_bAnimating = false; }
    void ScanStep();

    // Applies the bar's settings to the targets (command 2002).
    void ApplyPalette();
    // The settings into one image; the gain mode used to re-render it (0 the
    // explicit range, 1-3 the library's), -1 when it was not re-rendered.
    int ApplyToImage(CxImage& image);
    // Saves the project when an apply-to-all changed its display record.
    SaveResult FlushProjectSave();
    bool ProjectSaveDue() const { return m_projectSaveDue; }

    // Texts of the statics 1156 and 1157.
    std::string RangeText() const;
    std::string ImageText(const std::string& fileTitle) const;
    static std::string EmptyRangeText() { return "Tmax:\nTmin:\nRange:\n"; }
    // The display range as the typed-range edits 1516 and 1534 show it once
    // an image is loaded.
    const std::string& TypedMaxText() const { return m_typedMax.text; }
    const std::string& TypedMinText() const { return m_typedMin.text; }

    // Timer ticks: 200 apply due, 300 text due.
    void ApplyTick() { m_bApplyDue = true; }
    void TextTick() { m_bTextDue = true; }

    // Flags of the bar.
    bool m_bIso = false;
    bool m_bReverse = false;
    bool m_bApplyAll = false;
    bool m_bReady = true;
    bool m_bFollow = true;
    bool m_bTextDue = false;
    bool m_bApplyDue = false;
    bool m_bAnimating = false;
    bool m_bAutoChecked = false;
    bool m_bCameraChecked = false;
    double m_scanPos = 0;
    double m_scanSpeed = 1.0;
    double m_scanWidth = 0;
    // Blend range, Celsius.
    double m_mixLow = 0;
    double m_mixHigh = 0;
    int m_mixType = 0;
    std::string m_rangeText = EmptyRangeText();
    std::string m_paletteName;

private:
    // A value of the display range and the text the edits show for it.
    struct TypedValue {
        double value = 0;
        std::string text;
    };

    void SetDisplay(double tmin, double tmax);
    std::string RangeEditText(double value) const;
    void StoreInProject();

    RangeSliderModel& m_slider;
    ThermPal m_pal;
    QUVA_DATA m_quva;
    TSETUP_DATA m_tsetup;
    std::array<RGBQUAD, 256> m_scaleColours{};
    std::uint64_t m_loadedSerial = 0;
    int m_loadedUnit = 0;
    TypedValue m_typedMax, m_typedMin;
    bool m_bLoading = false;
    bool m_projectSaveDue = false;
    // The scale was typed or set by a range button, not taken from the image.
    bool m_scaleChosen = false;
};
