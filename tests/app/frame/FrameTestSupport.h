#pragma once

#include "app/core/MessageBox.h"

#include <QApplication>

#include <string>
#include <vector>

// One application object for the whole test program.
inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "orx_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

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
