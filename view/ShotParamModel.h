#pragma once

#include <functional>
#include <string>
#include <vector>

class CxImage;

// The shot-parameter dialog's work apart from its window: the values and
// texts of its two edits, the test that enables its OK button, the checks
// at OK and the recalculation of one or every open thermal image. Values are
// Celsius; the background edit shows the display unit.
class ShotParamModel {
public:
    static constexpr double kMinEmissivity = 0.01, kMaxEmissivity = 1.0;
    static constexpr double kMinBackground = -15.0, kMaxBackground = 50.0;

    // Set by the opener; emissivity and background stay 0 when it sets none.
    double m_emissivity = 0.0;
    double m_background = 0.0;
    double m_rangeMin = 0.0, m_rangeMax = 0.0;
    bool m_applyAll = false;
    bool m_restore = false;
    CxImage* m_image = nullptr; // not owned
    double m_initialEmissivity = 0.0, m_initialBackground = 0.0;

    struct Edits {
        std::string emissivity, background;
        bool enabled = true;
    };

    // Opening with the active image: values from it when the opener set
    // none, the initial copies, and the edits' texts.
    Edits Open(CxImage* active);
    // The restore box toggled: the recorded values with the edits disabled,
    // or the dialog's own values again. With the box ticked and no thermal
    // image the edits stay as they are (false).
    bool ToggleRestore(bool on, CxImage* active, Edits& edits);
    // The texts for the dialog's own values.
    Edits OwnEdits();

    // The OK button's test on the edits' texts.
    bool IsValid(const std::string& emissivityText, const std::string& backgroundText) const;

    enum class OkCheck { Run, BackgroundOutOfRange, EmissivityOutOfRange, Unchanged };
    // Reads the edits into the values and checks them for OK.
    OkCheck ReadForOk(const std::string& emissivityText, const std::string& backgroundText);
    // The message of a refused value.
    static std::string BackgroundRangeMessage();
    static std::string EmissivityRangeMessage();

    // An image to recalculate, with what the log and the views need.
    struct Target {
        CxImage* image = nullptr;
        std::string title;
        bool busy = false;
        std::function<void()> updateViews;
    };
    struct Sink {
        std::function<void(const std::string& line)> log;
        std::function<void(int percent)> progress;
    };
    // Every target; the number of images recalculated.
    int RecalcAll(const std::vector<Target>& targets, const Sink& sink);
    // The active image alone; false when it was not recalculated.
    bool RecalcOne(const Target& target, const Sink& sink);

private:
    // What an edit shows with the exact value behind it: an edit that still
    // holds that text reads as the value, not as its rounded text.
    struct Shown {
        std::string text;
        double value = 0.0;
    };
    double ReadEmissivity(const std::string& text) const;
    double ReadBackground(const std::string& text) const;
    Edits Show(double emissivity, double background, bool enabled);
    // One image: false (and said in the log) when it is skipped or refused.
    bool Recalc(const Target& target, int step, int& progress, const Sink& sink);

    Shown m_shownEmissivity, m_shownBackground;
};
