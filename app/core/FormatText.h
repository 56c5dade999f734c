#pragma once

#include <string>
#include <type_traits>

// printf into a string with the C locale's decimal point, whatever the
// user's locale says.
std::string FormatPrintf(const char* format, ...);

// The printf conversions of a format, as 'i' (integer), 'f' (real) and 's'
// (text); '?' for any other.
std::string FormatConversions(const std::string& format);

namespace format_detail {
template <typename T> constexpr char Kind() {
    if constexpr (std::is_same_v<std::decay_t<T>, const char*> ||
                  std::is_same_v<std::decay_t<T>, char*>)
        return 's';
    else if constexpr (std::is_floating_point_v<T>)
        return 'f';
    else
        return 'i';
}
} // namespace format_detail

// A format that may come from a translated string table, filled like printf
// in the C locale. A text whose conversions do not fit the arguments is
// shown as it stands rather than read past them.
template <typename... Args> std::string FormatChecked(const std::string& format, Args... args) {
    if (FormatConversions(format) != std::string{format_detail::Kind<Args>()...})
        return format;
    return FormatPrintf(format.c_str(), args...);
}
