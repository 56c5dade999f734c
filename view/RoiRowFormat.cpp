/*
 * Turns a ROI element into the texts and colours of one grid row, and parses what users type and
 * what the grid sorts by. Temperatures arrive in Celsius and are converted when the display unit
 * is non-zero. Decimals are clamped to 0..2 by DisplayFormat. Parsing strips leading spaces and
 * uses from_chars, so it does not depend on the locale.
 */
#include "view/RoiRowFormat.h"

#include "app/core/TickStep.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/roi/RoiElem.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace roigrid {

namespace {
// One spec per Column value, in enum order; a non-zero textId names a string-table header,
// otherwise the literal is the header.
constexpr ColumnSpec kColumns[kColumnCount] = {
    {143, nullptr, 28, false}, {0, "A", 20, true},        {0, "X", 28, false},
    {0, "Y", 28, false},       {433, nullptr, 24, false}, {434, nullptr, 34, true},
    {236, nullptr, 44, false}, {435, nullptr, 40, false}, {436, nullptr, 40, false},
    {437, nullptr, 40, false}, {438, nullptr, 40, false}, {0, "L/A", 40, false},
    {433, nullptr, 24, false}, {230, nullptr, 70, true},
};

// Clamps decimals into 0..2, e.g. 5 gives "%5.2f" and -1 gives "%5.0f".
std::string DisplayFormat(const DisplayUnits& u) {
    const int d = u.decimals < 0 ? 0 : (u.decimals > 2 ? 2 : u.decimals);
    return "%5." + std::to_string(d) + "f";
}

// Formats into a 32-byte buffer; snprintf cuts longer output.
std::string IntText(const char* format, long value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}
} // namespace

// A column out of range falls back to column 0's spec instead of reading past the table.
const ColumnSpec& ColumnAt(int column) {
    return kColumns[column < 0 || column >= kColumnCount ? 0 : column];
}

DisplayUnits CurrentUnits() {
    return {dllVar.unit, dllVar.decimals};
}

// F = C × 1.8 + 32, e.g. 25 °C with two decimals gives "77.00".
std::string TemperatureText(double celsius, const DisplayUnits& u) {
    const double v = u.unit != 0 ? celsius * 1.8 + 32 : celsius;
    return FormatC(DisplayFormat(u).c_str(), v);
}

// A deviation is only scaled: 2 °C shows as "3.60" in Fahrenheit.
std::string DifferenceText(double celsius, const DisplayUnits& u) {
    const double v = u.unit != 0 ? celsius * 1.8 : celsius;
    return FormatC(DisplayFormat(u).c_str(), v);
}

// NaN fails v >= 0.0 and also gives an empty cell. Precision drops as the value grows: 5.123 gives
// "5.12", 42.7 gives "42.7", 1234.6 gives "1235", and 10000 or more gives "####".
std::string LenAreaText(const ROI_ELEM& roi, bool georef) {
    if (roi.m_kind == ROI_POINT || !georef)
        return {};
    const double v = roi.m_kind == ROI_LINE ? roi.m_length : roi.m_area;
    if (!(v >= 0.0))
        return {};
    if (v < 10.0)
        return FormatC("%.2f", v);
    if (v < 100.0)
        return FormatC("%.1f", v);
    if (v < 10000.0)
        return FormatC("%.0f", v);
    return "####";
}

std::string PointNoteText(std::string_view prefix, double celsius, const DisplayUnits& u) {
    std::string out(prefix);
    // A value at or below -300 lies below absolute zero and is read as unmeasured.
    if (celsius > -300.0)
        out += TemperatureText(celsius, u);
    else
        out += "non valido";
    return out;
}

RowTexts FormatRoiRow(const ROI_ELEM& roi, int number, const DisplayUnits& u, bool georef,
                      double imageEmissivity) {
    RowTexts row;
    auto& c = row.cells;
    c[kColNumber].text = IntText("%4ld", number);
    // A ROI without points shows X and Y as 0.
    const POINT first = roi.m_points.empty() ? POINT{} : roi.m_points.front();
    c[kColX].text = IntText("%3ld", first.x);
    c[kColY].text = IntText("%3ld", first.y);
    c[kColColour].text = " ";
    // The cell's text is a blank and both colours are the ROI colour's low 24 bits, so the cell
    // reads as a swatch.
    c[kColColour].background = roi.m_color & 0xFFFFFF;
    c[kColColour].foreground = roi.m_color & 0xFFFFFF;
    // A negative ROI emissivity means the ROI uses the image's.
    c[kColEmiss].text = FormatC("%4.2f", roi.m_emiss < 0.0 ? imageEmissivity : roi.m_emiss);
    c[kColType].text = std::string(RoiKindName(roi.m_kind));
    c[kColMean].text = TemperatureText(roi.m_mean, u);
    c[kColMax].text = TemperatureText(roi.m_max, u);
    c[kColMin].text = TemperatureText(roi.m_min, u);
    c[kColDev].text = DifferenceText(roi.m_dev, u);
    c[kColLenArea].text = LenAreaText(roi, georef);
    c[kColLabel].text = "Txt";
    c[kColLabel].foreground = roi.m_text.fcolor & 0xFFFFFF;
    c[kColLabel].background = roi.m_text.bcolor & 0xFFFFFF;
    c[kColNote].text = roi.GetName();
    row.active = roi.m_active == 1;
    row.captured = roi.m_captured != 0;
    return row;
}

// Digits after leading spaces are read and anything after them is ignored: "  3" gives index 2,
// while "0" or "x" gives -1.
int RoiIndexFromNumberText(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || n < 1)
        return -1;
    return n - 1;
}

// "12.5 C" sorts by 12.5; text with no number or a non-finite one sorts as 0.
double SortValue(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

// Unlike the other parsers, the whole trimmed text must be the number: "0,95" gives 0.95, while
// "0.95x", "0" and "1.2" give nothing.
std::optional<double> ParseEmissivity(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    // A decimal comma is what an Italian keyboard gives.
    for (char& ch : s)
        if (ch == ',')
            ch = '.';
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v <= 0.0 || v > 1.0)
        return std::nullopt;
    return v;
}

} // namespace roigrid
