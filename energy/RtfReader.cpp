#include "energy/RtfReader.h"

#include "app/core/Cp1252.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

// Encodes one code point as UTF-8 in one to four bytes; surrogates and values past the Unicode
// range become U+FFFD. For example, U+00E9 is below 0x800, so it gives 0xC0|0x03 and 0x80|0x29,
// that is C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-8 of each byte of an eight-bit code page.
using ByteTable = std::array<std::string, 256>;

// Each entry is the conversion of that byte alone.
ByteTable Cp1252Table() {
    ByteTable t;
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        t[std::size_t(b)] = Cp1252ToUtf8(std::string_view(&c, 1));
    }
    return t;
}

// The table of code page cp through iconv; Windows-1252 when the system does
// not know it. A byte that is not a character alone (a lead byte of a
// double-byte page) reads as the replacement character.
ByteTable CodePageTable(int cp) {
    // Zero, negative and 1252 itself skip iconv.
    if (cp == 1252 || cp <= 0)
        return Cp1252Table();
    const std::string name = "CP" + std::to_string(cp);
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == iconv_t(-1))
        return Cp1252Table();
    ByteTable t;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char out[8] = {};
        char* inp = &in;
        char* outp = out;
        std::size_t inLeft = 1, outLeft = sizeof out;
        // Resets the conversion state before each byte, so a stateful or multi-byte page carries
        // nothing from the previous byte into this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == std::size_t(-1) || inLeft != 0)
            t[std::size_t(b)] = "\xEF\xBF\xBD";
        else
            t[std::size_t(b)] = std::string(out, std::size_t(outp - out));
    }
    iconv_close(cd);
    return t;
}

struct GroupState {
    bool bold = false;
    int colour = 0;
    int uc = 1;
    bool skip = false;    // a destination whose content is not text
    bool colours = false; // inside the colour table
};

class Reader {
public:
    Reader(std::string_view in, const RtfLimits& limits) : m_in(in), m_limits(limits) {}

    std::vector<AuditLog::Run> Read() {
        // Windows-1252 is used until an \ansicpg word switches the table.
        m_bytes = Cp1252Table();
        while (m_pos < m_in.size() && !m_stop)
            Step();
        return std::move(m_runs);
    }

private:
    void Step() {
        const char c = m_in[m_pos++];
        switch (c) {
        case '{':
            m_pendingSkip = 0;
            // A group deeper than maxDepth ends the read instead of growing the stack; with the
            // default 200, the 201st nested brace stops it.
            if (m_stack.size() >= m_limits.maxDepth) {
                m_stop = true;
                return;
            }
            m_stack.push_back(m_state);
            m_state.colours = false;
            return;
        case '}':
            m_pendingSkip = 0;
            if (m_state.colours)
                EndColourEntry(false);
            // A closing brace with no saved state also ends the read.
            if (m_stack.empty()) {
                m_stop = true; // the document's group is closed
                return;
            }
            m_state = m_stack.back();
            m_stack.pop_back();
            if (m_stack.empty())
                m_stop = true;
            return;
        case '\\':
            Control();
            return;
        // Line breaks in the RTF source are not text.
        case '\r':
        case '\n':
            return;
        default:
            // Inside the colour table, plain characters are not text; only a semicolon closes an
            // entry.
            if (m_state.colours) {
                if (c == ';')
                    EndColourEntry(true);
                return;
            }
            Byte(std::uint8_t(c));
            return;
        }
    }

