#pragma once

#include <string>

// Interface texts in the language chosen for the calling thread. Every thread
// starts in English; a thread that loads texts sets its language first.
void SetThreadUiLanguage(unsigned short languageId);
unsigned short GetThreadUiLanguage();

// The text of a string-table id in the calling thread's language; empty when
// that language has no such id.
std::string LoadUiString(unsigned id);
