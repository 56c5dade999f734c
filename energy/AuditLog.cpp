/*
 * Keeps the log as runs that merge while their format stays the same. Each change calls changed
 * once.
 */
#include "energy/AuditLog.h"

namespace {
// Start of the last UTF-8 character of a non-empty text.
std::size_t LastCharacter(const std::string& s) {
    std::size_t i = s.size() - 1;
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so a multibyte character is moved
    // whole.
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}
} // namespace

void AuditLog::Append(const std::string& text, bool bold, std::uint32_t color) {
    std::string carried;
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        const std::size_t at = LastCharacter(last.text);
        carried = last.text.substr(at);
        last.text.erase(at);
        // A run emptied by moving its last character is dropped, so no run is ever empty.
        if (last.text.empty())
            m_runs.pop_back();
    }
    std::string added = carried + text;
    if (!added.empty()) {
        // Text in the same format as the last run joins that run instead of starting a new one.
        if (!m_runs.empty() && m_runs.back().bold == bold && m_runs.back().color == color)
            m_runs.back().text += added;
        else
            m_runs.push_back({std::move(added), bold, color});
    }
    if (changed)
        changed();
}

void AuditLog::Clear() {
    m_runs.clear();
    if (changed)
        changed();
}

void AuditLog::Assign(std::vector<Run> runs) {
    m_runs = std::move(runs);
    // Empty runs read from a file are dropped, so Empty holds only when there is no text.
    std::erase_if(m_runs, [](const Run& r) { return r.text.empty(); });
    if (changed)
        changed();
}

std::string AuditLog::PlainText() const {
    std::string all;
    for (const Run& r : m_runs)
        all += r.text;
    return all;
}
