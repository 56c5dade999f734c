#include "reports/OfficeServers.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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

bool ShowResult(const std::string& path, std::string& error) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        error = "no such file: " + path;
        return false;
    }
    // An absolute path never reads as an option of the opener.
    std::string target = std::filesystem::absolute(path, ec).string();
    if (ec)
        target = "./" + path;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        error = std::string("xdg-open not started: ") + std::strerror(rc);
        return false;
    }
    // xdg-open hands the file to the desktop and returns at once.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "xdg-open could not open " + target;
        return false;
    }
    return true;
}

} // namespace office
