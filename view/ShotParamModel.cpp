/*
 * Turns the shot-parameter dialog's two edits into Celsius values and applies them to thermal
 * images. Show formats the values and remembers the exact number behind each text, so an edit the
 * user has not touched reads back as that number and not as its rounded text. IsValid and
 * ReadForOk read the texts, check their ranges and compare them with the initial copies that Open
 * records. Open therefore has to run before either of them. Recalc applies the values to one image
 * and renders it again, and RecalcAll and RecalcOne drive it while feeding the log and the
 * progress bar.
 */
#include "view/ShotParamModel.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/core/Utilities.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"
#include "view/RoiPageOps.h"
#include "view/RoiRowFormat.h"

#include <algorithm>
#include <cmath>

namespace {
// Values typed in the display unit come back through a division.
constexpr double kTolerance = 1e-9;
// A value that moves less than this from its initial copy counts as unchanged.
constexpr double kChange = 0.0001;

// The bounds are widened by kTolerance, so a bound typed in the display unit still passes when the
// conversion back to Celsius lands a hair outside it.
bool Within(double v, double lo, double hi) {
    return v >= lo - kTolerance && v <= hi + kTolerance;
}
} // namespace

ShotParamModel::Edits ShotParamModel::Show(double emissivity, double background, bool enabled) {
    // The emissivity shows two decimals (0.934 becomes "0.93"). The background shows whole display
    // units, while the remembered value stays in Celsius.
    m_shownEmissivity = {FormatC("%4.2f", emissivity), emissivity};
    m_shownBackground = {FormatC("%4.0f", theApp.CelsiusToUnit(background)), background};
    return {m_shownEmissivity.text, m_shownBackground.text, enabled};
}

ShotParamModel::Edits ShotParamModel::Open(CxImage* active) {
    // Values come from the image only when the opener set none (both still 0) and the active image
    // is thermal.
    if (m_emissivity == 0.0 && m_background == 0.0 && active && active->IsThermalImage()) {
        m_emissivity = active->GetEmissivity();
        m_background = active->GetTBackGround();
    }
    // These copies are the baseline for the change tests in IsValid and ReadForOk.
    m_initialEmissivity = m_emissivity;
    m_initialBackground = m_background;
    return OwnEdits();
}

ShotParamModel::Edits ShotParamModel::OwnEdits() {
    return Show(m_emissivity, m_background, true);
}

bool ShotParamModel::ToggleRestore(bool on, CxImage* active, Edits& edits) {
    m_restore = on;
    if (!on) {
        edits = OwnEdits();
        return true;
    }
    // The active image is recorded in m_image even when it is then refused.
    m_image = active;
    if (!active || !active->IsThermalImage())
        return false;
    // The image's setup values are shown, and the edits are disabled while restore is on.
    edits = Show(active->GetSetupEmissivity(), active->GetSetupTBackGround(), false);
    return true;
}

double ShotParamModel::ReadEmissivity(const std::string& text) const {
    // An unedited "0.93" reads as the exact 0.934 behind it, so merely opening the dialog never
    // counts as a change.
    return text == m_shownEmissivity.text ? m_shownEmissivity.value : ParseLeadingDouble(text);
}

double ShotParamModel::ReadBackground(const std::string& text) const {
    return text == m_shownBackground.text ? m_shownBackground.value
                                          : theApp.UnitToCelsius(ParseLeadingDouble(text));
}

bool ShotParamModel::IsValid(const std::string& emissivityText,
                             const std::string& backgroundText) const {
    const double e = ReadEmissivity(emissivityText);
    const double b = ReadBackground(backgroundText);
    // A value out of range disables OK.
    if (!Within(e, kMinEmissivity, kMaxEmissivity) || !Within(b, kMinBackground, kMaxBackground))
        return false;
    // The restore box plays no part here, whereas ReadForOk accepts a ticked restore box as a
    // reason to run.
    return std::fabs(e - m_initialEmissivity) > kChange ||
           std::fabs(b - m_initialBackground) > kChange || m_applyAll;
}

