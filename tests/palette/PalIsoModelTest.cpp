/*
 * Tests PalIsoModel, which turns a typed air temperature, humidity and band into a dew point and a
 * dew zone on a ThermPal, and converts the palette's zones to and from editable rows. The fixture
 * resets theApp's thermal unit to 0 before and after each test, because that setting is global and
 * several tests switch it. Unit 0 reads as Celsius and unit 1 as Fahrenheit, and zones keep
 * Celsius values whatever unit the rows are typed in.
 */
#include "palette/PalIsoModel.h"

#include "app/core/BaseApp.h"

#include <gtest/gtest.h>

namespace {
class IsoModel : public ::testing::Test {
protected:
    void SetUp() override { theApp.SetThermalUnit(0); }
    void TearDown() override { theApp.SetThermalUnit(0); }
    ThermPal pal;
};
} // namespace

// Humidity 0 and 101 give no dew point and show dashes, while 100 gives a Td equal to the air
// temperature.
TEST_F(IsoModel, DewPointTexts) {
    struct Case {
        const char *ta, *rh, *text;
    } cases[] = {{"20", "50", "Td:9.3"},
                 {"20", "0", "Td: ---"},
                 {"20", "101", "Td: ---"},
                 {"20", "100", "Td:20.0"}};
    for (const Case& c : cases) {
        PalIsoModel m;
        m.ChangeAirTemp(c.ta);
        m.ChangeHumidity(c.rh);
        EXPECT_EQ(m.DewPointText(), c.text) << c.ta << " " << c.rh;
    }
}

// With Td 9.3 and band 2 the zone runs from 9.3 - 2 = 7.3 up to 9.3; ChangeBand returns false
// because 2 stands as typed.
TEST_F(IsoModel, DewZoneIsBlueFromTdLessRToTd) {
    PalIsoModel m;
    m.SetPalette(&pal);
    m.ChangeAirTemp("20");
    m.ChangeHumidity("50");
    EXPECT_FALSE(m.ChangeBand("2"));
    ASSERT_TRUE(m.AddDewZone());
    ASSERT_EQ(pal.GetNumSeg(), 1);
    const ThermZone z = pal.GetZone(0);
    EXPECT_FLOAT_EQ(z.lower, 7.3f);
    EXPECT_FLOAT_EQ(z.upper, 9.3f);
    EXPECT_EQ(z.dew, 1);
    EXPECT_TRUE(z.active);
    const auto rows = PalIsoModel::ZonesToRows(pal);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (ZoneRow{true, 0xFF0000, "7.30", "9.30", "Td"}));
    // The inputs travel with the palette.
    EXPECT_DOUBLE_EQ(pal.GetDewAirTemp(), 20);
    EXPECT_DOUBLE_EQ(pal.GetDewHumidity(), 50);
    EXPECT_EQ(pal.GetDewBand(), 2);
    // Without a dew point nothing is added.
    m.ChangeHumidity("0");
    EXPECT_FALSE(m.AddDewZone());
    EXPECT_EQ(pal.GetNumSeg(), 1);
}

// ChangeBand returns true only when it replaced the typed value with 1, and empty text is replaced
// too.
TEST_F(IsoModel, BandOfZeroOrLessBecomesOne) {
    PalIsoModel m;
    m.SetPalette(&pal);
    for (const char* text : {"0", "-3", ""}) {
        EXPECT_TRUE(m.ChangeBand(text)) << text;
        EXPECT_EQ(m.Band(), 1);
        EXPECT_EQ(m.BandText(), "1");
    }
    EXPECT_FALSE(m.ChangeBand("4"));
    EXPECT_EQ(pal.GetDewBand(), 4);
}

