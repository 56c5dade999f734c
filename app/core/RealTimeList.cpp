/*
 * Turns the list text into records. NextLine hands out each line; the parser strips its trailing
 * blanks and CR, then reads an action letter, a project letter and the rest of the line as the
 * name. ReadRealTimeList reads no more than kRealTimeListMax bytes of the file before parsing.
 */
#include "app/core/RealTimeList.h"

#include "app/core/TextLines.h"

#include "app/imaging/RegularFile.h"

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
        // A line with only its action letter ends the whole parse, not just this line; records
        // already read are kept.
        if (i == line.size())
            break;
        record.project = line[i++];
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break; // no name: the record is incomplete
        const std::string_view name = line.substr(i);
        // An over-long name goes to skipped and parsing continues with the next line.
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
    std::string text;
    if (!regular_file::ReadHead(path, kRealTimeListMax, text))
        return {};
    return ParseRealTimeList(text);
}
