#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Every file the programs write reaches the disk the same way: into a
// temporary file beside the target, which gets the old file's mode, group and
// (where the system allows) owner, or, for a new file, the mode the umask
// gives; it is flushed to the disk, renamed over the target, and the folder
// flushed too. At every moment, even after a power cut, the target holds the
// old file or the whole new one; a failure leaves the old file as it was and
// no temporary file behind. A target that is a symbolic link is resolved once:
// the file it names is replaced, in its own folder, and the link stays.

// A failed write says "cannot write <path>: <reason>", the reason being the
// system's or one of the texts below; the interface shows it in its language.
inline constexpr std::string_view kCannotWrite = "cannot write ";
inline constexpr std::string_view kNotARegularFile = "not a regular file";
inline constexpr std::string_view kNothingWritten = "nothing written";
inline constexpr std::string_view kWriteFailed = "write failed";

// One file of a set written together.
struct AtomicFilePart {
    std::string path;
    std::string_view bytes;
};

// A temporary file beside path, for a writer that writes by name (a library
// that takes a path, a file open over many calls). Commit puts it in place;
// without Commit it is removed.
class AtomicFileTemp {
public:
    explicit AtomicFileTemp(std::string path);
    // Takes a file already written beside path (by a library that names its
    // output itself) as the temporary file.
    AtomicFileTemp(std::string path, std::string written);
    ~AtomicFileTemp();
    AtomicFileTemp(const AtomicFileTemp&) = delete;
    AtomicFileTemp& operator=(const AtomicFileTemp&) = delete;
    AtomicFileTemp(AtomicFileTemp&& other) noexcept;
    AtomicFileTemp& operator=(AtomicFileTemp&&) = delete;

    // False when no temporary file could be made (Error says why).
    bool Ok() const { return !m_temp.empty(); }
    const std::string& TempPath() const { return m_temp; }
    const std::string& Path() const { return m_path; }
    // The file replaced: Path() with its symbolic links resolved.
    const std::string& Target() const { return m_target; }
    const std::string& Error() const { return m_error; }

    // Replaces path with what was written to TempPath(). On failure the old
    // file stays and the temporary file is gone.
    bool Commit(std::string& error);
    // Removes the temporary file now.
    void Discard();

private:
    friend bool WriteFilesAtomically(std::span<const AtomicFilePart> files, std::string& error);
    friend bool WriteScratchFileAtomically(const std::string& path, const std::uint8_t* data,
                                           std::size_t size, std::string& error);
    bool TakeTarget();
    bool Seal(std::string& error);
    bool Replace(std::string& error);
    bool KeepOld(std::string& kept, std::string& error) const;

    std::string m_path;
    std::string m_target;
    std::string m_temp;
    std::string m_error;
    unsigned m_mode = 0;
    // The old file's owner and group, kept when there was one.
    bool m_replaces = false;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
    // Flushed to the disk, with its folder, before it counts as written.
    bool m_durable = true;
};

// The bytes written to path atomically.
bool WriteFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                         std::string& error);

inline bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                                std::string* error = nullptr) {
    std::string why;
    const bool ok = WriteFileAtomically(path, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size(), why);
    if (!ok && error)
        *error = why;
    return ok;
}

// A scratch file (one the program makes again whenever it needs it): replaced
// whole like any other, so no reader sees half of it, but not flushed to the
// disk: after a power cut it may hold the old content or none.
bool WriteScratchFileAtomically(const std::string& path, const std::uint8_t* data, std::size_t size,
                                std::string& error);

// Path written atomically by a writer that takes a file name: write fills the
// temporary file it is given and says whether it succeeded (setting error when
// it knows why).
bool WriteFileAtomicallyVia(
    const std::string& path,
    const std::function<bool(const std::string& temp, std::string& error)>& write,
    std::string& error);

// Puts a file already written beside path in its place the same way: the
// old file's mode, flushed, renamed, folder flushed. On failure written is gone
// and path as it was.
bool MoveFileIntoPlace(const std::string& written, const std::string& path, std::string& error);

// Writes every file to a temporary name first and renames them only when all
// were written; when a rename fails, the files already replaced get their old
// content back (the same file, where the system has hard links) and new ones
// are removed: the set is replaced whole or not at all.
bool WriteFilesAtomically(std::span<const AtomicFilePart> files, std::string& error);

// While one lives on a thread, the files that thread replaces are flushed as
// always, but their folders only once, when it ends: a run that writes many
// files into a few folders waits for the disk once per folder, not per file.
// A rename not yet flushed when the power goes leaves the old file (or none),
// never a half one.
class FolderFlushAtEnd {
public:
    FolderFlushAtEnd();
    ~FolderFlushAtEnd();
    FolderFlushAtEnd(const FolderFlushAtEnd&) = delete;
    FolderFlushAtEnd& operator=(const FolderFlushAtEnd&) = delete;

    // Flushes the folders recorded so far.
    void Flush();
    // The folders recorded so far, left for the caller to flush (FlushFolders),
    // on this thread or another.
    std::vector<std::string> Take();
    // Records folder to be flushed; false when no scope lives on this thread.
    static bool Defer(const std::string& folder);

private:
    FolderFlushAtEnd* m_outer;
    std::vector<std::string> m_folders;
};

// Flushes each of the folders, as a scope does at its end.
void FlushFolders(const std::vector<std::string>& folders);

// The call that flushes a folder (fsync of its descriptor), ::fsync unless a
// test puts in one that counts (nullptr puts ::fsync back). Returns the call
// in place before.
using FolderFlushCall = int (*)(int fd);
FolderFlushCall SetFolderFlushCall(FolderFlushCall call);

// The call that renames a finished file over its target, ::rename unless a
// test puts in one that fails (nullptr puts ::rename back). Returns the call
// in place before.
using RenameCall = int (*)(const char* from, const char* to);
RenameCall SetRenameCall(RenameCall call);
