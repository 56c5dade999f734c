#pragma once

#include "app/core/BaseApp.h"
#include "app/core/TickStep.h"
#include "platform/thalix/IrLib.h"

#include <cstdio>
#include <string>

// How the Word and Excel reports write their numbers: counts right-aligned
// in four places, temperatures in the display unit and both with the
// program's decimals, whatever the user's locale.
namespace report {

inline std::string Int4(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4ld", v);
    return buf;
}

inline std::string Temperature(double celsius) {
    return FormatC(dllVar.format.c_str(), theApp.CelsiusToUnit(celsius));
}

inline std::string Deviation(double dev) {
    return FormatC(dllVar.format.c_str(), dev);
}

} // namespace report
