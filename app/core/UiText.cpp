#include "app/core/UiText.h"

#include "app/core/StringTable.h"
#include "resources/EmbeddedStrings.h"

#include <cstdio>
#include <cstdlib>

namespace {
thread_local unsigned short t_language = kLangEnglish;

const StringTable& TableFor(unsigned short language) {
    // Built into the program: a table that does not parse is a build fault.
    static const auto load = [](unsigned short lang) {
        StringTable table;
        std::string error;
        if (!table.Parse(EmbeddedStringTable(lang), &error)) {
            std::fprintf(stderr, "string table %u: %s\n", lang, error.c_str());
            std::abort();
        }
        return table;
    };
    static const StringTable english = load(kLangEnglish);
    static const StringTable italian = load(kLangItalian);
    return language == kLangItalian ? italian : english;
}
} // namespace

void SetThreadUiLanguage(unsigned short languageId) {
    t_language = languageId;
}

unsigned short GetThreadUiLanguage() {
    return t_language;
}

std::string LoadUiString(unsigned id) {
    return TableFor(t_language).Get(id);
}
