#pragma once

#include <functional>
#include <string>

// Message boxes of the program. The layers below the windows ask through this
// one entry; the program installs a handler that shows a real dialog, and
// without one the text goes to stderr and the default answer is returned.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    // The second button (No, or Cancel beside OK) is the default one.
    MB_DEFBUTTON2 = 0x100,
};
enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxHandler = std::function<int(const std::string& text, unsigned flags)>;

int ShowMessageBox(const std::string& text, unsigned flags = MB_OK);
// The answer of the box's default button, the one Enter presses.
int DefaultMessageBoxAnswer(unsigned flags);
// Returns the handler in place before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