    void Control() {
        // A backslash at the very end ends the read.
        if (m_pos >= m_in.size()) {
            m_stop = true;
            return;
        }
        const char c = m_in[m_pos];
        if (!IsLetter(c)) {
            ++m_pos;
            Symbol(c);
            return;
        }
        std::string word;
        while (m_pos < m_in.size() && IsLetter(m_in[m_pos]) && word.size() < 32)
            word += m_in[m_pos++];
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            if (digits < 10)
                param = param * 10 + (m_in[m_pos] - '0');
            ++digits;
            ++m_pos;
            hasParam = true;
        }
        if (negative)
            param = -param;
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        Word(word, hasParam, param);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    // Escaped backslash and braces are literal characters. \'hh gives one byte through the
    // code-page table, and a truncated or non-hex escape stops the read. \* marks the group as an
    // ignorable destination.
    void Symbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Byte(std::uint8_t(c));
            return;
        case '\'': {
            if (m_pos + 2 > m_in.size()) {
                m_stop = true;
                return;
            }
            const int hi = Hex(m_in[m_pos]), lo = Hex(m_in[m_pos + 1]);
            if (hi < 0 || lo < 0) {
                m_stop = true;
                return;
            }
            m_pos += 2;
            Byte(std::uint8_t(hi * 16 + lo));
            return;
        }
        case '*':
            m_state.skip = true;
            return;
        case '~':
            Code(0xA0);
            return;
        case '_':
            Code(0x2011);
            return;
        case '\r':
        case '\n':
            Text("\n");
            return;
        default:
            // Optional hyphens and the rest carry no text of the log's.
            if (m_pendingSkip > 0)
                --m_pendingSkip;
            return;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void Word(const std::string& w, bool hasParam, long long param) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        // \bin N jumps over N raw bytes, clamped to the end of input; comparing n with size - pos
        // keeps pos + n from overflowing.
        if (w == "bin") {
            // Raw data follows; never text.
            const std::size_t n = param > 0 ? std::size_t(param) : 0;
            m_pos = n >= m_in.size() - m_pos ? m_in.size() : m_pos + n;
            return;
        }
        if (m_state.colours) {
            // Inside the colour table, \red, \green and \blue fill the low, middle and high byte
            // of the pending entry, clamped to 0..255; \red255\green128 gives 0x0080FF.
            const int v = int(param < 0 ? 0 : param > 255 ? 255 : param);
            if (w == "red")
                m_entry = (m_entry & ~0xFFu) | unsigned(v);
            else if (w == "green")
                m_entry = (m_entry & ~0xFF00u) | unsigned(v) << 8;
            else if (w == "blue")
                m_entry = (m_entry & ~0xFF0000u) | unsigned(v) << 16;
            return;
        }
        // Only a code page from 1 to 99999 rebuilds the byte table; any other value keeps the
        // current one.
        if (w == "ansicpg") {
            if (hasParam && param > 0 && param < 100000)
                m_bytes = CodePageTable(int(param));
            return;
        }
        // The fallback count is kept per group and limited to 0..15.
        if (w == "uc") {
            if (hasParam && param >= 0 && param < 16)
                m_state.uc = int(param);
            return;
        }
        // The colour table starts over at each \colortbl, and its group is skipped as text, so its
        // numbers and semicolons never reach the output.
        if (w == "colortbl") {
            m_state.colours = true;
            m_state.skip = true;
            m_entry = 0;
            m_colourTable.clear();
            return;
        }
        // Setting skip on the current state hides the rest of this group, and the saved state
        // restores it at the group's closing brace.
        if (w == "fonttbl" || w == "stylesheet" || w == "info" || w == "pict" || w == "object" ||
            w == "listtable" || w == "listoverridetable" || w == "rsidtbl" || w == "generator" ||
            w == "themedata" || w == "colorschememapping" || w == "datastore" ||
            w == "latentstyles" || w == "xmlnstbl" || w == "filetbl" || w == "revtbl" ||
            w == "header" || w == "footer" || w == "fldinst") {
            m_state.skip = true;
            return;
        }
        // Formatting words inside a skipped group are ignored.
        if (m_state.skip)
            return;
        if (w == "b") {
            // \b and \b1 switch bold on; \b0 switches it off.
            m_state.bold = !hasParam || param != 0;
        } else if (w == "plain") {
            m_state.bold = false;
            m_state.colour = 0;
        } else if (w == "cf") {
            // \cf selects a colour-table index; negative or very large values fall back to 0, the
            // automatic colour.
            m_state.colour = int(param < 0 || param > 1 << 20 ? 0 : param);
        } else if (w == "par" || w == "line") {
            Text("\n");
        } else if (w == "tab") {
            Text("\t");
        } else if (w == "u" && hasParam) {
            long long v = param;
            if (v < 0)
                v += 65536;
            Code(char32_t(v < 0 ? 0xFFFD : v));
            m_pendingSkip = m_state.uc;
        }
    }

    // Only entries closed by a semicolon are kept, at most 4096; a closing brace inside the table
    // drops the half-built entry. The first semicolon makes entry 0.
    void EndColourEntry(bool complete) {
        if (complete && m_colourTable.size() < 4096)
            m_colourTable.push_back(m_entry);
        m_entry = 0;
    }

    void Byte(std::uint8_t b) {
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (m_state.skip)
            return;
        Text(m_bytes[b]);
    }

    void Code(char32_t c) {
        if (m_state.skip)
            return;
        std::string s;
        AppendUtf8(s, c);
        Text(s);
    }

    // Looks up the current \cf index; index 0 and any index past the table give black.
    std::uint32_t Colour() const {
        // Entry 0 is the automatic colour.
        const int i = m_state.colour;
        if (i <= 0 || std::size_t(i) >= m_colourTable.size())
            return AuditLog::kBlack;
        return m_colourTable[std::size_t(i)];
    }

    // Text that would pass maxOutput stops the read without being added, so the output never
    // exceeds the limit. Consecutive text with the same bold and colour is merged, so "ab" then
    // "c" in black becomes one run "abc".
    void Text(const std::string& s) {
        if (m_state.skip || s.empty())
            return;
        if (m_size + s.size() > m_limits.maxOutput) {
            m_stop = true;
            return;
        }
        m_size += s.size();
        const std::uint32_t colour = Colour();
        if (!m_runs.empty() && m_runs.back().bold == m_state.bold && m_runs.back().color == colour)
            m_runs.back().text += s;
        else
            m_runs.push_back({s, m_state.bold, colour});
    }

    std::string_view m_in;
    RtfLimits m_limits;
    std::size_t m_pos = 0;
    bool m_stop = false;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    ByteTable m_bytes;
    std::vector<std::uint32_t> m_colourTable;
    std::uint32_t m_entry = 0;
    int m_pendingSkip = 0;
    std::size_t m_size = 0;
    std::vector<AuditLog::Run> m_runs;
};

} // namespace

std::vector<AuditLog::Run> ReadRtfRuns(std::string_view rtf, const RtfLimits& limits) {
    // Only a rich-text file is read as one.
    if (rtf.substr(0, 5) != "{\\rtf")
        return {};
    return Reader(rtf, limits).Read();
}
