#pragma once

#include <string>

// A boundary environment of the reference data (what a wall borders on).
struct ConfiniRecord {
    std::string ambiente;
    double fTi = 0;
};
