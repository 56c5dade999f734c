#pragma once

#include "app/core/MessageBox.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Answers every message box from a queue (OK when it runs dry) and keeps the
// texts; the previous handler comes back when it goes.
struct Boxes {
    explicit Boxes(std::vector<int> queue = {}) : answers(std::move(queue)) {
        previous = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            texts.push_back(text);
            if (next < this->answers.size())
                return this->answers[next++];
            return int(IDOK);
        });
    }
    ~Boxes() { SetMessageBoxHandler(previous); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    std::vector<int> answers;
    std::size_t next = 0;
    std::vector<std::string> texts;
    MessageBoxHandler previous;
};
