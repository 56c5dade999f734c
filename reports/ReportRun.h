#pragma once

#include "reports/ReportFiles.h"

#include <functional>
#include <string>
#include <vector>

class Project;

// What every report run does around its own pages or sheets: the checked
// files opened in turn (or left out), the progress bar's steps, the status
// line's file prefix and closing count, the failure that stops a run, and the
// saved report shown in its viewer.
class ReportRun : public ReportFiles {
public:
    int m_nSteps = 0;
    double m_dProgress = 0;

    const std::string& LogName() const { return m_logName; }

protected:
    // The bar at 0 for stepsPerFile steps of every checked file, no file left
    // out yet; gives the number of checked files, at least 1.
    int StartProgress(int stepsPerFile);
    void ProgressStep();
    // "File n/total - name - ", the start of a status line.
    static std::string FilePrefix(int number, int total, const std::string& name);

    // One pass over the checked files in list order. take(index) numbers a
    // file and may pass it over; a taken file is opened, or left out (see
    // OpenOrLeaveOut); visit(index) fills the report from each opened one.
    // opened, when given, records which files opened. Gives how many were left out.
    int EachCheckedFile(const std::function<bool(std::size_t)>& take,
                        const std::function<void(std::size_t)>& visit,
                        std::vector<bool>* opened = nullptr);

    // "Export complete done/total", how many files were left out and the
    // first of them when any, and what follows (which may name a folder).
    void SayComplete(int done, int total, const std::string& more = {},
                     const std::string& folder = {});
    // A run that stops: the bar full, the status, the reason told and
    // logged; gives false.
    bool Fail(const std::string& status, const std::string& message, const std::string& why);
    // Shows a saved report; when nothing can, the user learns where it is.
    void ShowSaved(const std::string& path);
    virtual bool ShowReport(const std::string& path, std::string& error);
    // The image of the file being exported (the active one outside a run) and the open project.
    virtual CxImage* ActiveImage() const;
    virtual const Project* ActiveProject() const;

    // The report's name in the log lines of the shared routines.
    std::string m_logName = "DlgWord";
};
