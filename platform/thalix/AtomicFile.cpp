/*
 * Replaces files on disk through a temporary file in the same directory plus rename, so readers
 * see either the old content or the whole new content. WriteTemp does the shared work. It refuses
 * a path that exists but is no regular file, writes the bytes, sets the old file's mode or one
 * derived from the umask, then syncs and closes, removing the temporary file on any failure.
 * WriteFileAtomically renames one such file, and WriteFilesAtomically writes every temporary file
 * before the first rename.
 */
#include "platform/thalix/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// New files get the mode the user's umask gives; umask() itself would race.
mode_t NewFileMode() {
    // Used when /proc cannot be read or has no Umask line. For example, umask 027 gives 0666 &
    // ~027 = 0640.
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

} // namespace

namespace {

// Writes data to a new temporary file beside path; its name goes to temp.
bool WriteTemp(const std::string& path, const std::uint8_t* data, std::size_t size,
               std::string& temp, std::string& error) {
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode)) {
        error = "cannot write " + path + ": not a regular file";
        return false;
    }
    // mkstemp replaces the six X characters with a unique suffix and creates the file exclusively.
    // Staying in the same directory keeps the rename on one file system.
    temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        temp.clear();
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        // A write interrupted by a signal is retried. A return of 0 counts as a failure, so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<std::size_t>(n) : 0;
    }
    int savedErrno = ok ? 0 : errno;
    if (ok) {
        // fsync makes the content durable before rename makes it visible under path.
        ok = ::fchmod(fd, exists ? (target.st_mode & 07777) : NewFileMode()) == 0 &&
             ::fsync(fd) == 0;
        savedErrno = ok ? 0 : errno;
    }
    // A failing close can report a deferred write error, so it fails the write too, but it does
    // not replace an earlier errno.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        temp.clear();
        error = "cannot write " + path + ": " +
                (savedErrno != 0 ? std::strerror(savedErrno) : "write failed");
    }
    return ok;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error) {
    std::string temp;
    if (!WriteTemp(path, data, size, temp, error)) {
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int savedErrno = errno;
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + std::strerror(savedErrno);
        return false;
    }
    return true;
}

bool WriteFilesAtomically(std::span<const AtomicFilePart> files, std::string& error) {
    std::vector<std::string> temps;
    auto dropTemps = [&temps] {
        for (const std::string& t : temps) {
            ::unlink(t.c_str());
        }
    };
    for (const AtomicFilePart& f : files) {
        std::string temp;
        if (!WriteTemp(f.path, reinterpret_cast<const std::uint8_t*>(f.bytes.data()),
                       f.bytes.size(), temp, error)) {
            dropTemps();
            return false;
        }
        temps.push_back(temp);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temps[i].c_str(), files[i].path.c_str()) != 0) {
            // Files already renamed stay new; the rest keep their old content.
            error = "cannot write " + files[i].path + ": " + std::strerror(errno);
            // Temporary files already renamed no longer exist under their temporary names, so only
            // those from i on are removed.
            temps.erase(temps.begin(), temps.begin() + static_cast<std::ptrdiff_t>(i));
            dropTemps();
            return false;
        }
    }
    return true;
}
