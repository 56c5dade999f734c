#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ROI_ELEM;

// The ROI grid's columns and how a ROI reads in them.
namespace roigrid {

enum Column {
    kColNumber = 0,
    kColActive,
    kColX,
    kColY,
    kColColour,
    kColEmiss,
    kColType,
    kColMean,
    kColMax,
    kColMin,
    kColDev,
    kColLenArea,
    kColLabel,
    kColNote
};
inline constexpr int kColumnCount = 14;

struct ColumnSpec {
    int textId;          // header from the string table, 0: the literal
    const char* literal; // header when textId is 0
    int width;
    bool editable;
};
const ColumnSpec& ColumnAt(int column);

// Display settings the texts follow.
struct DisplayUnits {
    int unit = 0;     // 0 Celsius, otherwise Fahrenheit
    int decimals = 2; // 0..2
};
DisplayUnits CurrentUnits();

// A temperature in the display unit with the display decimals ("%5.Nf").
std::string TemperatureText(double celsius, const DisplayUnits& u);
// A temperature difference (a deviation): scaled, never offset.
std::string DifferenceText(double celsius, const DisplayUnits& u);
// Length of a line, area of any other kind but a point; empty for points,
// without a metre scale and for negative (unknown) values.
std::string LenAreaText(const ROI_ELEM& roi, bool georef);
// A point ROI's note: prefix and its temperature in the display unit, or
// "non valido" when the library could not measure it.
std::string PointNoteText(std::string_view prefix, double celsius, const DisplayUnits& u);

struct RowCell {
    std::string text;
    std::uint32_t background = 0xF0E7E0; // COLORREF of RGB(224,231,240)
    std::uint32_t foreground = 0;
};
struct RowTexts {
    std::array<RowCell, kColumnCount> cells;
    bool active = false;
    bool captured = false;
};
// number counts from 1; imageEmissivity stands for a ROI that takes the image's.
RowTexts FormatRoiRow(const ROI_ELEM& roi, int number, const DisplayUnits& u, bool georef,
                      double imageEmissivity);

// The number in column 0 less one: the ROI's index. -1 when not a number.
int RoiIndexFromNumberText(std::string_view text);

// What a cell sorts by: the number it starts with (cells are written in the C
// locale), 0 when it starts with none.
double SortValue(std::string_view text);

// A typed emissivity: a number in (0, 1]; nothing otherwise.
std::optional<double> ParseEmissivity(std::string_view text);

} // namespace roigrid
