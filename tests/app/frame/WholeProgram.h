#pragma once

#include "app/frame/OrxApplication.h"

#include <memory>

// The whole program as the window tests start it: a short splash, on a
// 1920x1080 screen; null when it did not start.
inline std::unique_ptr<OrxApplication> StartWholeProgram() {
    auto orx = std::make_unique<OrxApplication>();
    StartupOptions options;
    options.splashMs = 10;
    options.virtualScreen = [] { return WindowRect{0, 0, 1920, 1080}; };
    if (!orx->InitInstance(options))
        return nullptr;
    return orx;
}
