#include "document/ZoomSteps.h"

#include "app/core/Utilities.h"

#include <iterator>

namespace ZoomSteps {

double ZoomIn(double zoom) {
    // The percentage is taken from zoom + 0.005 so that a zoom stored just
    // below a step (0.1 as a double) still counts as that step.
    const int p = RoundNearest((zoom + 0.005) * 100) + 1;
    struct Step {
        int from, to, next;
    };
    static constexpr Step kSteps[] = {
        {12, 24, 25},    {25, 49, 50},    {50, 74, 75},    {75, 99, 100},   {100, 124, 125},
        {125, 149, 150}, {150, 174, 175}, {175, 199, 200}, {200, 249, 250}, {250, 299, 300},
        {300, 399, 400}, {400, 499, 500}, {500, 599, 600}};
    for (const Step& s : kSteps)
        if (p >= s.from && p <= s.to)
            return s.next / 100.0;
    return 2.0 * p / 100.0;
}

double ZoomOut(double zoom) {
    // Each step is "above the lower bound, up to the upper one".
    static constexpr double kSteps[] = {6,   5,    4, 3,    2.5, 2,    1.75,
                                        1.5, 1.25, 1, 0.75, 0.5, 0.25, 0.125};
    for (int i = 0; i + 1 < static_cast<int>(std::size(kSteps)); ++i)
        if (zoom > kSteps[i + 1] && zoom <= kSteps[i])
            return kSteps[i + 1];
    return zoom / 2;
}

double ForScale(double pixelsPerMetre, double ratio) {
    if (!(pixelsPerMetre > 0))
        return 1.0;
    // 3413.33 pixels per metre show a metre as a metre on the screen.
    return static_cast<float>(3413.3333333333335 / pixelsPerMetre * ratio);
}

} // namespace ZoomSteps
