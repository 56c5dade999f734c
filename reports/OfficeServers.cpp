#include "reports/OfficeServers.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <vector>

namespace office {

int MajorVersion(const std::string& version) {
    int major = 0;
    std::size_t i = 0;
    while (i < version.size() && (version[i] == ' ' || version[i] == '\t'))
        ++i;
    for (; i < version.size() && version[i] >= '0' && version[i] <= '9' && major < 100000; ++i)
        major = major * 10 + (version[i] - '0');
    return major;
}

bool VersionSupported(const std::string& version) {
    return MajorVersion(version) >= 10;
}

bool IsExcel12(const std::string& version) {
    return MajorVersion(version) > 11;
}

namespace {

// Started on its own: openers may run the program in the foreground until
// the user closes it, and the report dialog must not wait for that.
bool StartDetached(const std::string& program, const std::vector<std::string>& args,
                   std::string& error) {
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    if (!QProcess::startDetached(QString::fromStdString(program), list)) {
        error = program + " could not be started";
        return false;
    }
    return true;
}

std::string AbsoluteExisting(const std::string& path, std::string& error) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        error = "no such file: " + path;
        return {};
    }
    // An absolute path never reads as an option of the opener.
    std::string target = std::filesystem::absolute(path, ec).string();
    return ec ? "./" + path : target;
}

// False only when the desktop's database answers and names no program for the
// file's type; an answer that cannot be had leaves the decision to xdg-open.
bool HasDesktopProgram(const std::string& path) {
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    const QString type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return true;
    return !p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool ShowResult(const std::string& path, std::string& error) {
    const std::string target = AbsoluteExisting(path, error);
    if (target.empty())
        return false;
    if (!HasDesktopProgram(target)) {
        error = "no program is registered for " + target;
        return false;
    }
    return StartDetached("xdg-open", {target}, error);
}

bool EditTemplate(const std::string& path, std::string& error) {
    const std::string target = AbsoluteExisting(path, error);
    if (target.empty())
        return false;
    // A template handed to the desktop opens as a new untitled document; the
    // office suite's "-o" opens the template itself for editing.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!office.isEmpty())
        return StartDetached(office.toStdString(), {"-o", target}, error);
    return StartDetached("xdg-open", {target}, error);
}

} // namespace office
