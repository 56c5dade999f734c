/*
 * Opens a regular file with a size limit and serves byte ranges from it through a reusable buffer,
 * read with pread. The window set after each fetch lets At answer nearby requests without reading
 * the file again.
 */
#include "platform/thalix/codecs/ByteSource.h"

#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace codecs {

std::unique_ptr<FileSource> FileSource::Open(const std::string& path, std::uint64_t maxBytes,
                                             std::size_t windowBytes) {
    // Only the descriptor from regular_file::Open is used. The result r is not read.
    regular_file::Result r;
    const int fd = regular_file::Open(path, r);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // A file whose size cannot be read, or that exceeds maxBytes, is closed and refused.
    if (::fstat(fd, &st) != 0 || st.st_size < 0 ||
        static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<std::size_t>(st.st_size),
                                                      std::max<std::size_t>(windowBytes, 1)));
}

FileSource::FileSource(int fd, std::size_t size, std::size_t windowBytes)
    : ByteSource(size), m_fd(fd), m_windowBytes(windowBytes) {}

FileSource::~FileSource() {
    ::close(m_fd);
}

const std::uint8_t* FileSource::Fetch(std::size_t pos, std::size_t n) {
    // The read is at least n bytes and at least a window, but not past the size. For example, with
    // a 1 MiB window in a 1.5 MiB file, a fetch at 1 MiB reads 0.5 MiB.
    const std::size_t want = std::min(std::max(n, m_windowBytes), Size() - pos);
    // Grown only: a buffer given back and taken anew for every row would
    // cost more than the rows.
    if (m_buffer.size() < want) {
        // The window is cleared before the resize, which may move the buffer and leave the old
        // pointer dangling.
        SetWindow(nullptr, 0, 0);
        m_buffer.resize(want);
    }
    std::size_t got = 0;
    // pread may return fewer bytes than asked, so it is called again until want bytes arrive.
    // EINTR is retried.
    while (got < want) {
        const ssize_t r =
            ::pread(m_fd, m_buffer.data() + got, want - got, static_cast<off_t>(pos + got));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            m_failed = true;
            break;
        }
        if (r == 0) {
            break; // cut while it was read
        }
        got += static_cast<std::size_t>(r);
    }
    // Fewer than n bytes means failure. Between n and want bytes still makes a window of the bytes
    // read.
    if (got < n) {
        SetWindow(nullptr, 0, 0);
        return nullptr;
    }
    SetWindow(m_buffer.data(), pos, got);
    return m_buffer.data();
}

} // namespace codecs
