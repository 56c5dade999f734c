#pragma once

#include "app/core/MessageBox.h"
#include "app/frame/OrxApplication.h"

#include "support/QtApp.h"

#include <memory>
#include <string>
#include <vector>

// Answers every message box with a fixed answer and keeps what was asked.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK) {
        m_previous =
            SetMessageBoxHandler([this, answer](const std::string& text, unsigned boxFlags) {
                texts.push_back(text);
                flags.push_back(boxFlags);
                return answer;
            });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> texts;
    std::vector<unsigned> flags;

private:
    MessageBoxHandler m_previous;
};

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
