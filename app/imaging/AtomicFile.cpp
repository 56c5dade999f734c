#include "app/imaging/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

// New files get the mode the user's umask gives; umask() itself would race.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(f);
    }
    return 0666 & ~mask;
}

std::string Failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + (error != 0 ? std::strerror(error) : "write failed");
}

bool WriteBytes(const AtomicFileTemp& file, const std::uint8_t* data, std::size_t size,
                std::string& error) {
    const int fd = ::open(file.TempPath().c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = Failure(file.Path(), errno);
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    int savedErrno = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok)
        error = Failure(file.Path(), savedErrno);
    return ok;
}

// The rename itself is on the disk only once its folder is.
void SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The new file is in place whatever this says; a file system that
        // cannot flush a folder has nothing more to do.
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The mode the new file gets; false when path is there but no file.
bool AtomicFileTemp::TakeMode() {
    if (m_path.empty()) {
        m_error = "no file name";
        return false;
    }
    struct stat target {};
    const bool exists = ::stat(m_path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        m_error = "cannot write " + m_path + ": not a regular file";
        return false;
    }
    m_mode = exists ? (target.st_mode & 07777) : NewFileMode();
    return true;
}

AtomicFileTemp::AtomicFileTemp(std::string path, std::string written)
    : m_path(std::move(path)), m_temp(std::move(written)) {
    if (m_temp.empty())
        m_error = "cannot write " + m_path + ": nothing written";
    else if (!TakeMode())
        Discard();
}

AtomicFileTemp::AtomicFileTemp(std::string path) : m_path(std::move(path)) {
    if (!TakeMode())
        return;
    std::string temp = m_path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = Failure(m_path, errno);
        return;
    }
    ::close(fd);
    m_temp = std::move(temp);
}

AtomicFileTemp::AtomicFileTemp(AtomicFileTemp&& other) noexcept
    : m_path(std::move(other.m_path)), m_temp(std::exchange(other.m_temp, {})),
      m_error(std::move(other.m_error)), m_mode(other.m_mode) {}

AtomicFileTemp::~AtomicFileTemp() {
    Discard();
}

void AtomicFileTemp::Discard() {
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool AtomicFileTemp::Seal(std::string& error) {
    if (!Ok()) {
        error = m_error;
        return false;
    }
    // Opened again by name: a writer may have made the file anew.
    const int fd = ::open(m_temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    int savedErrno = 0;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        savedErrno = errno;
    else if (!S_ISREG(st.st_mode))
        savedErrno = EINVAL;
    bool ok = savedErrno == 0;
    if (ok) {
        ok = ::fchmod(fd, static_cast<mode_t>(m_mode)) == 0 && ::fsync(fd) == 0;
        savedErrno = ok ? 0 : errno;
    }
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        error = Failure(m_path, savedErrno);
        Discard();
    }
    return ok;
}

bool AtomicFileTemp::Replace(std::string& error) {
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        error = Failure(m_path, errno);
        Discard();
        return false;
    }
    m_temp.clear();
    SyncFolderOf(m_path);
    return true;
}

bool AtomicFileTemp::Commit(std::string& error) {
    return Seal(error) && Replace(error);
}

bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error) {
    AtomicFileTemp file(path);
    if (!file.Ok()) {
        error = file.Error();
        return false;
    }
    return WriteBytes(file, data, size, error) && file.Commit(error);
}

bool WriteFileAtomicallyVia(
    const std::string& path,
    const std::function<bool(const std::string& temp, std::string& error)>& write,
    std::string& error) {
    AtomicFileTemp file(path);
    if (!file.Ok()) {
        error = file.Error();
        return false;
    }
    std::string why;
    if (!write(file.TempPath(), why)) {
        error = why.empty() ? "cannot write " + path : why;
        return false;
    }
    return file.Commit(error);
}

bool MoveFileIntoPlace(const std::string& written, const std::string& path, std::string& error) {
    AtomicFileTemp file(path, written);
    if (!file.Ok()) {
        error = file.Error();
        return false;
    }
    return file.Commit(error);
}

bool WriteFilesAtomically(std::span<const AtomicFilePart> files, std::string& error) {
    std::vector<AtomicFileTemp> temps;
    temps.reserve(files.size());
    for (const AtomicFilePart& f : files) {
        AtomicFileTemp& file = temps.emplace_back(f.path);
        if (!file.Ok()) {
            error = file.Error();
            return false;
        }
        if (!WriteBytes(file, reinterpret_cast<const std::uint8_t*>(f.bytes.data()), f.bytes.size(),
                        error) ||
            !file.Seal(error))
            return false;
    }
    // Files already renamed stay new; the rest keep their old content.
    for (AtomicFileTemp& file : temps)
        if (!file.Replace(error))
            return false;
    return true;
}
