/*
 * Keeps the pane's current file as an index plus the path it had when picked. Every action calls
 * Follow first, which finds the path again in the project, so a move or removal made elsewhere
 * never sends an action to another file. Moves then re-pick the slot the file went to, or clear it
 * at the bottom or after removal.
 */
#include "browser/PaneCurrentFile.h"

#include "document/Project.h"

#include <algorithm>

void PaneCurrentFile::Pick(Project& project, int index) {
    std::string path, name;
    // A negative index, or one GetFileAt rejects, clears rather than keeping a stale index.
    if (index < 0 || !project.GetFileAt(index, path, name)) {
        Clear();
        return;
    }
    m_index = index;
    m_path = path;
}

void PaneCurrentFile::Clear() {
    m_index = -1;
    m_path.clear();
}

void PaneCurrentFile::Follow(Project& project) {
    if (m_index < 0)
        return;
    std::string path, name;
    // The quick case: the file is still at its index, so no scan is needed.
    if (project.GetFileAt(m_index, path, name) && path == m_path)
        return;
    // Otherwise a linear scan finds the path's new index, e.g. a file at 3 moved to 0 elsewhere
    // becomes 0; the first match wins.
    for (int i = 0; i < project.GetFileCount(); ++i)
        if (project.GetFileAt(i, path, name) && path == m_path) {
            m_index = i;
            return;
        }
    Clear();
}

bool PaneCurrentFile::MoveLower(Project& project) {
    Follow(project);
    if (m_index < 0)
        return false;
    project.MoveFileDown(m_index);
    // The min keeps the last slot: index 4 of 5 gives min(5, 4) = 4.
    Pick(project, std::min(m_index + 1, project.GetFileCount() - 1));
    return true;
}

bool PaneCurrentFile::MoveUpper(Project& project) {
    Follow(project);
    // The first file cannot go higher, so index 0 gives false, as no current file does.
    if (m_index < 1)
        return false;
    project.MoveFileUp(m_index);
    Pick(project, std::max(m_index - 1, 0));
    return true;
}

bool PaneCurrentFile::MoveOnTop(Project& project) {
    Follow(project);
    if (m_index < 1)
        return false;
    project.MoveFileToTop(m_index);
    Pick(project, 0);
    return true;
}

bool PaneCurrentFile::MoveToBottom(Project& project) {
    Follow(project);
    if (m_index < 0)
        return false;
    project.MoveFileToBottom(m_index);
    Clear();
    return true;
}

bool PaneCurrentFile::Remove(Project& project) {
    Follow(project);
    if (m_index < 0)
        return false;
    project.RemoveFileAt(m_index);
    Clear();
    return true;
}

int PaneCurrentFile::StepOpen(Project& project, int delta) {
    Follow(project);
    const int n = m_index + delta;
    // With nothing current, "next" starts at the first file and "prec" stays put.
    if (m_index < 0 && delta < 0)
        return -1;
    // With no current file, n = -1 + delta, so +1 opens index 0; index 4 of 5 with +1 gives 5,
    // which is out of range, so -1 comes back and the current file stays.
    if (n < 0 || n >= project.GetFileCount())
        return -1;
    Pick(project, n);
    return n;
}

bool PaneCurrentFile::CanGoTo(Project& project, int delta, bool viewOpen, bool documentBusy) {
    Follow(project);
    if (!viewOpen || documentBusy)
        return false;
    const int count = project.GetFileCount();
    // Previous needs a current file below the top; next needs one above the last, e.g. index 0 of
    // 3 allows only next.
    return delta < 0 ? m_index > 0 && m_index < count : m_index >= 0 && m_index < count - 1;
}
