/*
 * Formats printf-style text that ignores the user's locale, and lists a format's conversions so
 * FormatChecked can compare them with its argument kinds. FormatPrintf measures the text, then
 * fills a buffer of exactly that size.
 */
#include "app/core/FormatText.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <string_view>
#include <vector>

std::string FormatPrintf(const char* format, ...) {
    // Created once and switched in with uselocale, which affects only the calling thread, so other
    // threads keep their locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call consumes args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, again);
        out.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
    uselocale(previous);
    return out;
}

std::string FormatConversions(const std::string& format) {
    std::string kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        // Flags, width, precision and the l and h lengths are skipped, so "%-5.2lf of %d%%" gives
        // "fi". A format that ends inside a conversion adds '?'.
        while (i < format.size() &&
               std::string_view("-+ #0123456789.lh").find(format[i]) != std::string_view::npos)
            ++i;
        if (i >= format.size())
            return kinds + '?';
        const char c = format[i];
        if (c == '%')
            continue;
        kinds += c == 'd' || c == 'i' || c == 'c'   ? 'i'
                 : c == 'f' || c == 'g' || c == 'e' ? 'f'
                 : c == 's'                         ? 's'
                                                    : '?';
    }
    return kinds;
}
