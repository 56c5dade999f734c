#include "app/controls/FrameMessageBox.h"

#include "app/core/MessageBox.h"

#include <QApplication>

QMessageBox::StandardButtons MessageBoxButtons(unsigned flags) {
    switch (flags & 0xF) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon MessageBoxIcon(unsigned flags) {
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int MessageBoxAnswer(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int RunFrameMessageBox(const std::string& text, unsigned flags) {
    QMessageBox box(MessageBoxIcon(flags), QStringLiteral("ORX"), QString::fromStdString(text),
                    MessageBoxButtons(flags), QApplication::activeWindow());
    const int answer = box.exec();
    // Closing the box with its close button counts as its escape button.
    return MessageBoxAnswer(static_cast<QMessageBox::StandardButton>(answer));
}

void InstallFrameMessageBox() {
    SetMessageBoxHandler(&RunFrameMessageBox);
}
