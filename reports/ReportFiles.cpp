/*
 * Holds the file lists a report offers and the state of the file a run is exporting. It passes a
 * run's status, progress and options to its ReportWindow when one is set, and falls back to the
 * log, a message box or defaults when none is. A run opens each file through OpenRunFile, which
 * borrows a program document's image or, with no document template, loads and owns one itself;
 * EndRunFiles drops that image. The report namespace adds template-mask matching and listing, path
 * joining and single-placeholder text filling for the dialogs.
 */
#include "reports/ReportFiles.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/RegularFile.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

ReportFiles::ReportFiles() = default;
ReportFiles::~ReportFiles() = default;

// A window counts from its grid and updates the flags; without one the flags are counted as they
// stand.
int ReportFiles::CountChecked() {
    return m_window ? m_window->CountCheckedFiles() : CheckedFiles();
}

double ReportFiles::ChosenScale() const {
    // No window means scale 1 and, below, no profile drawing.
    return m_window ? m_window->ChosenScale() : 1.0;
}

bool ReportFiles::ChosenDrawProfile() const {
    return m_window && m_window->ChosenDrawProfile();
}

void ReportFiles::SetStatus(const std::string& text) {
    if (m_window)
        m_window->ShowRunStatus(text, m_statusFolder);
}

void ReportFiles::SetStatusNamingFolder(const std::string& text, const std::string& folder) {
    // The folder is set for this one SetStatus call and cleared after, so later statuses are not
    // shortened by it.
    m_statusFolder = folder;
    SetStatus(text);
    m_statusFolder.clear();
}

void ReportFiles::SetProgress(int percent) {
    if (m_window)
        m_window->ShowRunProgress(percent);
}

void ReportFiles::Message(const std::string& text) {
    ShowMessageBox(text);
}

std::string ReportFiles::Text(unsigned id) const {
    return theApp.LoadResString(id);
}

void ReportFiles::WriteLog(const std::string& text) {
    theApp.WriteLog(text);
}

bool ReportFiles::TakesAsThermal(const std::string& path) const {
    return CxFileName(path).IsThermalFile();
}

bool ReportFiles::OpenRunFile(const std::string& path) {
    // The previous file's image and note are dropped first, so a failure never leaves them
    // standing for this file.
    m_runImage = nullptr;
    m_ownImage.reset();
    m_runFile = path;
    m_runNote.clear();
    // An already open document is reused; otherwise the program's template opens one.
    CQuvaDoc* doc = theApp.FindOpenDocument(path);
    if (!doc && theApp.m_pDocTemplate)
        doc = theApp.m_pDocTemplate->OpenDocumentFile(path);
    if (doc && doc->GetImage() && doc->GetImage()->IsValid()) {
        m_runImage = doc->GetImage();
        m_runNote = doc->GetTextNoteFile();
        return true;
    }
    // When a document or the template exists but gives no valid image, the file fails; only a run
    // without a template loads the file here.
    if (doc || theApp.m_pDocTemplate)
        return false;
    auto image = std::make_unique<CxImage>();
    if (!image->Load(path) || !image->IsValid())
        return false;
    const std::string base = CxFileName(path).GetPathName_WOExt();
    // A file taken as thermal also goes through LoadZYK.
    if (TakesAsThermal(path))
        image->LoadZYK(path, true);
    m_ownImage = std::move(image);
    m_runImage = m_ownImage.get();
    // The note is the path from GetPathName_WOExt with ".txt" added.
    m_runNote = base + ".txt";
    return true;
}

bool ReportFiles::OpenOrLeaveOut(const std::string& path) {
    if (OpenReportFile(path))
        return true;
    // The same text goes to the log and the status line, with the path in its %s.
    const std::string text = report::FormatText(Text(63371), path);
    WriteLog(text);
    SetStatus(text);
    NoteLeftOut(path);
    return false;
}

void ReportFiles::NoteLeftOut(const std::string& path) {
    // Post-increment: only the call made while the count is 0 records the path.
    if (m_leftOut++ == 0)
        m_firstLeftOut = path;
}

void ReportFiles::EndRunFiles() {
    m_runImage = nullptr;
    m_ownImage.reset();
}

void ReportFiles::ClearFiles() {
    m_aFilePath.clear();
    m_aFileName.clear();
    m_aFileSel.clear();
    m_nFiles = 0;
}

void ReportFiles::AddFile(const std::string& path, const std::string& name, bool checked) {
    m_aFilePath.push_back(path);
    m_aFileName.push_back(name);
    m_aFileSel.push_back(checked ? "1" : "0");
    ++m_nFiles;
}

