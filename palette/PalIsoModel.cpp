/*
 * Converts isotherm zones between the palette, held in Celsius, and grid rows whose limit texts
 * are in the display unit. It also keeps the dew-point inputs Ta, RH and r. The palette pointer is
 * set from outside. Each Change call writes the inputs into the palette at once and recomputes the
 * dew point through DewPointText.
 */
#include "palette/PalIsoModel.h"

#include "app/core/BaseApp.h"
#include "app/core/Utilities.h"

#include <algorithm>
#include <cstdio>

namespace {
std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The packed value holds blue in its low byte, then green and red, in RGBQUAD's field order;
// reserved is 0.
RGBQUAD ToQuad(COLORREF c) {
    const std::uint32_t q = ColorRefToRgbQuad(c);
    return {static_cast<std::uint8_t>(q & 0xFF), static_cast<std::uint8_t>((q >> 8) & 0xFF),
            static_cast<std::uint8_t>((q >> 16) & 0xFF), 0};
}

COLORREF FromQuad(const RGBQUAD& q) {
    return RgbQuadToColorRef(std::uint32_t(q.rgbBlue) | std::uint32_t(q.rgbGreen) << 8 |
                             std::uint32_t(q.rgbRed) << 16);
}
} // namespace

double ReadCellNumber(const std::string& text) {
    return ParseLeadingDouble(text);
}

std::vector<ZoneRow> PalIsoModel::ZonesToRows(const ThermPal& pal) {
    const int n = std::clamp(pal.GetNumSeg(), 0, ThermPal::kMaxZones);
    std::vector<ZoneRow> rows;
    for (int i = 0; i < n; ++i) {
        const ThermZone z = pal.GetZone(i);
        rows.push_back({z.active, FromQuad(z.colour),
                        Format("%4.2f", theApp.CelsiusToUnit(z.lower)),
                        Format("%4.2f", theApp.CelsiusToUnit(z.upper)), z.dew == 1 ? "Td" : " "});
    }
    // A palette with no zones still yields one row: inactive, white, with empty texts.
    if (rows.empty())
        rows.emplace_back();
    return rows;
}

void PalIsoModel::RowsToZones(const std::vector<ZoneRow>& rows, ThermPal& pal) {
    // Rows past kMaxZones are dropped. Zones past n keep their data but fall outside the new
    // count.
    const int n = std::min(static_cast<int>(rows.size()), ThermPal::kMaxZones);
    for (int i = 0; i < n; ++i) {
        const ZoneRow& row = rows[static_cast<std::size_t>(i)];
        ThermZone z;
        z.active = row.active;
        z.colour = ToQuad(row.colour);
        // An unreadable limit reads 0 in the display unit; in Fahrenheit that is about -17.8 C.
        z.lower = static_cast<float>(theApp.UnitToCelsius(ReadCellNumber(row.lower)));
        z.upper = static_cast<float>(theApp.UnitToCelsius(ReadCellNumber(row.upper)));
        z.dew = row.mark == "Td" ? 1 : 0;
        pal.SetZone(i, z);
    }
    pal.SetNumSeg(n);
}

void PalIsoModel::LoadDewInputs() {
    if (!m_pal)
        return;
    m_ta = m_pal->GetDewAirTemp();
    m_rh = m_pal->GetDewHumidity();
    m_r = m_pal->GetDewBand();
}

void PalIsoModel::StoreDewInputs() {
    if (!m_pal)
        return;
    m_pal->SetDewAirTemp(m_ta);
    m_pal->SetDewHumidity(m_rh);
    m_pal->SetDewBand(m_r);
}

std::string PalIsoModel::AirTempText() const {
    return Format("%.1f", theApp.CelsiusToUnit(m_ta));
}

std::string PalIsoModel::HumidityText() const {
    return Format("%.0f", m_rh);
}

std::string PalIsoModel::BandText() const {
    return std::to_string(m_r);
}

std::string PalIsoModel::DewPointText() {
    m_td = CalcDewPoint(m_ta, m_rh);
    // m_td is recomputed on every call, so the Change methods call this and drop the text.
    if (m_td > kNoDewPoint)
        return Format("Td:%.1f", theApp.CelsiusToUnit(m_td));
    return "Td: ---";
}

void PalIsoModel::ChangeAirTemp(const std::string& text) {
    m_ta = theApp.UnitToCelsius(ReadCellNumber(text));
    StoreDewInputs();
    DewPointText();
}

void PalIsoModel::ChangeHumidity(const std::string& text) {
    m_rh = ReadCellNumber(text);
    StoreDewInputs();
    DewPointText();
}

bool PalIsoModel::ChangeBand(const std::string& text) {
    const double v = ReadCellNumber(text);
    // Values in [1, 1e6) are truncated, so "2.7" gives 2. Anything else, such as "0.5", becomes 1
    // and the call returns true.
    m_r = v >= 1 && v < 1e6 ? static_cast<int>(v) : 0;
    const bool replaced = m_r <= 0;
    if (replaced)
        m_r = 1;
    StoreDewInputs();
    DewPointText();
    return replaced;
}

bool PalIsoModel::AddDewZone() {
    m_td = CalcDewPoint(m_ta, m_rh);
    // The negated test also refuses a NaN dew point.
    if (!m_pal || !(m_td > kNoDewPoint))
        return false;
    // r is a width in the display unit; a Fahrenheit degree is 1/1.8 of a Celsius one.
    const double width = theApp.CelsiusToUnit(1) - theApp.CelsiusToUnit(0);
    // Example: with a Fahrenheit display and r = 2, width is 1.8, so the zone runs from Td - 1.11
    // C up to Td.
    const double lower = m_td - m_r / width;
    return m_pal->AddRugiada(RGBQUAD{255, 0, 0, 0}, static_cast<float>(lower),
                             static_cast<float>(m_td));
}
