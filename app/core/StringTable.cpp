/*
 * Parses the text form of a string table into a map from id to text. Parse splits the input into
 * lines, skips empty lines and lines starting with #, and passes each remaining line to ParseLine,
 * which reads the id, the quoted text and its escapes. Entries go into a local map, which is moved
 * into m_texts only after every line has parsed. A failed Parse therefore leaves the previous
 * table as it was. Get and the header's Has and Size read that map.
 */
#include "app/core/StringTable.h"

#include <charconv>

namespace {
// Reads one line of the form <id> "<text>". On failure it sets why and returns false, and id and
// text may already be partly written. Example: 12 "a\tb" gives id 12 and the text a, tab, b.
bool ParseLine(std::string_view line, unsigned& id, std::string& text, std::string& why) {
    const char* end = line.data() + line.size();
    // For an unsigned value, from_chars accepts neither a sign nor a leading blank, so "-1" and "
    // 1" fail here. An id too large for unsigned also fails here rather than at the range check.
    auto [p, ec] = std::from_chars(line.data(), end, id);
    if (ec != std::errc() || p == line.data()) {
        why = "expected an id";
        return false;
    }
    if (id > StringTable::kMaxId) {
        why = "id out of range";
        return false;
    }
    if (p == end || (*p != ' ' && *p != '\t')) {
        why = "expected a blank after the id";
        return false;
    }
    // Any run of spaces and tabs may separate the id from the quoted text.
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p == end || *p != '"') {
        why = "expected a quoted text";
        return false;
    }
    ++p;
    text.clear();
    for (;;) {
        if (p == end) {
            why = "unterminated text";
            return false;
        }
        const char c = *p++;
        if (c == '"')
            break;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (p == end) {
            why = "unterminated escape";
            return false;
        }
        switch (const char e = *p++) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case '"':
            text += '"';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            why = std::string("unknown escape \\") + e;
            return false;
        }
    }
    // Blanks and a CR may follow the closing quote; anything else makes the line fail.
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\r'))
        ++p;
    if (p != end) {
        why = "text after the closing quote";
        return false;
    }
    return true;
}
} // namespace

bool StringTable::Parse(std::string_view text, std::string* error) {
    std::unordered_map<unsigned, std::string> texts;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // This consumes the line and its LF together; the last line may have no LF.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        unsigned id = 0;
        std::string value, why;
        if (!ParseLine(line, id, value, why)) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        // A repeated id fails the whole parse instead of overwriting. Because m_texts is
        // untouched, the earlier table stays in force.
        if (!texts.emplace(id, std::move(value)).second) {
            if (error)
                *error = "line " + std::to_string(lineNo) + ": id " + std::to_string(id) +
                         " appears twice";
            return false;
        }
    }
    m_texts = std::move(texts);
    return true;
}

std::string StringTable::Get(unsigned id) const {
    const auto it = m_texts.find(id);
    // Returns a copy. An unknown id gives an empty string, which looks the same as an id whose
    // text is empty, so only Has tells the two apart.
    return it == m_texts.end() ? std::string() : it->second;
}