void ReportFiles::ListProjectFiles(bool everyKind) {
    // Cleared first, so listing again never duplicates files; with no project the list stays
    // empty.
    ClearFiles();
    Project* project = theApp.m_project.get();
    if (!project)
        return;
    std::string path, name;
    for (int i = 0; i < project->GetFileCount(); ++i) {
        // Entries the project cannot give are skipped without notice.
        if (!project->GetFileAt(i, path, name))
            continue;
        const CxFileName file(path);
        if (!everyKind && (file.IsVideoExt() || file.IsThermalSeqExt()))
            continue;
        AddFile(path, name);
    }
}

int ReportFiles::CheckedFiles() const {
    // Counts flags equal to "1"; any other value counts as unchecked.
    return static_cast<int>(std::count(m_aFileSel.begin(), m_aFileSel.end(), "1"));
}

namespace report {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Recursive wildcard match: '*' tries every split of the rest of s, '?' takes any one character.
// E.g. "cope*.dot" matches "cope_a.dot" by letting '*' take "_a".
bool Glob(const char* p, const char* s) {
    if (*p == '\0')
        return *s == '\0';
    if (*p == '*') {
        for (const char* t = s;; ++t) {
            if (Glob(p + 1, t))
                return true;
            if (*t == '\0')
                return false;
        }
    }
    return *s != '\0' && (*p == '?' || *p == *s) && Glob(p + 1, s + 1);
}

} // namespace

bool MatchesTemplateMask(const std::string& name, const std::string& mask) {
    // Both are lowered first, so "Cope*.DOT" also matches "cope_a.dotx" through the second try
    // with "x" added to the mask.
    const std::string n = Lower(name), m = Lower(mask);
    if (Glob(m.c_str(), n.c_str()))
        return true;
    // The newer template format carries one more letter.
    return m.size() > 4 && m.compare(m.size() - 4, 4, ".dot") == 0 &&
           Glob((m + "x").c_str(), n.c_str());
}

std::vector<std::string> ListTemplateNames(const std::string& folder, const std::string& mask) {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder gives an empty list; errors go to ec rather than throwing.
    if (folder.empty() || !fs::is_directory(folder, ec))
        return names;
    // Listing stops at the first iteration error, keeping the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        if (MatchesTemplateMask(name, mask))
            names.push_back(name);
    }
    // Sorted ignoring case, so "B.dot" comes after "a.dot".
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

int RememberedIndex(const std::vector<std::string>& names, const std::string& remembered) {
    if (names.empty())
        return -1;
    // The search starts at 1 since 0 is the default anyway: {"a","b","c"} with "c" gives 2, with
    // "x" or "" gives 0.
    if (!remembered.empty())
        for (std::size_t i = 1; i < names.size(); ++i)
            if (names[i] == remembered)
                return static_cast<int>(i);
    return 0;
}

std::string EditableTemplate(const std::string& folder, const std::string& name,
                             const std::string& mask) {
    std::error_code ec;
    // Names with a separator, "." and ".." are refused, so the joined path stays inside the
    // folder.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos || !MatchesTemplateMask(name, mask))
        return {};
    const std::string path = JoinPath(folder, name);
    return fs::is_regular_file(path, ec) ? path : std::string();
}

bool IsBinaryWordFile(const std::string& path) {
    static const unsigned char kOle2[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::string head;
    // A file that cannot be read or is shorter than the signature is not taken as one.
    if (!regular_file::ReadHead(path, sizeof kOle2, head) || head.size() < sizeof kOle2)
        return false;
    return std::equal(kOle2, kOle2 + 8, reinterpret_cast<const unsigned char*>(head.data()));
}

std::string WorkbookBaseName(const std::string& pathOrTitle) {
    std::string base = CxFileName(pathOrTitle).GetFileTitle();
    // E.g. a title "My report" becomes "My_report".
    std::replace(base.begin(), base.end(), ' ', '_');
    return base;
}

std::string DataFolder() {
    std::error_code ec;
    // The export folder is used when the data path is not an existing directory.
    return fs::is_directory(theApp.AppDataPath, ec) ? theApp.AppDataPath : theApp.m_expFolder;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // E.g. ("", "a") gives "a"; ("d/", "a") and ("d", "a") both give "d/a".
    if (folder.empty())
        return name;
    if (folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

std::string FormatText(const std::string& format, const std::string& value) {
    // Only the first "%s" is filled, e.g. "Left out %s" with "a.jpg" gives "Left out a.jpg"; a
    // format without one comes back unchanged.
    const std::size_t at = format.find("%s");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + value + format.substr(at + 2);
}

std::string FormatText(const std::string& format, int value) {
    // Same for "%d": "%d files" with 3 gives "3 files"; a "%s" here is left as it is.
    const std::size_t at = format.find("%d");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + std::to_string(value) + format.substr(at + 2);
}

} // namespace report
