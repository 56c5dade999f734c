#pragma once

// A point of two doubles, such as a position in metres; zero when made.
struct DPoint {
    double x = 0.0;
    double y = 0.0;
};
