#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Reading files named by the user or found in folders. Only regular files are
// read: a folder cannot be read, a device such as /dev/zero never ends and a
// pipe waits for a writer, so each is refused like a file that cannot be
// opened, without waiting. Sizes are checked before anything is allocated.
namespace regular_file {

enum class Status { Ok, CannotOpen, NotAFile, TooLarge, CannotRead, Stopped };

struct Result {
    Status status = Status::Ok;
    int error = 0; // errno of a failed call
    explicit operator bool() const { return status == Status::Ok; }
    // Why the file was not read, for the caller's message.
    std::string Reason() const;
};

// A descriptor open for reading, or -1 with the reason in result.
int Open(const std::string& path, Result& result);
// The same as a C stream, closed by the caller.
std::FILE* OpenStream(const std::string& path, Result& result);
// Whether path names a regular file that can be opened for reading.
bool IsReadable(const std::string& path);

// Reads an open regular file, closing it, into the buffer grow(context, size)
// gives; more than limit bytes is TooLarge when whole is set, else cut there.
// A stopped() that holds between two reads of a few megabytes ends the
// reading (Stopped): a file of a gigabyte need not be read to its end.
Result ReadDescriptor(int fd, std::uint64_t limit, bool whole, void* context,
                      unsigned char* (*grow)(void* context, std::size_t size),
                      const std::function<bool()>& stopped = {});

// The whole of a file opened by Open, which is closed; refused (TooLarge)
// when it has more than maxBytes. Bytes is any byte container with resize()
// and data().
template <class Bytes>
Result Read(int fd, std::uint64_t maxBytes, Bytes& bytes, bool whole = true,
            const std::function<bool()>& stopped = {}) {
    bytes.clear();
    const Result r = ReadDescriptor(
        fd, maxBytes, whole, &bytes,
        [](void* c, std::size_t n) {
            auto& b = *static_cast<Bytes*>(c);
            b.resize(n);
            return reinterpret_cast<unsigned char*>(b.data());
        },
        stopped);
    if (!r)
        bytes.clear();
    return r;
}

// The same for the file at path.
template <class Bytes>
Result Read(const std::string& path, std::uint64_t maxBytes, Bytes& bytes, bool whole = true,
            const std::function<bool()>& stopped = {}) {
    bytes.clear();
    Result r;
    const int fd = Open(path, r);
    return fd < 0 ? r : Read(fd, maxBytes, bytes, whole, stopped);
}

// At most the first maxBytes of the file.
template <class Bytes>
Result ReadHead(const std::string& path, std::uint64_t maxBytes, Bytes& bytes) {
    return Read(path, maxBytes, bytes, false);
}

} // namespace regular_file
