#pragma once

#include "app/core/BaseApp.h"

#include <string>

// The application's configured palette, range and folders, put back when it
// goes: a test that sets them leaves the tests after it the application as
// it found it.
struct KeptAppConfig {
    std::string palName = theApp.m_palName;
    int palCount = theApp.m_palNumColors;
    decltype(theApp.m_palColors) palColours = theApp.m_palColors;
    std::string palFolder = theApp.m_palFolder;
    std::string prjFolder = theApp.m_prjFolder;
    std::string lastProject = theApp.m_lastProject;
    double tmax = theApp.m_TmaxDef, tmin = theApp.m_TminDef;
    ~KeptAppConfig() {
        theApp.m_palName = palName;
        theApp.m_palNumColors = palCount;
        theApp.m_palColors = palColours;
        theApp.m_palFolder = palFolder;
        theApp.m_prjFolder = prjFolder;
        theApp.m_lastProject = lastProject;
        theApp.m_TmaxDef = tmax;
        theApp.m_TminDef = tmin;
    }
};
