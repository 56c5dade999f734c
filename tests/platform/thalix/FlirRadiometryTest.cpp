/*
 * Checks FlirRadiometry by running its conversion forwards: Forward builds the raw value a camera
 * would record for a known temperature under the same signal model, and Celsius must return that
 * temperature. E40bx supplies one set of camera parameters; each test changes a few fields and
 * calls Init, which must succeed before Transmission, WaterContent, Celsius or the bulk
 * conversions are used. When Init fails, Celsius must give kNoValue.
 */
#include "platform/thalix/flir/FlirRadiometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Baseline parameters: temperatures in Celsius, humidity as a fraction and distance 5, so the air
// path is not empty.
FlirCameraParams E40bx() {
    FlirCameraParams p;
    p.emissivity = 0.95;
    p.objectDistance = 5;
    p.reflectedTemp = 7;
    p.atmosphericTemp = 20;
    p.relativeHumidity = 0.5;
    p.planckR1 = 14748.045;
    p.planckB = 1393.3;
    p.planckF = 1;
    p.planckO = -5790;
    p.planckR2 = 0.0110274;
    return p;
}

// Planck form R1 / (R2 * (exp(B / K) - F)) - O, with K the Celsius value plus 273.15. With E40bx
// at 20 C, exp(1393.3 / 293.15) is about 115.9, giving roughly 11640 + 5790 ≈ 17430.
double Signal(const FlirCameraParams& p, double c) {
    return p.planckR1 / (p.planckR2 * (std::exp(p.planckB / (c + 273.15)) - p.planckF)) - p.planckO;
}

// What the camera would record for an object at `t` °C: the object, its
// reflection and the air, then the window's loss and its own glow.
double Forward(const FlirCameraParams& p, double tau, double t) {
    // Object, reflection and air, weighted by emissivity and transmission; with tau = 1 the air
    // term drops out entirely.
    const double e = p.emissivity;
    const double scene = e * tau * Signal(p, t) + (1 - e) * tau * Signal(p, p.reflectedTemp) +
                         (1 - tau) * Signal(p, p.atmosphericTemp);
    const double w = p.irWindowTransmission;
    // The window passes w of the scene and adds (1 - w) of its own glow; with w = 1 the scene
    // passes unchanged.
    return w * scene + (1 - w) * Signal(p, p.irWindowTemp);
}

// Under each condition, Celsius of Forward must return every temperature from -30 to 300 C within
// 1e-6.
TEST(FlirRadiometry, InvertsTheSignalModelAcrossConditions) {
    struct Case {
        const char* what;
        double distance, windowTrans, windowTemp, humidity;
    };
    const Case cases[] = {
        {"no air path", 0, 1, 20, 0.5},
        {"5 m", 5, 1, 20, 0.5},
        {"50 m, humid", 50, 1, 20, 0.9},
        {"window 0.9 at 35 C", 2, 0.9, 35, 0.5},
    };
    for (const Case& c : cases) {
        FlirCameraParams p = E40bx();
        p.objectDistance = c.distance;
        p.irWindowTransmission = c.windowTrans;
        p.irWindowTemp = c.windowTemp;
        p.relativeHumidity = c.humidity;
        FlirRadiometry m;
        ASSERT_TRUE(m.Init(p).ok()) << c.what;
        // No distance means no air path and a transmission of exactly 1; any positive distance
        // must lose some.
        if (c.distance == 0)
            EXPECT_EQ(m.Transmission(), 1.0);
        else
            EXPECT_LT(m.Transmission(), 1.0) << c.what;
        for (double t : {-30.0, 0.0, 25.0, 80.0, 300.0})
            EXPECT_NEAR(m.Celsius(Forward(p, m.Transmission(), t)), t, 1e-6) << c.what << " " << t;
    }
}

// A humidity of 50 must be read as 50 % and give the same water content and transmission as 0.5.
TEST(FlirRadiometry, HumidityAsPercentEqualsFraction) {
    FlirCameraParams fraction = E40bx(), percent = E40bx();
    percent.relativeHumidity = 50;
    FlirRadiometry a, b;
    ASSERT_TRUE(a.Init(fraction).ok());
    ASSERT_TRUE(b.Init(percent).ok());
    EXPECT_DOUBLE_EQ(a.WaterContent(), b.WaterContent());
    EXPECT_DOUBLE_EQ(a.Transmission(), b.Transmission());
    // 6.8 g/m3-equivalent water content of air at 20 C and 50 %.
    EXPECT_NEAR(a.WaterContent(),
                0.5 * std::exp(1.5587 + 0.06939 * 20 - 0.00027816 * 400 + 0.00000068455 * 8000),
                1e-12);
}

