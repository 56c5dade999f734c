#pragma once

#include "app/imaging/ImagingTypes.h"

#include <string>

// A test area drawn on a thermogram of an inside wall and the test area of the
// same name on a thermogram of the outside of that wall. Fields a record's
// kind does not set stay at their starting values.
struct TestAreaLink {
    enum Kind : int { Pair = 0, InsideOnly = 1, OutsideOnly = 2 };
    static constexpr std::size_t kMaxName = 255;

    std::string name;        // at most kMaxName characters
    std::string outsideFile; // file name with extension, no folder
    std::string insideFile;
    int outsideFileIndex = -1; // position in the project list
    int insideFileIndex = -1;
    int outsideAreaIndex = -1; // among the image's test areas
    int insideAreaIndex = -1;
    RECT outsideRect;
    // In an outside-only record: the outside area's rectangle and scale.
    RECT insideRect;
    double outsideScale = 0.0;
    double insideScale = 0.0;
    int kind = Pair;
};