ShotParamModel::OkCheck ShotParamModel::ReadForOk(const std::string& emissivityText,
                                                  const std::string& backgroundText) {
    // The values are stored before they are checked, so a refused value stays in m_emissivity and
    // m_background.
    m_emissivity = ReadEmissivity(emissivityText);
    m_background = ReadBackground(backgroundText);
    // The background is checked first, so its message wins when both values are out of range.
    if (!Within(m_background, kMinBackground, kMaxBackground))
        return OkCheck::BackgroundOutOfRange;
    if (!Within(m_emissivity, kMinEmissivity, kMaxEmissivity))
        return OkCheck::EmissivityOutOfRange;
    const bool changed = std::fabs(m_emissivity - m_initialEmissivity) > kChange ||
                         std::fabs(m_background - m_initialBackground) > kChange;
    if (!changed && !m_restore && !m_applyAll)
        return OkCheck::Unchanged;
    return OkCheck::Run;
}

std::string ShotParamModel::BackgroundRangeMessage() {
    // In Celsius this reads as the resource text followed by " [ -15-  50] " and the unit text.
    return theApp.LoadResString(326) + " [" +
           FormatC("%4.0f", theApp.CelsiusToUnit(kMinBackground)) + "-" +
           FormatC("%4.0f", theApp.CelsiusToUnit(kMaxBackground)) + "] " + dllVar.unitText;
}

std::string ShotParamModel::EmissivityRangeMessage() {
    return theApp.LoadResString(327);
}

bool ShotParamModel::Recalc(const Target& target, int step, int& progress, const Sink& sink) {
    CxImage* image = target.image;
    // A busy image is skipped with a log line and does not advance the progress.
    if (target.busy) {
        sink.log(target.title + ": busy processing, not recalculated\n");
        return false;
    }
    double e = m_emissivity, b = m_background;
    if (m_restore) {
        e = image->GetSetupEmissivity();
        b = image->GetSetupTBackGround();
    }
    // The display range follows the temperatures: converted with the old
    // parameters still in place.
    double tmin = m_rangeMin, tmax = m_rangeMax;
    // The range is converted only when both converted ends are real temperatures; otherwise the
    // range stays as the opener set it.
    if (!m_restore) {
        const double a = image->Temp2NewTemp_ET(m_rangeMin, e, b);
        const double z = image->Temp2NewTemp_ET(m_rangeMax, e, b);
        if (a > CxImage::kNoValueLimit && z > CxImage::kNoValueLimit) {
            tmin = a;
            tmax = z;
        }
    }
    // On failure the image's last error goes to the log and progress does not move.
    if (!image->MakeTempC(e, b, false)) {
        sink.log(target.title + ": " + theApp.LoadResString(206) + ": " + image->GetLastError() +
                 "\n");
        return false;
    }
    // MakeTempC has measured the ROIs again; the point labels carry their
    // values as text and follow here.
    roipage::UpdatePointNotes(*image, roigrid::CurrentUnits());
    // The progress is capped at 100: at 10 per image, an eleventh image stays at 100.
    progress = std::min(100, progress + step);
    sink.progress(progress);
    // The range the picture is rendered for is kept in the image, where the
    // palette bar reads it back; unkept, the bar would paint its old range
    // over the restored temperatures.
    if (m_restore)
        image->MakeThermalGain(2, true);
    else
        image->MakeTDib(tmin, tmax, true);
    if (target.updateViews)
        target.updateViews();
    return true;
}

int ShotParamModel::RecalcAll(const std::vector<Target>& targets, const Sink& sink) {
    int progress = 0, done = 0;
    for (const Target& t : targets) {
        // A null or non-thermal target is skipped without a log line.
        if (!t.image || !t.image->IsThermalImage())
            continue;
        sink.log(theApp.LoadResString(325) + t.title + "\n");
        sink.log("\n");
        if (Recalc(t, 10, progress, sink))
            ++done;
    }
    // The progress ends at 100 even when no image was recalculated.
    sink.progress(100);
    return done;
}

bool ShotParamModel::RecalcOne(const Target& target, const Sink& sink) {
    int progress = 0;
    sink.progress(progress);
    // The header is logged before the thermal check, so even a refused image leaves it in the log.
    sink.log(theApp.LoadResString(325) + "\n");
    sink.log("\n");
    if (!target.image || !target.image->IsThermalImage())
        return false;
    // After the restore path the bar stands at 10, otherwise at 50, and then it jumps to 100.
    if (!Recalc(target, m_restore ? 10 : 50, progress, sink))
        return false;
    sink.progress(100);
    return true;
}
