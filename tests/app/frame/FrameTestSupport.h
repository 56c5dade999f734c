#pragma once

#include "app/core/MessageBox.h"

#include "support/QtApp.h"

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
