#pragma once

#include <QString>

class QPlainTextEdit;

// printf-style text into multi-line edit fields. AppendEditText adds the text
// and one line break, then scrolls so that the fourth line from the end is the
// first one shown.
void SetEditText(QPlainTextEdit* edit, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void AppendEditText(QPlainTextEdit* edit, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The text the edit holds after an append.
QString AppendedEditText(const QString& current, const QString& added);
