#pragma once

#include "app/core/MessageBox.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Answers every message box from a queue (OK when it runs dry) and keeps the
// texts and flags; the previous handler comes back when it goes.
struct Boxes {
    // In the queue: the answer the user gives by pressing Enter.
    static constexpr int kEnter = -1;
    explicit Boxes(std::vector<int> queue = {}) : answers(std::move(queue)) {
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned boxFlags) {
            texts.push_back(text);
            flags.push_back(boxFlags);
            const int answer = next < this->answers.size() ? this->answers[next++] : int(IDOK);
            return answer == kEnter ? DefaultMessageBoxAnswer(boxFlags) : answer;
        });
    }
    ~Boxes() { SetMessageBoxHandler(previous); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    std::vector<int> answers;
    std::size_t next = 0;
    std::vector<std::string> texts;
    std::vector<unsigned> flags;
    MessageBoxHandler previous;
};
