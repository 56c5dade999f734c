/*
 * Checks the axis helpers. NiceStep picks a round step for a range and TickStep must agree with
 * it. RoundUpToStep and TickValues list ticks from the first step multiple at or above the start
 * to the end. ValueDecimals picks the decimals to show, and DecimalsFormat and FormatC build and
 * apply printf formats that write a dot in any locale.
 */
#include "app/core/TickStep.h"
#include "support/Locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(TickStep, StepsForRanges) {
    struct Case {
        double start, end, step;
    } cases[] = {
        {0, 100, 5},     // d 5: m 5
        {20, 35, 0.5},   // d 0.75: e -1, m 7.5
        {0, 0.5, 0.02},  // d 0.025: e -2, m 2.5
        {0, 20, 1},      // m exactly 1
        {0, 40, 2},      // m exactly 2
        {-40, 1200, 50}, // d 62: m 6.2
        {0, 0, 0},       // empty range: no step, no endless loop
        {10, 5, 0},      // reversed
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(NiceStep(c.start, c.end), c.step, 1e-12) << c.start << ".." << c.end;
        EXPECT_EQ(TickStep(c.start, c.end), NiceStep(c.start, c.end));
    }
    // An end that is not finite gives no step either, the same as an empty range.
    EXPECT_EQ(NiceStep(0, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(NiceStep(0, std::numeric_limits<double>::infinity()), 0);
}

TEST(TickStep, TickValuesStartAboveTheMinimumAndEndAtTheMaximum) {
    EXPECT_DOUBLE_EQ(RoundUpToStep(20, 0.5), 20);
    EXPECT_DOUBLE_EQ(RoundUpToStep(20.1, 0.5), 20.5);
    // The first multiple of 5 at or above -3 is 0.
    EXPECT_DOUBLE_EQ(RoundUpToStep(-3, 5), 0);

    const std::vector<double> majors = TickValues(20, 35, 2.5);
    EXPECT_EQ(majors, (std::vector<double>{20, 22.5, 25, 27.5, 30, 32.5, 35}));
    EXPECT_EQ(TickValues(0, 100, 25), (std::vector<double>{0, 25, 50, 75, 100}));
    // No step, or a step against a huge range, cannot hang the caller.
    EXPECT_TRUE(TickValues(0, 0, NiceStep(0, 0)).empty());
    // A negative step gives no ticks rather than counting downwards.
    EXPECT_TRUE(TickValues(0, 10, -1).empty());
    // 1e12 in steps of 1e-3 would be 1e15 ticks; the list stops at kMaxTicks.
    EXPECT_EQ(TickValues(0, 1e12, 1e-3).size(), std::size_t(kMaxTicks));
}

TEST(TickStep, DecimalsFollowTheFirstFractionalValue) {
    struct Case {
        std::vector<double> values;
        int configured, decimals;
    } cases[] = {
        {{20.25, 35.5}, 1, 1},
        {{20.25, 35.5}, 2, 2},
        {{20.25, 35.5}, 0, 0},
        {{20, 35}, 2, 0},
        {{20, 35.5}, 2, 1},
        {{20.3, 35.7}, 2, 1},
        // The scan stops at the first value whose tenths still have a fraction.
        {{20.25, 35}, 1, 1},
    };
    // In these cases the result never exceeds the configured count: whole values give 0, tenths
    // give 1, and 20.25 gives 2 when 2 are allowed.
    for (const Case& c : cases)
        EXPECT_EQ(ValueDecimals(c.values, c.configured), c.decimals)
            << c.values[0] << " " << c.values[1] << " cfg " << c.configured;
    // DecimalsFormat takes the width, then the decimals.
    EXPECT_EQ(DecimalsFormat(4, 0), "%4.0f");
    EXPECT_EQ(DecimalsFormat(5, 2), "%5.2f");
}

TEST(TickStep, FormattingIgnoresTheLocale) {
    for (const char* name : {"it_IT.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(name);
        // ScopedLocale sets a comma-decimal LC_NUMERIC for this pass only; the assertion fails
        // where the locale is not installed.
        const ScopedLocale comma(name, LC_NUMERIC);
        ASSERT_TRUE(comma.ok());
        // The exact tie 20.25 prints as 20.2 with one decimal, padded to width 5 with a dot.
        EXPECT_EQ(FormatC("%5.1f", 20.25), " 20.2");
        EXPECT_EQ(FormatC("Tmax:%4.0f\nTmin:%4.0f\nRange:%4.0f\n", 38, 18, 20),
                  "Tmax:  38\nTmin:  18\nRange:  20\n");
        EXPECT_EQ(FormatC("%4.1f %s", 35.7, "°C"), "35.7 °C");
    }
}