// Signals far below the clip limit must still convert, a signal with no temperature must give
// kNoValue, and ToCelsius must agree pixel for pixel with Celsius.
TEST(FlirRadiometry, LowSignalsAreKeptOrMarkedButNeverClamped) {
    FlirRadiometry m;
    ASSERT_TRUE(m.Init(E40bx()).ok());
    // Far under the -40 C clip limit yet still a temperature.
    const double coldRaw = Forward(E40bx(), m.Transmission(), -70);
    EXPECT_NEAR(m.Celsius(coldRaw), -70, 1e-6);
    // Below the offset the object signal has no temperature at all.
    EXPECT_EQ(m.Celsius(0), FlirRadiometry::kNoValue);

    // Values from 0 to 65535, with 17538 twice; each result, kNoValue included, must equal the
    // single-value conversion cast to float.
    const std::vector<std::uint16_t> raw = {0, 7000, 17538, 17539, 65535, 17538};
    std::vector<float> out(raw.size());
    m.ToCelsius(raw, out);
    for (std::size_t i = 0; i < raw.size(); ++i)
        EXPECT_EQ(out[i], static_cast<float>(m.Celsius(raw[i]))) << raw[i];
}

// Row-major and bottom-up bulk conversion must both give each pixel Celsius of its own raw value;
// bottom-up puts source row y at output row kH - 1 - y.
TEST(FlirRadiometry, LookUpGivesEveryPixelItsOwnTemperatureInEitherRowOrder) {
    FlirRadiometry m;
    ASSERT_TRUE(m.Init(E40bx()).ok());
    // Rows of 19 values: whole vector steps and a tail; the extremes of the
    // range at both ends of the picture.
    constexpr std::size_t kW = 19, kH = 5;
    std::vector<std::uint16_t> raw(kW * kH);
    // Steps of 7919 modulo 9000 scatter the values over 12000 to 20999, so neighbours differ and a
    // shared lookup cannot hide a misplaced result.
    for (std::size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<std::uint16_t>(12000 + (i * 7919) % 9000);
    raw.front() = 0;
    raw.back() = 65535;
    std::vector<float> flat(raw.size()), bottomUp(raw.size());
    m.ToCelsius(raw, flat);
    m.ToCelsiusBottomUp(raw, bottomUp, kW);
    for (std::size_t y = 0; y < kH; ++y) {
        for (std::size_t x = 0; x < kW; ++x) {
            const float expected = static_cast<float>(m.Celsius(raw[y * kW + x]));
            EXPECT_EQ(flat[y * kW + x], expected) << x << "," << y;
            EXPECT_EQ(bottomUp[(kH - 1 - y) * kW + x], expected) << x << "," << y;
        }
    }
}

// Each edit makes one parameter unusable. Init must return BadParameters, and Celsius must then
// give kNoValue, so a failed Init leaves no usable model behind.
TEST(FlirRadiometry, RejectsUnusableValues) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    struct Case {
        const char* what;
        void (*edit)(FlirCameraParams&);
    };
    // Captureless lambdas convert to the function pointer in Case, so NaN and infinity come from
    // statics instead of captured locals.
    static double s_nan = nan, s_inf = inf;
    // The last case puts the object so far away that no transmission is left, which Init must
    // refuse like an invalid value.
    const Case cases[] = {
        {"emissivity above 1", [](FlirCameraParams& p) { p.emissivity = 1.2; }},
        {"emissivity NaN", [](FlirCameraParams& p) { p.emissivity = s_nan; }},
        {"distance infinite", [](FlirCameraParams& p) { p.objectDistance = s_inf; }},
        {"humidity negative", [](FlirCameraParams& p) { p.relativeHumidity = -0.1; }},
        {"humidity over 100 %", [](FlirCameraParams& p) { p.relativeHumidity = 150; }},
        {"window transmission 0", [](FlirCameraParams& p) { p.irWindowTransmission = 0; }},
        {"air below absolute zero", [](FlirCameraParams& p) { p.atmosphericTemp = -300; }},
        {"alpha NaN", [](FlirCameraParams& p) { p.alpha1 = s_nan; }},
        {"X infinite", [](FlirCameraParams& p) { p.atmTransX = s_inf; }},
        {"F NaN", [](FlirCameraParams& p) { p.planckF = s_nan; }},
        {"no transmission left", [](FlirCameraParams& p) { p.objectDistance = 1e12; }},
    };
    for (const Case& c : cases) {
        FlirCameraParams p = E40bx();
        c.edit(p);
        FlirRadiometry m;
        const FlirStatus st = m.Init(p);
        EXPECT_EQ(st.code, FlirError::BadParameters) << c.what;
        EXPECT_EQ(m.Celsius(17000), FlirRadiometry::kNoValue) << c.what;
    }
}

} // namespace
