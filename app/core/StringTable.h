#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// A table of interface texts by id, read from the text form kept in
// resources/strings: one entry per line, <id> "<text>", with the escapes \n, \t,
// \" and \\; blank lines and lines starting with # are skipped.
class StringTable {
public:
    // Reads a whole table; on a fault returns false and says where in error.
    bool Parse(std::string_view text, std::string* error = nullptr);

    // The text of an id; empty when the table has none.
    std::string Get(unsigned id) const;
    bool Has(unsigned id) const { return m_texts.count(id) != 0; }
    std::size_t Size() const { return m_texts.size(); }

    static constexpr unsigned kMaxId = 65535;

private:
    std::unordered_map<unsigned, std::string> m_texts;
};
