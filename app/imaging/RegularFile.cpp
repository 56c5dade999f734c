/*
 * Opens paths only when they name regular files, and reads an open descriptor into a buffer the
 * caller supplies. Open is the gate: it opens without blocking, refuses anything fstat does not
 * report as a regular file, then clears O_NONBLOCK so later reads block. OpenStream and IsReadable
 * build on Open. ReadDescriptor sizes the buffer once from fstat, reads in 8 MiB steps, checks
 * stopped between them and closes the descriptor on every path.
 */
#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {

std::string Result::Reason() const {
    switch (status) {
    case Status::Ok:
        return {};
    case Status::NotAFile:
        // Open sets EISDIR only for a folder, so a folder gets the system's text and other kinds
        // get the fixed one.
        return error == EISDIR ? std::strerror(EISDIR) : "not a regular file";
    case Status::TooLarge:
        return "file too large";
    case Status::Stopped:
        return "operation cancelled";
    case Status::CannotOpen:
    case Status::CannotRead:
        break;
    }
    // A zero errno falls back to EIO, so the reason is never the text for success.
    return std::strerror(error != 0 ? error : EIO);
}

int Open(const std::string& path, Result& result) {
    result = Result{};
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result = {Status::CannotOpen, errno};
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat fails, st stays zeroed, so S_ISDIR is false and error is 0.
        result = {Status::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : 0};
        ::close(fd);
        return -1;
    }
    // If F_GETFL fails, the descriptor is returned still non-blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::FILE* OpenStream(const std::string& path, Result& result) {
    const int fd = Open(path, result);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        result = {Status::CannotOpen, errno};
        ::close(fd);
    }
    return f;
}

bool IsReadable(const std::string& path) {
    Result r;
    const int fd = Open(path, r);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

Result ReadDescriptor(int fd, std::uint64_t limit, bool whole, void* context,
                      unsigned char* (*grow)(void*, std::size_t),
                      const std::function<bool()>& stopped) {
    // Small enough that a stop is seen at once, large enough to cost nothing.
    constexpr std::size_t kStep = std::size_t{8} << 20;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const Result r{Status::CannotRead, errno};
        ::close(fd);
        return r;
    }
    // A size of 0 allocates nothing and skips the loop.
    std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (size > limit) {
        if (whole) {
            ::close(fd);
            return {Status::TooLarge, EFBIG};
        }
        // Example: a limit of 1000 with a 5000-byte file and whole unset gives size 1000, so only
        // the head is read.
        size = limit;
    }
    unsigned char* data = grow(context, static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < size) {
        if (stopped && stopped()) {
            ::close(fd);
            return {Status::Stopped, 0};
        }
        const std::size_t want = std::min(static_cast<std::size_t>(size) - got, kStep);
        const ssize_t n = ::read(fd, data + got, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const Result r{Status::CannotRead, errno};
            ::close(fd);
            return r;
        }
        // A zero read means the file ended before the size fstat gave.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file cut while it was read keeps what was there.
    if (got < size)
        grow(context, got);
    return {};
}

} // namespace regular_file
