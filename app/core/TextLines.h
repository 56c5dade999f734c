#pragma once

#include <cstddef>
#include <string_view>

// The next line of text from at (LF or CR LF ends it, the end of the text
// too), without its line end; at moves past it. False once at is past the end.
inline bool NextLine(std::string_view text, std::size_t& at, std::string_view& line) {
    if (at >= text.size())
        return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
        end = text.size();
    line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}