TEST_F(IsoModel, TheEmptyRowBecomesAWhiteInactiveZoneAtZeroInTheDisplayUnit) {
    for (int unit : {0, 1}) {
        theApp.SetThermalUnit(unit);
        ThermPal p;
        auto rows = PalIsoModel::ZonesToRows(p);
        ASSERT_EQ(rows.size(), 1u);
        PalIsoModel::RowsToZones(rows, p);
        ASSERT_EQ(p.GetNumSeg(), 1);
        const ThermZone z = p.GetZone(0);
        EXPECT_FALSE(z.active);
        EXPECT_EQ(z.colour, (RGBQUAD{255, 255, 255, 0}));
        // In Fahrenheit the typed 0 is stored as (0 - 32) / 1.8, about -17.78 C.
        const float zero = unit == 0 ? 0.0f : float((0 - 32) / 1.8);
        EXPECT_FLOAT_EQ(z.lower, zero);
        EXPECT_FLOAT_EQ(z.upper, zero);
    }
}

TEST_F(IsoModel, ZonesRoundTripInBothUnitsAndColourTheSameScaleEntries) {
    // The same Celsius zones typed in Celsius, and in Fahrenheit with a dew
    // band of 9 F = 5 C, paint the same scale entries.
    auto render = [](int unit, const std::vector<ZoneRow>& typed, const char* ta, int band) {
        theApp.SetThermalUnit(unit);
        ThermPal p;
        std::array<RGBQUAD, 256> grey;
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        p.SetPalette(grey);
        p.SetIsoOn(true);
        p.SetMode(ThermPal::kModeCustom);
        PalIsoModel::RowsToZones(typed, p);
        EXPECT_EQ(PalIsoModel::ZonesToRows(p), typed) << "unit " << unit;
        PalIsoModel m;
        m.SetPalette(&p);
        m.ChangeAirTemp(ta);
        m.ChangeHumidity("50");
        m.ChangeBand(std::to_string(band));
        EXPECT_TRUE(m.AddDewZone());
        return p.RenderIsoPalette(0, 40);
    };
    const auto celsius = render(
        0, {{true, 0x0000FF, "-5.50", "12.25", " "}, {false, 0x00FF00, "30.00", "35.00", " "}},
        "20.0", 5);
    // These rows are the Celsius ones converted: -5.5 C is 22.1 F, 12.25 C is 54.05 F, 30 and 35 C
    // are 86 and 95 F, and 20 C air is 68 F.
    const auto fahrenheit = render(
        1, {{true, 0x0000FF, "22.10", "54.05", " "}, {false, 0x00FF00, "86.00", "95.00", " "}},
        "68.0", 9);
    EXPECT_EQ(celsius, fahrenheit);
    // RGBQUAD keeps blue first, so {255,0,0,0} is the dew zone's blue; a 5 C band over 256 entries
    // spanning 40 C gives 256 * 5 / 40 = 32 of them.
    int blue = 0;
    for (const RGBQUAD& q : celsius)
        blue += q == RGBQUAD{255, 0, 0, 0};
    EXPECT_EQ(blue, 32); // 4.3 to 9.3 C of a 0..40 scale
}

TEST_F(IsoModel, AtMostThirtyZonesAreRead) {
    // Thirty-five rows, of which only the first 30 are read; row 29 gets its own lower bound to
    // show that the 30th row is the last one kept.
    std::vector<ZoneRow> rows(35, ZoneRow{true, 0x00FF00, "1", "2", " "});
    rows[29].lower = "29";
    PalIsoModel::RowsToZones(rows, pal);
    EXPECT_EQ(pal.GetNumSeg(), 30);
    EXPECT_FLOAT_EQ(pal.GetZone(29).lower, 29.0f);
}

TEST_F(IsoModel, CellsReadSignedDecimalsWithoutTheLocale) {
    // Reading stops at the first character that cannot continue the number, so the comma ends
    // "3,5" at 3, and text with no number gives 0.
    EXPECT_DOUBLE_EQ(ReadCellNumber(" -12.5"), -12.5);
    EXPECT_DOUBLE_EQ(ReadCellNumber("+3.25x"), 3.25);
    EXPECT_DOUBLE_EQ(ReadCellNumber("3,5"), 3.0);
    EXPECT_DOUBLE_EQ(ReadCellNumber("abc"), 0.0);
}
