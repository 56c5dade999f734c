#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Interface texts in the language chosen for the calling thread. Every thread
// starts in English; a thread that loads texts sets its language first.
void SetThreadUiLanguage(unsigned short languageId);
unsigned short GetThreadUiLanguage();

// The text of a string-table id in the calling thread's language; empty when
// that language has no such id.
std::string LoadUiString(unsigned id);

// Fills a string-table text's printf-style placeholders in order: each "%s",
// "%d" (with any flags or width between, which are ignored) takes the next
// argument as given, and "%%" is a percent sign. Unlike printf, a text whose
// placeholders do not match its arguments cannot read beyond them: missing
// arguments give empty text.
std::string FormatUiText(std::string_view format, std::initializer_list<std::string_view> args);

// A failed write as the layers below report it ("cannot write <path>: <reason>")
// in the interface's language: the program's own words from the string table,
// the system's reason as the system gives it. Other texts come back as they are.
std::string UiWriteError(std::string_view error);
// The reason alone of such a failed write, for a text that names the file
// itself; a failure without a reason, or another text, as UiWriteError says it.
std::string UiWriteReason(std::string_view error);
