#pragma once

#include <memory>
#include <string>
#include <vector>

class CxImage;

// The window that shows a report's run and holds its options; a report
// without one writes to the log or a message box.
class ReportWindow {
public:
    virtual ~ReportWindow() = default;
    // folder, when given, is the part of text shortened first on a narrow line.
    virtual void ShowRunStatus(const std::string& text, const std::string& folder = {}) = 0;
    virtual void ShowRunProgress(int percent) = 0;
    // Brings the report's check flags up to date; gives the number checked.
    virtual int CountCheckedFiles() = 0;
    virtual double ChosenScale() const = 0;
    virtual bool ChosenDrawProfile() const { return false; }
};

// The files a report dialog offers: three parallel lists (full path, shown
// name, check flag "1" or "0") and their count; and what a report run tells
// its window, which a run without one writes to the log or a message box.
class ReportFiles {
public:
    ReportFiles();
    virtual ~ReportFiles();
    void ClearFiles();
    void AddFile(const std::string& path, const std::string& name, bool checked = false);
    // Project files that can go into a report: videos and sequences are left
    // out unless every kind of file is asked for.
    void ListProjectFiles(bool everyKind = false);
    int CheckedFiles() const;
    // Brings the check flags up to date from the window; gives the number checked.
    virtual int CountChecked();
    void SetWindow(ReportWindow* window) { m_window = window; }

    std::vector<std::string> m_aFilePath;
    std::vector<std::string> m_aFileName;
    std::vector<std::string> m_aFileSel;
    int m_nFiles = 0;

protected:
    virtual double ChosenScale() const;
    virtual bool ChosenDrawProfile() const;
    virtual void SetStatus(const std::string& text);
    // A status that names a folder: on a narrow line the folder is shortened,
    // never the names beside it.
    void SetStatusNamingFolder(const std::string& text, const std::string& folder);
    virtual void SetProgress(int percent);
    virtual void Message(const std::string& text);
    virtual std::string Text(unsigned id) const;
    virtual void WriteLog(const std::string& text);
    virtual bool OpenReportFile(const std::string& path) { return OpenRunFile(path); }
    // Whether the report takes a file as a thermal image: by its content.
    virtual bool TakesAsThermal(const std::string& path) const;
    // Opens a file of a run as a document of the program (or, without a
    // program window, reads it here); its image becomes the run's image.
    bool OpenRunFile(const std::string& path);
    // Opens a file of a run; one that cannot be opened is said to be left out
    // (log and status): a page or sheet is never filled from another image.
    bool OpenOrLeaveOut(const std::string& path);
    // Counts a file the run leaves out, for its closing status.
    void NoteLeftOut(const std::string& path);
    void EndRunFiles();

    std::string m_runFile; // the file the run has opened
    std::string m_runNote; // its text note
    CxImage* m_runImage = nullptr;
    std::unique_ptr<CxImage> m_ownImage;
    ReportWindow* m_window = nullptr;
    std::string m_statusFolder; // the folder of the status being set
    int m_leftOut = 0;          // files left out of the run so far
    std::string m_firstLeftOut; // the first of them
};

namespace report {

// A template mask such as "cope*.dot" (case ignored) matching ".dot" and ".dotx" names.
bool MatchesTemplateMask(const std::string& name, const std::string& mask);
// Names of the folder's files matching the mask, sorted; empty without a folder.
std::vector<std::string> ListTemplateNames(const std::string& folder, const std::string& mask);
// Index to select in a list of names: the remembered one when it stands above
// index 0, else 0; -1 for an empty list.
int RememberedIndex(const std::vector<std::string>& names, const std::string& remembered);
// The path of a template the user may open for editing: an existing file of the
// folder itself whose name matches the mask; empty for anything else.
std::string EditableTemplate(const std::string& folder, const std::string& name,
                             const std::string& mask);
// True for a binary Word 97-2003 file (OLE2 compound document signature).
bool IsBinaryWordFile(const std::string& path);
// Base name of a workbook: the file title without extension, blanks made "_".
std::string WorkbookBaseName(const std::string& pathOrTitle);
// Where a run's temporary picture and an audit report go: the data folder, or
// the export folder when the data folder is missing.
std::string DataFolder();
// folder + "/" + name (folder may end with a separator already).
std::string JoinPath(const std::string& folder, const std::string& name);
// A printf-style text with one %s or %d placeholder filled.
std::string FormatText(const std::string& format, const std::string& value);
std::string FormatText(const std::string& format, int value);

} // namespace report
