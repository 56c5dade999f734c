/*
 * Keeps one process-wide handler, guarded by a mutex, that shows the program's message boxes.
 */
#include "app/core/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
} // namespace

int DefaultMessageBoxAnswer(unsigned flags) {
    const bool second = (flags & MB_DEFBUTTON2) != 0;
    // The low four bits pick the buttons and icon bits are ignored, so MB_YESNO | MB_ICONQUESTION
    // | MB_DEFBUTTON2 answers IDNO.
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return second ? IDNO : IDYES;
    case MB_OKCANCEL:
        return second ? IDCANCEL : IDOK;
    default:
        return IDOK;
    }
}

int ShowMessageBox(const std::string& text, unsigned flags) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        // The handler is copied under the lock and called outside it, so a handler may itself
        // replace the handler or show a box without deadlocking.
        handler = g_handler;
    }
    if (handler)
        return handler(text, flags);
    std::fprintf(stderr, "ORX: %s\n", text.c_str());
    return DefaultMessageBoxAnswer(flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}
