#include "palette/PaletteBarModel.h"

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "app/core/Utilities.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "palette/RangeSliderModel.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {
double ToUnit(double c) {
    return theApp.CelsiusToUnit(c);
}
double ToCelsius(double u) {
    return theApp.UnitToCelsius(u);
}
// Camera and image ranges are stored in Celsius; comparing there keeps
// equal ranges equal after a round trip through Fahrenheit.
bool SameCelsius(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

std::vector<PaletteBarModel::Target> ApplicationTargets(bool all) {
    std::vector<PaletteBarModel::Target> out;
    if (!all) {
        CQuvaDoc* doc = theApp.GetActiveDoc();
        CxImage* image = theApp.GetActiveImage();
        if (image && image->IsThermalImage())
            out.push_back({image, [doc] {
                               if (doc)
                                   doc->UpdateAllViews(nullptr, 0);
                           }});
        return out;
    }
    if (!theApp.m_pDocTemplate)
        return out;
    for (CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments())
        if (CxImage* image = doc->GetImage(); image && image->IsThermalImage())
            out.push_back({image, [doc] { doc->UpdateAllViews(nullptr, 0); }});
    return out;
}
} // namespace

PaletteBarModel::PaletteBarModel(RangeSliderModel& slider) : m_slider(slider) {
    targets = ApplicationTargets;
}

void PaletteBarModel::SetDisplay(double tmin, double tmax) {
    m_quva.SetRangeMin(tmin);
    m_quva.SetRangeMax(tmax);
    m_quva.SetRangeSpan(tmax - tmin);
}

bool PaletteBarModel::LoadFromImage(CxImage* image, bool force) {
    const QUVA_DATA* q = image ? image->GetQUVAData() : nullptr;
    if (!image || !q) {
        m_loadedSerial = 0;
        return false;
    }
    if (const TSETUP_DATA* t = image->GetTSETUPData())
        m_tsetup = *t;
    else
        m_tsetup = TSETUP_DATA{};
    m_quva.SetTempMax(ToUnit(q->GetTempMax()));
    m_quva.SetTempMin(ToUnit(q->GetTempMin()));
    // The working copy holds its figures in the unit it was loaded in: after a
    // change of unit only a full copy shows them, and applies them, rightly.
    if (image->GetSerial() == m_loadedSerial && !force && dllVar.unit == m_loadedUnit)
        return false;

    m_quva = *q;
    m_scaleChosen = false;
    m_mixType = image->GetMixType();
    image->GetMixRange(m_mixLow, m_mixHigh);
    m_quva.SetScaleMax(ToUnit(q->GetScaleMax()));
    m_quva.SetScaleMin(ToUnit(q->GetScaleMin()));
    m_quva.SetRangeMax(ToUnit(q->GetRangeMax()));
    m_quva.SetRangeMin(ToUnit(q->GetRangeMin()));
    m_quva.SetRangeSpan(m_quva.GetRangeMax() - m_quva.GetRangeMin());
    m_quva.SetTempMax(ToUnit(q->GetTempMax()));
    m_quva.SetTempMin(ToUnit(q->GetTempMin()));
    m_quva.SetTempMean(ToUnit(q->GetTempMean()));
    m_quva.SetTempDev(theApp.CelsiusDiffToUnit(q->GetTempDev()));
    m_quva.SetAmbientTemp(ToUnit(q->GetAmbientTemp()));

    m_pal = image->GetThermPal();
    m_bIso = m_pal.IsIsoOn();
    m_bReverse = m_pal.IsReverseOn();
    m_scaleColours = m_pal.RenderIsoPalette(ToCelsius(Tmin()), ToCelsius(Tmax()));
    m_paletteName = m_pal.GetPaletteName();

    m_loadedSerial = image->GetSerial();
    m_loadedUnit = dllVar.unit;
    m_bLoading = true;
    m_bFollow = false;
    SyncSlider();
    m_bFollow = true;
    OnRangeChanged(6);
    m_bLoading = false;
    m_typedMax = {Tmax(), RangeEditText(Tmax())};
    m_typedMin = {Tmin(), RangeEditText(Tmin())};
    return true;
}

void PaletteBarModel::SelectPalette(const std::array<RGBQUAD, 256>& colours,
                                    const std::string& name) {
    m_pal.SetPalette(colours);
    m_pal.SetPaletteName(name);
    m_paletteName = name;
    ApplyPalette();
    if (repaint)
        repaint();
}

bool PaletteBarModel::SetScaleRange(double max, double min) {
    // An inverted pair would leave the slider with no valid extent.
    if (!m_bReady || !(max > ScaleMin()) || !(ScaleMax() > min) || !(max > min))
        return false;
    m_quva.SetScaleMax(max);
    m_quva.SetScaleMin(min);
    m_scaleChosen = true;
    SyncSlider();
    OnRangeChanged(6);
    return true;
}

void PaletteBarModel::SyncSlider() {
    if (ScaleMin() > ScaleMax() || Tmin() > Tmax() || ImageMin() > ImageMax())
        return;
    // A record without a scale takes the image's own temperatures, not a
    // scale reaching out to the 0 a new record holds.
    if (!m_quva.HasScale()) {
        m_quva.SetScaleMax(ImageMax());
        m_quva.SetScaleMin(ImageMin());
    }
    if (ScaleMax() < Tmax())
        m_quva.SetScaleMax(Tmax());
    if (ScaleMin() > Tmin())
        m_quva.SetScaleMin(Tmin());
    // Setting the extent first may move the thumbs and notify; the bar must
    // not read that half-programmed range back over the one it is setting.
    m_bReady = false;
    m_slider.SetExtent(ScaleMin(), ScaleMax());
    m_slider.SetRange(Tmin(), Tmax());
    m_slider.SetMarkedZone(ImageMin(), ImageMax());
    m_slider.SetBlendRange(ToUnit(m_mixLow), ToUnit(m_mixHigh));
    m_bReady = true;
}

void PaletteBarModel::OnRangeChanged(int code) {
    if (!m_bReady)
        return;
    if (m_bFollow) {
        double left = 0, right = 0;
        m_slider.GetRange(left, right);
        SetDisplay(left, right);
        // Loading keeps the image's own blend, which may reach past the
        // slider's extent: only the user's move of the thumbs changes it.
        if (!m_bLoading) {
            double low = 0, high = 0;
            m_slider.GetBlendRange(low, high);
            m_mixLow = ToCelsius(low);
            m_mixHigh = ToCelsius(high);
        }
    }
    UpdateRangeButtons();
    if (m_bTextDue || code == 6) {
        m_bTextDue = false;
        m_rangeText = RangeText();
        if (repaint)
            repaint();
    }
    if (m_bApplyDue || code == 6) {
        m_bApplyDue = false;
        ApplyPalette();
    }
}

void PaletteBarModel::UpdateRangeButtons() {
    const bool wasAuto = m_bAutoChecked, wasCamera = m_bCameraChecked;
    if (std::fabs(Tmax() - ImageMax()) > 1 || std::fabs(Tmin() - ImageMin()) > 1)
        m_bAutoChecked = false;
    if (std::fabs(ToCelsius(Tmax()) - m_tsetup.GetDisplayMax()) > 1 ||
        std::fabs(ToCelsius(Tmin()) - m_tsetup.GetDisplayMin()) > 1)
        m_bCameraChecked = false;
    if ((wasAuto != m_bAutoChecked || wasCamera != m_bCameraChecked) && rangeButtonsChanged)
        rangeButtonsChanged();
}

void PaletteBarModel::AutoRange(bool checked) {
    m_bAutoChecked = checked;
    if (!checked)
        return;
    m_bCameraChecked = false;
    const double max = ImageMax(), min = ImageMin();
    SetDisplay(min, max);
    const double margin = std::max(1.0, (max - min) / 8);
    m_quva.SetScaleMax(std::ceil(max + margin));
    m_quva.SetScaleMin(std::floor(min - margin));
    m_scaleChosen = true;
    SyncSlider();
    OnRangeChanged(6);
}

void PaletteBarModel::CameraRange(bool checked) {
    m_bCameraChecked = checked;
    if (!checked)
        return;
    m_bAutoChecked = false;
    m_quva.SetScaleMax(ToUnit(m_tsetup.GetRangeMax()));
    m_quva.SetScaleMin(ToUnit(m_tsetup.GetRangeMin()));
    m_scaleChosen = true;
    SetDisplay(ToUnit(m_tsetup.GetDisplayMin()), ToUnit(m_tsetup.GetDisplayMax()));
    SyncSlider();
    OnRangeChanged(6);
}

bool PaletteBarModel::TypedRange(const std::string& maxText, const std::string& minText) {
    if (maxText.empty() || minText.empty())
        return false;
    // An edit left as the bar filled it stands for the exact value it rounds:
    // the range applied unchanged stays where it was.
    auto value = [](const TypedValue& shown, const std::string& text) {
        return text == shown.text ? shown.value : ParseLeadingDouble(text);
    };
    SetDisplay(value(m_typedMin, minText), value(m_typedMax, maxText));
    SyncSlider();
    OnRangeChanged(6);
    return true;
}

void PaletteBarModel::SetScanSpeed(const std::string& text) {
    m_scanSpeed = ParseLeadingDouble(text);
}

void PaletteBarModel::StartScan() {
    m_bAnimating = true;
    m_scanWidth = Tmax() - Tmin();
    m_scanPos = ImageMax();
}

void PaletteBarModel::ScanStep() {
    if (!m_bAnimating)
        return;
    m_scanPos += m_scanSpeed;
    if (m_scanPos > ImageMax())
        m_scanPos = ImageMin() - m_scanWidth;
    m_bReady = false;
    m_slider.SetRange(m_scanPos, m_scanPos + m_scanWidth);
    m_slider.SetBlendRange(m_scanPos, m_scanPos + m_scanWidth);
    m_bReady = true;
    SetDisplay(m_scanPos, m_scanPos + m_scanWidth);
    UpdateRangeButtons();
    m_rangeText = RangeText();
    ApplyPalette();
    if (repaint)
        repaint();
}

void PaletteBarModel::ApplyPalette() {
    m_pal.SetIsoOn(m_bIso);
    m_pal.SetReverseOn(m_bReverse);
    m_scaleColours = m_pal.RenderIsoPalette(ToCelsius(Tmin()), ToCelsius(Tmax()));
    if (!m_bApplyAll && invalidateHistogram)
        invalidateHistogram();
    // Showing an image changes nothing in it, nor in the others: only what
    // the user sets on the bar goes into them.
    if (!targets || m_bLoading)
        return;
    for (const Target& t : targets(m_bApplyAll)) {
        if (!t.image || !t.image->IsThermalImage())
            continue;
        ApplyToImage(*t.image);
        if (t.updateViews)
            t.updateViews();
    }
    if (m_bApplyAll)
        StoreInProject();
}

void PaletteBarModel::StoreInProject() {
    if (!theApp.m_project)
        return;
    QUVA_DATA& q = theApp.m_project->GetQuvaData();
    const double smax = ToCelsius(ScaleMax()), smin = ToCelsius(ScaleMin());
    const double tmax = ToCelsius(Tmax()), tmin = ToCelsius(Tmin());
    if (q.GetScaleMax() == smax && q.GetScaleMin() == smin && q.GetRangeMax() == tmax &&
        q.GetRangeMin() == tmin)
        return;
    q.SetScaleMax(smax);
    q.SetScaleMin(smin);
    q.SetRangeMax(tmax);
    q.SetRangeMin(tmin);
    // Saved once the user stops changing the range, not on every tick.
    m_projectSaveDue = true;
    if (projectChanged)
        projectChanged();
}

PaletteBarModel::SaveResult PaletteBarModel::FlushProjectSave() {
    if (!m_projectSaveDue)
        return SaveResult::Nothing;
    m_projectSaveDue = false;
    if (!theApp.m_project)
        return SaveResult::Nothing;
    // A project never saved has no file to keep up to date.
    if (theApp.m_project->GetPath().empty())
        return SaveResult::NoPath;
    return theApp.m_project->Save({}) ? SaveResult::Saved : SaveResult::Failed;
}

int PaletteBarModel::ApplyToImage(CxImage& image) {
    QUVA_DATA* q = image.GetQUVAData();
    if (!q)
        return -1;
    const double tminC = ToCelsius(Tmin()), tmaxC = ToCelsius(Tmax());
    const bool rangeChanged =
        !SameCelsius(tminC, q->GetRangeMin()) || !SameCelsius(tmaxC, q->GetRangeMax());
    // The picture's colours come from the palette at rendering, so a new
    // palette needs a new rendering as much as a new range does.
    const bool paletteChanged = !(image.GetThermPal() == m_pal);
    // Only what the user set goes into the record: a scale the bar merely
    // took from the image's temperatures would make its analysis differ
    // from what was read.
    if (m_scaleChosen) {
        q->SetScaleMin(ToCelsius(ScaleMin()));
        q->SetScaleMax(ToCelsius(ScaleMax()));
    }
    if (rangeChanged) {
        q->SetRangeMin(tminC);
        q->SetRangeMax(tmaxC);
    }
    if (paletteChanged)
        image.SetChosenThermPal(m_pal);
    double mixLow = 0, mixHigh = 0;
    image.GetMixRange(mixLow, mixHigh);
    const bool blendChanged = image.IsWithBackGround() &&
                              (!SameCelsius(mixLow, m_mixLow) || !SameCelsius(mixHigh, m_mixHigh));
    if (blendChanged) {
        // The background stays as it is (RenderMix only makes it when due);
        // the thermal picture gives index 0 to the new outside.
        image.SetMixRange(m_mixLow, m_mixHigh);
        image.RenderMix(m_mixType);
        if (!rangeChanged && !paletteChanged) {
            image.MakeThermalGain(0, true);
            return 0;
        }
    }
    if (!rangeChanged && !paletteChanged)
        return -1;
    int mode = 0;
    if (SameCelsius(tminC, ToCelsius(ImageMin())) && SameCelsius(tmaxC, ToCelsius(ImageMax())))
        mode = 1;
    else if (SameCelsius(tminC, m_tsetup.GetDisplayMin()) &&
             SameCelsius(tmaxC, m_tsetup.GetDisplayMax()))
        mode = 2;
    else if (SameCelsius(tminC, m_tsetup.GetRangeMin()) &&
             SameCelsius(tmaxC, m_tsetup.GetRangeMax()))
        mode = 3;
    if (mode != 0)
        image.MakeThermalGain(mode, true);
    else
        image.MakeTDib(tminC, tmaxC, true);
    return mode;
}

std::string PaletteBarModel::RangeText() const {
    const double pair[] = {Tmin(), Tmax()};
    const int d = ValueDecimals(pair, dllVar.decimals);
    const int w = d == 0 ? 4 : 5;
    const std::string f = DecimalsFormat(w, d);
    const std::string format = "Tmax:" + f + "\nTmin:" + f + "\nRange:" + f + "\n";
    return FormatC(format.c_str(), Tmax(), Tmin(), m_quva.GetRangeSpan());
}

std::string PaletteBarModel::RangeEditText(double value) const {
    const double pair[] = {Tmin(), Tmax()};
    return FormatC(DecimalsFormat(1, ValueDecimals(pair, dllVar.decimals)).c_str(), value);
}

std::string PaletteBarModel::ImageText(const std::string& fileTitle) const {
    const double pair[] = {ImageMin(), ImageMax()};
    const std::string f = DecimalsFormat(4, ValueDecimals(pair, dllVar.decimals)) + " %s";
    const char* unit = dllVar.unitText;
    std::string s = theApp.LoadResString(316) + "\n" + fileTitle + "\n";
    s += "Max: " + FormatC(f.c_str(), ImageMax(), unit) + "\n";
    s += "min: " + FormatC(f.c_str(), ImageMin(), unit) + "\n";
    s += "Med: " + FormatC(f.c_str(), m_quva.GetTempMean(), unit) + "\n";
    s += "dev: " + FormatC(f.c_str(), m_quva.GetTempDev(), unit) + "\n";
    s += FormatC("Emiss:%4.2f", m_quva.GetEmissivity()) + "\n";
    s += FormatC("Tbg:%3.0f %s", m_quva.GetAmbientTemp(), unit);
    return s;
}
