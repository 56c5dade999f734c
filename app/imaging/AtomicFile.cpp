#include "app/imaging/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>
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

std::string Failure(const std::string& path, std::string_view reason) {
    return std::string(kCannotWrite) + path + ": " + std::string(reason);
}

std::string Failure(const std::string& path, int error) {
    return Failure(path, error != 0 ? std::string_view(std::strerror(error)) : kWriteFailed);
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

bool WriteWhole(AtomicFileTemp& file, const std::uint8_t* data, std::size_t size,
                std::string& error) {
    if (!file.Ok()) {
        error = file.Error();
        return false;
    }
    return WriteBytes(file, data, size, error) && file.Commit(error);
}

// The folder that holds path ("." for a bare name, "/" for the root's files).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::atomic<FolderFlushCall> g_folderFlush{&::fsync};
thread_local FolderFlushAtEnd* t_folderFlush = nullptr;

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // The new file is in place whatever this says; a file system that
        // cannot flush a folder has nothing more to do.
        (void)g_folderFlush.load()(fd);
        ::close(fd);
    }
}

// The rename itself is on the disk only once its folder is.
void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (!FolderFlushAtEnd::Defer(folder))
        SyncFolder(folder);
}

// What a link names, as the system reads it: a relative target is taken from
// the link's own folder. 0 or the reason it cannot be read.
int ReadLink(const std::string& link, std::string& target) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            break;
        }
        text.resize(text.size() * 2);
    }
    if (text.empty())
        return ENOENT;
    const std::size_t slash = link.rfind('/');
    target = text[0] == '/' || slash == std::string::npos ? text : link.substr(0, slash + 1) + text;
    return 0;
}

// The temporary file's name pattern beside path. Its own name is cut short
// enough (never inside a character) that the name with its suffix fits in a
// folder of any file system, whatever the length of the target's name.
std::string TempPatternFor(const std::string& path) {
    constexpr std::size_t kKept = 128;
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::size_t end = path.size();
    if (end - start > kKept) {
        end = start + kKept;
        while (end > start && (static_cast<unsigned char>(path[end]) & 0xC0) == 0x80)
            --end;
    }
    return path.substr(0, end) + ".XXXXXX";
}

std::atomic<RenameCall> g_rename{&::rename};

// Fills the pattern's trailing XXXXXX with letters and digits drawn anew.
void DrawName(std::string& pattern) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 draw{std::random_device{}()};
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i)
        pattern[i] = kLetters[draw() % (sizeof kLetters - 1)];
}

// An empty file, named by pattern (its trailing XXXXXX made unique), private
// to the user; 0 or the reason it cannot be made. The file is made unnamed
// first and then given its name: making a file is slow where the file system
// looks long for a free inode, and an unnamed one is made without locking
// the folder, so writers beside each other do not wait for one another.
int MakeTempFile(std::string& pattern) {
    const std::string folder = FolderOf(pattern);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        std::string name = pattern;
        for (int tries = 0; tries < 100; ++tries) {
            DrawName(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                ::close(fd);
                pattern = std::move(name);
                return 0;
            }
            if (errno != EEXIST)
                break;
        }
        ::close(fd);
    }
    // File systems without unnamed files, or no /proc.
    const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made < 0)
        return errno;
    ::close(made);
    return 0;
}

} // namespace

// A second name for the file Target() holds now: a hard link, or where the
// file system has none, a copy with its mode and owner.
bool AtomicFileTemp::KeepOld(std::string& kept, std::string& error) const {
    AtomicFileTemp copy(m_path);
    if (!copy.Ok()) {
        error = copy.Error();
        return false;
    }
    ::unlink(copy.m_temp.c_str());
    if (::link(m_target.c_str(), copy.m_temp.c_str()) == 0) {
        kept = std::exchange(copy.m_temp, {});
        return true;
    }
    std::vector<std::uint8_t> bytes;
    int savedErrno = 0;
    if (const int fd = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC); fd < 0) {
        savedErrno = errno;
    } else {
        std::uint8_t block[65536];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                savedErrno = n < 0 ? errno : 0;
                break;
            }
            bytes.insert(bytes.end(), block, block + n);
        }
        ::close(fd);
    }
    if (savedErrno == 0) {
        const int made = ::open(copy.m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        savedErrno = made < 0 ? errno : 0;
        if (made >= 0)
            ::close(made);
    }
    if (savedErrno != 0) {
        error = Failure(m_path, savedErrno);
        return false;
    }
    if (!WriteBytes(copy, bytes.data(), bytes.size(), error) || !copy.Seal(error))
        return false;
    kept = std::exchange(copy.m_temp, {});
    return true;
}

// The file to replace, with the mode, owner and group the new one gets;
// false when path names something there that is no file.
bool AtomicFileTemp::TakeTarget() {
    if (m_path.empty()) {
        m_error = "no file name";
        return false;
    }
    // A link is followed to the file it names, once: the rename replaces that
    // file and leaves the link as it is.
    m_target = m_path;
    constexpr int kMostLinks = 40;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(m_target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        std::string next;
        const int error = links < kMostLinks ? ReadLink(m_target, next) : ELOOP;
        if (error != 0) {
            m_error = Failure(m_path, error);
            return false;
        }
        m_target = std::move(next);
    }
    struct stat target {};
    m_replaces = ::stat(m_target.c_str(), &target) == 0;
    if (m_replaces && !S_ISREG(target.st_mode)) {
        m_error = Failure(m_path, kNotARegularFile);
        return false;
    }
    m_mode = m_replaces ? (target.st_mode & 07777) : NewFileMode();
    m_uid = m_replaces ? target.st_uid : 0;
    m_gid = m_replaces ? target.st_gid : 0;
    return true;
}

