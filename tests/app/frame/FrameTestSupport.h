#pragma once

#include "app/core/MessageBox.h"

#include "support/QtApp.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Dialogs open over the active window: the main one, once the splash has gone.
inline void WaitForTheSplash() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QStringLiteral("splash")) {
            const QPointer<QWidget> splash(top);
            ASSERT_TRUE(WaitFor([&] { return !splash || !splash->isVisible(); }));
        }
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
