#pragma once

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "platform/thalix/IrLib.h"

#include <cstdio>
#include <string>

// How the Word and Excel reports write their numbers: counts right-aligned
// in four places, temperatures and deviations in the display unit and both
// with the program's decimals, whatever the user's locale.
namespace report {

inline std::string Int4(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4ld", v);
    return buf;
}

inline std::string Temperature(double celsius) {
    return FormatC(dllVar.format.c_str(), theApp.CelsiusToUnit(celsius));
}

// A deviation is a spread of temperatures: it takes the unit's scale, not its offset.
inline std::string Deviation(double celsius) {
    return FormatC(dllVar.format.c_str(), theApp.CelsiusDiffToUnit(celsius));
}

} // namespace report
