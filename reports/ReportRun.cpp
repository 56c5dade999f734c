/*
 * Adds the steps shared by every report run on top of ReportFiles. StartProgress comes first: it
 * sizes the bar's steps from the checked count and clears the left-out tally that OpenOrLeaveOut
 * raises during EachCheckedFile and SayComplete reports at the end. Fail ends a run on error and
 * ShowSaved after saving; the report's log name starts their log lines.
 */
#include "reports/ReportRun.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatText.h"
#include "reports/OfficeServers.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

int ReportRun::StartProgress(int stepsPerFile) {
    // At least 1, so no checked file never gives a zero step count: 4 steps per file and 3 checked
    // files give 12 steps.
    const int total = std::max(1, CountChecked());
    m_nSteps = stepsPerFile * total;
    m_dProgress = 0;
    m_leftOut = 0;
    m_firstLeftOut.clear();
    SetProgress(0);
    return total;
}

void ReportRun::ProgressStep() {
    // Sections or sheets that take no steps leave the bar where it is.
    if (m_nSteps <= 0)
        return;
    // Each step adds 100/m_nSteps, about 8.33 for 12 steps; the bar shows the whole part and never
    // passes 100.
    m_dProgress = std::min(100.0, m_dProgress + 100.0 / m_nSteps);
    SetProgress(static_cast<int>(m_dProgress));
}

std::string ReportRun::FilePrefix(int number, int total, const std::string& name) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "File %d/%d - ", number, total);
    // E.g. 2, 5 and "a.jpg" give "File 2/5 - a.jpg - ".
    return buf + name + " - ";
}

int ReportRun::EachCheckedFile(const std::function<bool(std::size_t)>& take,
                               const std::function<void(std::size_t)>& visit,
                               std::vector<bool>* opened) {
    int leftOut = 0;
    for (std::size_t at = 0; at < static_cast<std::size_t>(m_nFiles); ++at) {
        // take is called only for checked files, so it can number them; opened needs an entry per
        // listed file, and entries of files not taken are left alone.
        if (m_aFileSel[at] != "1" || !take(at))
            continue;
        const bool open = OpenOrLeaveOut(m_aFilePath[at]);
        if (opened)
            (*opened)[at] = open;
        if (!open) {
            ++leftOut;
            continue;
        }
        visit(at);
    }
    return leftOut;
}

void ReportRun::SayComplete(int done, int total, const std::string& more,
                            const std::string& folder) {
    char counts[48];
    std::snprintf(counts, sizeof counts, " %d/%d", done, total);
    // The last status names what was left out: the file statuses that told it are gone.
    std::string leftOut;
    // Only the file name of the first file left out is shown.
    const std::string first = std::filesystem::path(m_firstLeftOut).filename().string();
    if (m_leftOut == 1)
        leftOut = " - " + report::FormatText(Text(63398), first);
    else if (m_leftOut > 1)
        leftOut = " - " + FormatChecked(Text(63399), m_leftOut, first.c_str());
    SetStatusNamingFolder(Text(212) + counts + leftOut + more, folder);
}

bool ReportRun::Fail(const std::string& status, const std::string& message,
                     const std::string& why) {
    SetProgress(100);
    SetStatus(status);
    Message(message);
    WriteLog(m_logName + "::Export() " + why);
    // The run's image is dropped so nothing points at it after the run stops.
    EndRunFiles();
    return false;
}

bool ReportRun::ShowReport(const std::string& path, std::string& error) {
    return office::ShowResult(path, error);
}

void ReportRun::ShowSaved(const std::string& path) {
    std::string error;
    if (ShowReport(path, error))
        return;
    WriteLog(m_logName + "::ShowReport() " + error);
    std::error_code ec;
    // Without the file, the message names the path as given; with it, an absolute normalized path,
    // or the given one if that fails.
    if (!std::filesystem::exists(path, ec)) {
        Message(report::FormatText(Text(298), path));
        return;
    }
    // The report is there but nothing shows it: the user must learn where it is.
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    Message(report::FormatText(Text(63120), ec ? path : full.lexically_normal().string()));
}

CxImage* ReportRun::ActiveImage() const {
    // During a run the opened file's image comes before the application's active one.
    if (m_runImage)
        return m_runImage;
    return theApp.GetActiveImage();
}

const Project* ReportRun::ActiveProject() const {
    return theApp.m_project.get();
}
