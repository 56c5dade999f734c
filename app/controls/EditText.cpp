/*
 * Formats printf-style text and either replaces an edit's contents or appends a line, then
 * scrolls.
 */
#include "app/controls/EditText.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <cstdarg>

void SetEditText(QPlainTextEdit* edit, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    // The text is still formatted when the edit is null, but nothing is shown.
    if (edit)
        edit->setPlainText(text);
}

QString AppendedEditText(const QString& current, const QString& added) {
    return current + added + QLatin1Char('\n');
}

void AppendEditText(QPlainTextEdit* edit, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    if (!edit)
        return;
    // The whole text is replaced, so any selection or cursor position in the edit is lost.
    edit->setPlainText(AppendedEditText(edit->toPlainText(), text));
    const int lines = edit->document()->blockCount();
    QScrollBar* bar = edit->verticalScrollBar();
    bar->setValue(0);
    // The scroll bar of a QPlainTextEdit counts in lines, so lines - 4 puts the fourth line from
    // the end at the top.
    bar->setValue(lines - 4);
}
