/*
 * Serves interface texts per thread. Each thread keeps its own language id, and LoadUiString looks
 * the id up in one of two string tables parsed from embedded text. FormatUiText fills the texts'
 * placeholders. UiWriteError and UiWriteReason recognise the lower layers' failed-write messages,
 * split them into path and reason, and rebuild them from table texts.
 */
#include "app/core/UiText.h"

#include "app/core/StringTable.h"
#include "app/imaging/AtomicFile.h"
#include "resources/EmbeddedStrings.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Because this is thread_local, SetThreadUiLanguage on one thread leaves every other thread in its
// own language.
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
    // Both tables are parsed on the first call, whatever language it asks for. As function-local
    // statics, each is initialised once even when several threads call at the same time.
    static const StringTable english = load(kLangEnglish);
    static const StringTable italian = load(kLangItalian);
    // Any language id other than Italian, unknown ones included, falls back to English.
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

std::string FormatUiText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A lone % at the very end of the format is copied as it is.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags, width, precision and the l/h length letters are skipped and do not reach the
        // output.
        std::size_t j = i + 1;
        while (j < format.size() &&
               std::string_view("-+ #0123456789.lh").find(format[j]) != std::string_view::npos)
            ++j;
        // Only s, d and u take an argument. Any other conversion, such as %5.1f, is copied
        // literally from its % on. Example: "%-8s|%3d%%" with {"ab","7"} gives "ab|7%".
        if (j < format.size() && (format[j] == 's' || format[j] == 'd' || format[j] == 'u')) {
            if (next != args.end())
                out += *next++;
            i = j;
            continue;
        }
        out += format[i];
    }
    return out;
}

namespace {
// A failed write's path and its reason in the interface's language; false
// for another text.
bool SplitWriteError(std::string_view error, std::string_view& path, std::string& reason) {
    static constexpr struct {
        std::string_view reason;
        unsigned id;
    } kOwnReasons[] = {{kNotARegularFile, 63433}, {kNothingWritten, 63434}, {kWriteFailed, 63435}};
    if (!error.starts_with(kCannotWrite))
        return false;
    path = error.substr(kCannotWrite.size());
    reason.clear();
    // System reasons hold no ": ", paths may.
    if (const std::size_t colon = path.rfind(": "); colon != std::string_view::npos) {
        reason = path.substr(colon + 2);
        path = path.substr(0, colon);
        // Only the program's own reasons are replaced by their string-table texts; any other
        // reason is kept word for word.
        for (const auto& own : kOwnReasons)
            if (reason == own.reason)
                reason = LoadUiString(own.id);
    }
    return true;
}
} // namespace

std::string UiWriteError(std::string_view error) {
    constexpr unsigned kCannotWriteText = 63432;
    std::string_view path;
    std::string reason;
    if (!SplitWriteError(error, path, reason))
        return std::string(error);
    // The table text takes the path through its first placeholder. A reason, when there is one,
    // follows after ": ".
    std::string text = FormatUiText(LoadUiString(kCannotWriteText), {path});
    return reason.empty() ? text : text + ": " + reason;
}

std::string UiWriteReason(std::string_view error) {
    std::string_view path;
    std::string reason;
    // Without a reason to show on its own, the whole message is returned instead.
    if (SplitWriteError(error, path, reason) && !reason.empty())
        return reason;
    return UiWriteError(error);
}
