#pragma once

#include "platform/thalix/ThermalSignal.h"
#include "platform/thalix/flir/FlirImage.h"

#include <cstdint>
#include <span>
#include <vector>

// Raw detector values to object temperatures with a single atmospheric path,
// after removing an IR window's own emission where one is recorded.
class FlirRadiometry {
public:
    // Pixels whose signal has no temperature (the Planck inverse would need
    // the log of a non-positive number) get the library's "no value".
    static constexpr float kNoValue = float(ThermalSignal::kNoValue);

    // Checks the values and derives everything that does not depend on the pixel.
    FlirStatus Init(const FlirCameraParams& params);

    double Celsius(double raw) const;
    // One table over the range of values present; every pixel is then a look-up.
    void ToCelsius(std::span<const std::uint16_t> raw, std::span<float> out) const;
    // The same for a picture of rows of `width` values, written last row first
    // (the order images keep their rows in); a width of 0 keeps the order.
    void ToCelsiusBottomUp(std::span<const std::uint16_t> raw, std::span<float> out,
                           std::size_t width) const;

    // The table of the two calls above, for callers that convert row by row
    // into rows of their own.
    class Table {
    public:
        void Convert(const std::uint16_t* raw, float* out, std::size_t n) const;

    private:
        friend class FlirRadiometry;
        std::vector<float> m_values;
        unsigned m_base = 0;
    };
    // The table over the range of values in raw.
    Table TableFor(std::span<const std::uint16_t> raw) const;

    double Transmission() const { return m_tau; }
    double WaterContent() const { return m_h2o; }

private:
    ThermalSignal m_planck;
    double m_emissivity = 1, m_tau = 1, m_h2o = 0;
    double m_windowTrans = 1, m_windowSignal = 0;
    double m_atmSignal = 0, m_reflSignal = 0;
    bool m_ready = false;
};
