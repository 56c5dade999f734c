#pragma once

#include "app/imaging/ThermPal.h"
#include "palette/CGradient.h"

#include <string>
#include <vector>

// One data row of the isotherm window's zone grid, as shown: check, colour,
// the limits in the display unit and the dew-point mark ("Td" or blank).
struct ZoneRow {
    bool active = false;
    COLORREF colour = 0xFFFFFF;
    std::string lower;
    std::string upper;
    std::string mark;
    bool operator==(const ZoneRow&) const = default;
};

// The isotherm window without its window: zones between the palette (in
// Celsius) and the grid's rows (in the display unit), and the dew-point
// inputs. The palette belongs to the palette bar.
class PalIsoModel {
public:
    static constexpr double kNoDewPoint = -1000;

    void SetPalette(ThermPal* pal) { m_pal = pal; }
    ThermPal* Palette() const { return m_pal; }

    // Palette to rows: one row per zone, at least one (empty) row.
    static std::vector<ZoneRow> ZonesToRows(const ThermPal& pal);
    // Rows to palette: at most 30 zones; an empty limit reads 0 in the display unit.
    static void RowsToZones(const std::vector<ZoneRow>& rows, ThermPal& pal);

    // Dew-point inputs: Ta in Celsius, RH in percent, r a width in the display unit.
    double AirTemp() const { return m_ta; }
    double Humidity() const { return m_rh; }
    int Band() const { return m_r; }
    double DewPoint() const { return m_td; } // Celsius, kNoDewPoint when none
    void LoadDewInputs();
    void StoreDewInputs();

    // Texts of the edits 1041, 1042, 1043 and of the static 1309.
    std::string AirTempText() const;
    std::string HumidityText() const;
    std::string BandText() const;
    std::string DewPointText();

    // Typed values. ChangeBand gives true when the text was replaced by "1".
    void ChangeAirTemp(const std::string& text);
    void ChangeHumidity(const std::string& text);
    bool ChangeBand(const std::string& text);

    // The band below the dew point as a blue zone; false when there is no
    // dew point, no palette or no room for it.
    bool AddDewZone();

private:
    ThermPal* m_pal = nullptr;
    double m_ta = 0;
    double m_rh = 0;
    double m_td = kNoDewPoint;
    int m_r = 1;
};

// Signed decimal at the start of text, as atof reads it but without the locale.
double ReadCellNumber(const std::string& text);
