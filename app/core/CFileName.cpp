/*
 * Splits a stored path into drive, folder, title and extension on each call, and every getter
 * reruns Split and joins the pieces it needs. A path with any piece too long gives empty pieces,
 * so the getters return empty text, while GetPathName_WOExt returns the whole path. Only Exist
 * asks the file system.
 */
#include "app/core/CFileName.h"

#include <sys/stat.h>

namespace {
// Sizes of the pieces as the program has always held them, terminator included.
constexpr std::size_t kMaxDrive = 3;
constexpr std::size_t kMaxPiece = 256;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}
} // namespace

CFileName::CFileName(std::string path) : m_path(std::move(path)) {}

// For "C:\d\a.b.txt": drive "C:", folder "\d\" through the last separator of either kind,
// extension ".txt" from the last dot after it, title "a.b"; ".cfg" gives an empty title.
CFileName::Pieces CFileName::Split() const {
    Pieces p;
    std::string_view rest = m_path;
    // Any first character followed by ':' is taken as a drive.
    if (rest.size() >= 2 && rest[1] == ':') {
        p.drive = std::string(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    std::size_t lastSep = std::string_view::npos;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i]))
            lastSep = i;
    if (lastSep != std::string_view::npos) {
        p.directory = std::string(rest.substr(0, lastSep + 1));
        rest.remove_prefix(lastSep + 1);
    }
    const std::size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos) {
        p.extension = std::string(rest.substr(dot));
        rest = rest.substr(0, dot);
    }
    p.title = std::string(rest);
    // A piece that would not fit its buffer makes the whole split empty.
    if (p.drive.size() >= kMaxDrive || p.directory.size() >= kMaxPiece ||
        p.title.size() >= kMaxPiece || p.extension.size() >= kMaxPiece)
        return {};
    return p;
}

std::string CFileName::GetExtension() const {
    const std::string ext = Split().extension;
    return ext.empty() ? ext : ext.substr(1);
}

std::string CFileName::GetFileName() const {
    const Pieces p = Split();
    return p.title + p.extension;
}

std::string CFileName::GetFileTitle() const {
    return Split().title;
}

std::string CFileName::GetPathName_WOExt() const {
    const std::size_t cut = Split().extension.size();
    // Removes as many characters as the extension holds: "/x/a.txt" gives "/x/a".
    return m_path.substr(0, m_path.size() - std::min(cut, m_path.size()));
}

std::string CFileName::GetRoot() const {
    const Pieces p = Split();
    return p.drive + p.directory;
}

bool CFileName::Exist() const {
    std::string probe = m_path;
    for (char& c : probe)
        if (c == '\\')
            c = '/';
    // One trailing separator names the folder itself; a second one is not a name.
    if (probe.size() > 1 && probe.back() == '/')
        probe.pop_back();
    if (probe.empty() || (probe.size() > 1 && probe.back() == '/'))
        return false;
    struct stat st {};
    // Succeeds for a folder as well as a file.
    return ::stat(probe.c_str(), &st) == 0;
}
