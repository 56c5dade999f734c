#pragma once

#include <QString>

// Qt's own texts (file, print, colour and font dialogs, message-box buttons)
// in the interface language: its translation catalogue is installed on the
// application, and a later call replaces the one installed before. English
// needs none. The default locale becomes the language's too, so that the
// dates, sizes and numbers those dialogs show read as the texts around them.
// False when the catalogue is missing (the texts stay English).
bool InstallQtTranslations(unsigned short languageId);

// Where Qt's catalogues are looked for; tests may point it elsewhere.
QString QtTranslationsFolder();