AtomicFileTemp::AtomicFileTemp(std::string path, std::string written)
    : m_path(std::move(path)), m_temp(std::move(written)) {
    if (m_temp.empty())
        m_error = Failure(m_path, kNothingWritten);
    else if (!TakeTarget())
        Discard();
}

AtomicFileTemp::AtomicFileTemp(std::string path) : m_path(std::move(path)) {
    if (!TakeTarget())
        return;
    // Beside the file replaced, so that the rename stays in its file system.
    std::string temp = TempPatternFor(m_target);
    const int made = MakeTempFile(temp);
    if (made != 0) {
        m_error = Failure(m_path, made);
        return;
    }
    m_temp = std::move(temp);
}

AtomicFileTemp::AtomicFileTemp(AtomicFileTemp&& other) noexcept
    : m_path(std::move(other.m_path)), m_target(std::move(other.m_target)),
      m_temp(std::exchange(other.m_temp, {})), m_error(std::move(other.m_error)),
      m_mode(other.m_mode), m_replaces(other.m_replaces), m_uid(other.m_uid), m_gid(other.m_gid),
      m_durable(other.m_durable) {}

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
    if (ok && m_replaces) {
        // The old file's owner and group, so that those who shared it still
        // can write it. Only root can give a file away; the group alone is
        // kept when the user belongs to it. Before the mode: a change of
        // owner clears the set-id bits.
        if (::fchown(fd, static_cast<uid_t>(m_uid), static_cast<gid_t>(m_gid)) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(m_gid));
    }
    if (ok) {
        ok = ::fchmod(fd, static_cast<mode_t>(m_mode)) == 0 && (!m_durable || ::fsync(fd) == 0);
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
    // The rename drops the old file while its folder is locked, and freeing
    // its blocks may wait on the disk (a discard), holding up every other
    // file made or replaced in that folder meanwhile. Held open here, the old
    // file is freed at the close below, after the folder is unlocked.
    const int old = m_replaces ? ::open(m_target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    const bool renamed = g_rename.load()(m_temp.c_str(), m_target.c_str()) == 0;
    const int savedErrno = errno;
    if (old >= 0)
        ::close(old);
    if (!renamed) {
        error = Failure(m_path, savedErrno);
        Discard();
        return false;
    }
    m_temp.clear();
    if (m_durable)
        SyncFolderOf(m_target);
    return true;
}

bool AtomicFileTemp::Commit(std::string& error) {
    return Seal(error) && Replace(error);
}

bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error) {
    AtomicFileTemp file(path);
    return WriteWhole(file, data, size, error);
}

bool WriteScratchFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                                std::string& error) {
    AtomicFileTemp file(path);
    file.m_durable = false;
    return WriteWhole(file, data, size, error);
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
        error = why.empty() ? Failure(path, kWriteFailed) : why;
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

FolderFlushAtEnd::FolderFlushAtEnd() : m_outer(t_folderFlush) {
    t_folderFlush = this;
}

FolderFlushAtEnd::~FolderFlushAtEnd() {
    Flush();
    t_folderFlush = m_outer;
}

void FolderFlushAtEnd::Flush() {
    FlushFolders(Take());
}

std::vector<std::string> FolderFlushAtEnd::Take() {
    return std::exchange(m_folders, {});
}

void FlushFolders(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders)
        SyncFolder(folder);
}

bool FolderFlushAtEnd::Defer(const std::string& folder) {
    FolderFlushAtEnd* scope = t_folderFlush;
    if (scope == nullptr)
        return false;
    if (std::find(scope->m_folders.begin(), scope->m_folders.end(), folder) ==
        scope->m_folders.end())
        scope->m_folders.push_back(folder);
    return true;
}

FolderFlushCall SetFolderFlushCall(FolderFlushCall call) {
    return g_folderFlush.exchange(call != nullptr ? call : &::fsync);
}

RenameCall SetRenameCall(RenameCall call) {
    return g_rename.exchange(call != nullptr ? call : &::rename);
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
    // Each old file stays reachable under a second name until every new one
    // is in place, so a failed rename can put back those already replaced.
    std::vector<std::string> kept(temps.size());
    for (std::size_t i = 0; i < temps.size(); ++i)
        if (temps[i].m_replaces && !temps[i].KeepOld(kept[i], error)) {
            for (std::size_t j = 0; j < i; ++j)
                if (!kept[j].empty())
                    ::unlink(kept[j].c_str());
            return false;
        }
    std::size_t done = 0;
    while (done < temps.size() && temps[done].Replace(error))
        ++done;
    for (std::size_t i = 0; i < temps.size(); ++i) {
        if (kept[i].empty())
            continue;
        // The old file goes back whole, under its own inode, or the copy
        // kept goes.
        if (done < temps.size() && i < done)
            (void)::rename(kept[i].c_str(), temps[i].Target().c_str());
        else
            ::unlink(kept[i].c_str());
    }
    if (done == temps.size())
        return true;
    // A file that was not there before is not there after.
    for (std::size_t i = 0; i < done; ++i) {
        if (kept[i].empty())
            ::unlink(temps[i].Target().c_str());
        SyncFolderOf(temps[i].Target());
    }
    return false;
}
