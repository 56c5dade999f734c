#include "app/controls/FrameMessageBox.h"

#include "app/core/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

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

QMessageBox::StandardButton MessageBoxButton(int answer) {
    switch (answer) {
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDCANCEL:
        return QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

int MessageBoxTitleWidth(const QMessageBox& box) {
    // Title bars draw bolder and larger than dialogs, beside an icon and
    // three buttons of about a bar's height each.
    QFont font = box.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    const QFontMetrics fm(font);
    const int bar = fm.height() + 12;
    return fm.horizontalAdvance(box.windowTitle()) + 4 * bar + 24;
}

void KeepMessageBoxTitleWhole(QMessageBox& box) {
    // The box sizes itself from its layout's minimum when shown: a spacer
    // across the grid's bottom row holds that minimum at the title's width.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(MessageBoxTitleWidth(box) - margins, 0, QSizePolicy::Fixed,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

int RunFrameMessageBox(const std::string& text, unsigned flags) {
    QMessageBox box(MessageBoxIcon(flags), QStringLiteral("ORX"), QString::fromStdString(text),
                    MessageBoxButtons(flags), QApplication::activeWindow());
    KeepMessageBoxTitleWhole(box);
    box.setDefaultButton(MessageBoxButton(DefaultMessageBoxAnswer(flags)));
    const int answer = box.exec();
    // Closing the box with its close button counts as its escape button.
    return MessageBoxAnswer(static_cast<QMessageBox::StandardButton>(answer));
}

void InstallFrameMessageBox() {
    SetMessageBoxHandler(&RunFrameMessageBox);
}
