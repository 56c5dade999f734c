#include "app/core/RealTimeList.h"

#include "app/core/TextLines.h"

#include <fstream>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

RealTimeList ParseRealTimeList(std::string_view text) {
    RealTimeList list;
    std::size_t at = 0;
    std::string_view line;
    while (NextLine(text, at, line)) {
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r'))
            line.remove_suffix(1);
        std::size_t i = 0;
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            continue; // a blank line
        RealTimeRecord record;
        record.action = line[i++];
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        record.project = line[i++];
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break; // no name: the record is incomplete
        const std::string_view name = line.substr(i);
        if (name.size() > kRealTimeNameMax) {
            list.skipped.emplace_back(name);
            continue;
        }
        record.name = std::string(name);
        list.records.push_back(std::move(record));
    }
    return list;
}

RealTimeList ReadRealTimeList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text(kRealTimeListMax, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return ParseRealTimeList(text);
}
