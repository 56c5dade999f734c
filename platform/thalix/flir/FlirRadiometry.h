#pragma once

#include "platform/thalix/flir/FlirImage.h"

#include <cstdint>
#include <span>

// Raw detector values to object temperatures with a single atmospheric path,
// after removing an IR window's own emission where one is recorded.
class FlirRadiometry {
public:
    // Pixels whose signal has no temperature (the Planck inverse would need
    // the log of a non-positive number) get the library's "no value".
    static constexpr float kNoValue = -1000.0f;

    // Checks the values and derives everything that does not depend on the pixel.
    FlirStatus Init(const FlirCameraParams& params);

    double Celsius(double raw) const;
    // One table over the range of values present; every pixel is then a look-up.
    void ToCelsius(std::span<const std::uint16_t> raw, std::span<float> out) const;

    double Transmission() const { return m_tau; }
    double WaterContent() const { return m_h2o; }

private:
    double Signal(double celsius) const; // inverse Planck: radiance of a blackbody as raw

    double m_r1 = 0, m_b = 0, m_f = 1, m_o = 0, m_r2 = 1;
    double m_emissivity = 1, m_tau = 1, m_h2o = 0;
    double m_windowTrans = 1, m_windowSignal = 0;
    double m_atmSignal = 0, m_reflSignal = 0;
    bool m_ready = false;
};
