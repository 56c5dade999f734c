#pragma once

#include <string>

class Project;

// The project pane's current file: its index and the path it had when the
// user picked it. Before anything acts on the index it is checked against
// the project, so a file moved or removed elsewhere is followed by its path,
// or dropped, and never swapped for whatever file now sits at that index.
class PaneCurrentFile {
public:
    int Index() const { return m_index; }
    const std::string& Path() const { return m_path; }

    // Makes file index current (-1, or an index the project lacks, clears).
    void Pick(Project& project, int index);
    void Clear();
    // Brings the index in line with the project: unchanged while the path is
    // still at it, else the path's new index, else -1.
    void Follow(Project& project);

    // The menu's moves and removal; each gives true when the project changed
    // and is to be saved and shown again.
    bool MoveLower(Project& project);
    bool MoveUpper(Project& project);
    bool MoveOnTop(Project& project);
    bool MoveToBottom(Project& project);
    bool Remove(Project& project);

    // Open next / prec file: the index to open, -1 for none; it becomes current.
    int StepOpen(Project& project, int delta);
    // Go to prec / next image may step when the active view can be changed.
    bool CanGoTo(Project& project, int delta, bool viewOpen, bool documentBusy);

private:
    int m_index = -1;
    std::string m_path;
};
