/*
 * Reads the update site's file list. ParseUpdateList walks it with NextLine and takes the first
 * two blank-separated fields as name and version. It reads the version with ReadVersion and keeps
 * newer entries whose name passes IsBareFileName.
 */
#include "app/core/UpdateList.h"

#include "app/core/TextLines.h"

#include <cctype>
#include <charconv>

namespace {
bool IsFieldBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

float ReadVersion(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // from_chars rejects a leading '+', so it is skipped here.
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                           std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        return 0; // as strtod would give HUGE_VAL; no release is that new
    return ec == std::errc() ? static_cast<float>(value) : 0.0f;
}

bool IsBareFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so names in UTF-8 are kept.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

UpdateList ParseUpdateList(std::string_view text, float running) {
    UpdateList list;
    // A list cut at the limit may end in the middle of a line; that partial last line is parsed
    // like the others.
    if (text.size() > kUpdateListMax)
        text = text.substr(0, kUpdateListMax);
    std::size_t at = 0;
    std::string_view line;
    while (NextLine(text, at, line)) {
        // A line that starts with a blank gives an empty name, which is refused if its version
        // counts.
        std::size_t i = 0;
        while (i < line.size() && !IsFieldBlank(line[i]))
            ++i;
        const std::string_view name = line.substr(0, i);
        while (i < line.size() && IsFieldBlank(line[i]))
            ++i;
        std::size_t j = i;
        while (j < line.size() && !IsFieldBlank(line[j]))
            ++j;
        const float version = ReadVersion(line.substr(i, j - i));
        // The negated compare also drops a NaN version. Example with running 2.0: "a.exe 2.05" is
        // kept, "../b 3" is refused and "c.dll 1.9" is skipped.
        if (!(version > running))
            continue;
        if (!IsBareFileName(name)) {
            // Only the first 200 bytes of a refused line are kept for the log.
            list.refused.emplace_back(line.substr(0, 200));
            continue;
        }
        list.names.emplace_back(name);
        list.newest = version;
    }
    return list;
}
