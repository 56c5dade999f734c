#pragma once

#include <string>
#include <vector>

// The recent-file list of the File menu: newest first, no duplicates, at most
// the size given; kept in the profile section "Recent File List" as File1..FileN.
class CRecentFileList {
public:
    explicit CRecentFileList(int size = 5) : m_nSize(size) {}

    void Add(const std::string& path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    const std::vector<std::string>& Entries() const { return m_entries; }

    void ReadList();
    void WriteList() const;

private:
    int m_nSize;
    std::vector<std::string> m_entries;
};
