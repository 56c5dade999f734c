/*
 * Keeps the recent-file entries in memory and copies them to and from the profile. Add moves a
 * path to the front and trims the list to m_nSize. ReadList rebuilds the list from the keys,
 * skipping blank and repeated names. WriteList writes every key slot.
 */
#include "document/CRecentFileList.h"

#include "app/core/BaseApp.h"

#include <algorithm>

namespace {
const std::string kSection = "Recent File List";
// Keys count from one: index 0 is "File1".
std::string Key(int i) {
    return "File" + std::to_string(i + 1);
}
} // namespace

// With a size of 3 and the list [a,b,c], Add(b) gives [b,a,c], and then Add(d) gives [d,b,a].
void CRecentFileList::Add(const std::string& path) {
    if (path.empty())
        return;
    // Names are compared exactly: this system's file names are case-sensitive.
    std::erase(m_entries, path);
    m_entries.insert(m_entries.begin(), path);
    if (static_cast<int>(m_entries.size()) > m_nSize)
        m_entries.resize(static_cast<std::size_t>(m_nSize));
}

void CRecentFileList::Remove(int index) {
    // An index out of range is ignored.
    if (index >= 0 && index < static_cast<int>(m_entries.size()))
        m_entries.erase(m_entries.begin() + index);
}

void CRecentFileList::ReadList() {
    m_entries.clear();
    for (int i = 0; i < m_nSize; ++i) {
        std::string path = theApp.GetProfileString(kSection, Key(i), {});
        if (!path.empty() && std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end())
            m_entries.push_back(std::move(path));
    }
}

// Slots past the end of the list are written as empty strings, so stale names from a longer list
// are overwritten.
void CRecentFileList::WriteList() const {
    for (int i = 0; i < m_nSize; ++i)
        theApp.WriteProfileString(kSection, Key(i),
                                  i < static_cast<int>(m_entries.size())
                                      ? m_entries[static_cast<std::size_t>(i)]
                                      : std::string());
}
