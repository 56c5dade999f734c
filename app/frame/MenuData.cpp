/*
 * Parses the built-in menu and accelerator texts, line by line. A menu text is a list of popups at
 * one level only, each holding items and separators and closed by "end". An accelerator text gives
 * one command id and one key per line. LineReader trims each line, skips blank and comment lines,
 * and counts every physical line, so errors name the line as it stands in the file. On the first
 * fault a parser returns false through Fail, leaving its output partly filled. MenuCommandIds
 * flattens a parsed menu into its item ids.
 */
#include "app/frame/MenuData.h"

#include <charconv>

namespace {

// The line counter also counts blank and comment lines, so a reported number matches the line in
// the file. Trailing carriage returns are trimmed, so CRLF text parses the same way.
struct LineReader {
    std::string_view text;
    std::size_t pos = 0;
    int line = 0;

    bool Next(std::string_view& out) {
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view l = text.substr(pos, end - pos);
            // After a final line without a newline, pos becomes size plus one, which ends the
            // loop.
            pos = end + 1;
            ++line;
            while (!l.empty() && (l.front() == ' ' || l.front() == '\t'))
                l.remove_prefix(1);
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r'))
                l.remove_suffix(1);
            // A '#' starts a comment only as the first character after trimming.
            if (l.empty() || l.front() == '#')
                continue;
            out = l;
            return true;
        }
        return false;
    }
};

// Always gives false, so a parser can return Fail(...) directly. The error text is written only
// when the caller asked for it.
bool Fail(std::string* error, int line, const char* what) {
    if (error)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Reads "<text>" with escapes; the quotes must close the line.
bool ReadQuoted(std::string_view s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"')
        return false;
    s = s.substr(1, s.size() - 2);
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == s.size())
            return false;
        switch (s[i]) {
        case 't':
            out += '\t';
            break;
        case '"':
        case '\\':
            out += s[i];
            break;
        default:
            return false;
        }
    }
    return true;
}

// from_chars takes no sign or leading space, and an id outside 1 to 65535 fails. At least one
// space must follow the id, and all such spaces are consumed. For example, 57601 "&Open" sets id
// to 57601 and leaves s at the quoted text.
bool ReadId(std::string_view& s, int& id) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
    if (ec != std::errc() || id <= 0 || id > 65535)
        return false;
    s.remove_prefix(static_cast<std::size_t>(end - s.data()));
    if (s.empty() || s.front() != ' ')
        return false;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    return true;
}

bool StartsWithWord(std::string_view l, std::string_view word) {
    // A match needs the whole word: "popup" matches at the start of popup "File" but not of
    // popups.
    return l.substr(0, word.size()) == word && (l.size() == word.size() || l[word.size()] == ' ');
}

// Ids are appended depth first; separators add nothing.
void CollectIds(const std::vector<MenuEntry>& entries, std::vector<int>& ids) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Item)
            ids.push_back(e.id);
        else if (e.kind == MenuEntry::Kind::Popup)
            CollectIds(e.children, ids);
    }
}

} // namespace

// A new popup is pushed only while popup is null, so the pointer to menu.back() is never
// invalidated by a later push into menu.
bool ParseMenu(std::string_view text, std::vector<MenuEntry>& menu, std::string* error) {
    // The output is cleared first, and it stays partly filled when a later line fails.
    menu.clear();
    LineReader reader{text};
    std::string_view l;
    MenuEntry* popup = nullptr;
    while (reader.Next(l)) {
        if (StartsWithWord(l, "popup")) {
            if (popup)
                return Fail(error, reader.line, "popup inside a popup");
            MenuEntry p;
            p.kind = MenuEntry::Kind::Popup;
            std::string_view rest = l.substr(5);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            if (!ReadQuoted(rest, p.text) || p.text.empty())
                return Fail(error, reader.line, "popup needs a quoted text");
            menu.push_back(std::move(p));
            popup = &menu.back();
        } else if (l == "end") {
            if (!popup)
                return Fail(error, reader.line, "end without popup");
            // A popup holding only separators is accepted; only one with no children at all fails.
            if (popup->children.empty())
                return Fail(error, reader.line, "empty popup");
            popup = nullptr;
        } else if (l == "separator") {
            if (!popup)
                return Fail(error, reader.line, "separator outside a popup");
            MenuEntry s;
            s.kind = MenuEntry::Kind::Separator;
            popup->children.push_back(std::move(s));
        } else if (StartsWithWord(l, "item")) {
            if (!popup)
                return Fail(error, reader.line, "item outside a popup");
            std::string_view rest = l.substr(4);
            while (!rest.empty() && rest.front() == ' ')
                rest.remove_prefix(1);
            MenuEntry item;
            if (!ReadId(rest, item.id))
                return Fail(error, reader.line, "item needs a command id from 1 to 65535");
            if (!ReadQuoted(rest, item.text) || item.text.empty())
                return Fail(error, reader.line, "item needs a quoted text");
            popup->children.push_back(std::move(item));
        } else {
            return Fail(error, reader.line, "unknown line");
        }
    }
    // At the end, reader.line is the number of the last line read.
    if (popup)
        return Fail(error, reader.line, "popup not ended");
    // A text of only blank and comment lines fails here, with its line count as the line.
    if (menu.empty())
        return Fail(error, reader.line, "no popup");
    return true;
}

bool ParseAccelerators(std::string_view text, std::vector<AcceleratorEntry>& keys,
                       std::string* error) {
    keys.clear();
    LineReader reader{text};
    std::string_view l;
    while (reader.Next(l)) {
        AcceleratorEntry a;
        if (!ReadId(l, a.id))
            return Fail(error, reader.line, "accelerator needs a command id");
        // The key is everything after the id and may not contain a space. Duplicate ids or keys
        // are not checked, and an empty text gives an empty table and true.
        if (l.empty() || l.find(' ') != std::string_view::npos)
            return Fail(error, reader.line, "accelerator needs one key");
        a.key = std::string(l);
        keys.push_back(std::move(a));
    }
    return true;
}

std::vector<int> MenuCommandIds(const std::vector<MenuEntry>& menu) {
    std::vector<int> ids;
    CollectIds(menu, ids);
    return ids;
}
