#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace codecs {

// The bytes of a file as a reader takes them: a run at a time, by position.
// From memory the run points into the bytes; from a file it is read into a
// window that moves along with the reader, so that a picture as large as its
// file is never held twice.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The size when the source was opened: a file may hold fewer bytes by
    // the time they are read.
    std::size_t Size() const { return m_size; }
    // Whether a read failed for another reason than the source's end.
    virtual bool Failed() const { return false; }
    // n bytes from pos, valid until the next call; null where the source
    // holds fewer or the read failed, whatever Size() says.
    [[nodiscard]] const std::uint8_t* At(std::size_t pos, std::size_t n) {
        if (pos >= m_first && pos - m_first <= m_count && n <= m_count - (pos - m_first)) {
            return m_window + (pos - m_first);
        }
        if (pos > m_size || n > m_size - pos) {
            return nullptr;
        }
        return Fetch(pos, n);
    }

protected:
    explicit ByteSource(std::size_t size) : m_size(size) {}
    // Bytes the reader may take without a further fetch.
    void SetWindow(const std::uint8_t* data, std::size_t first, std::size_t count) {
        m_window = data;
        m_first = first;
        m_count = count;
    }
    // n bytes from pos, which lie inside the source, or null where they
    // cannot be had.
    virtual const std::uint8_t* Fetch(std::size_t pos, std::size_t n) = 0;

private:
    std::size_t m_size;
    const std::uint8_t* m_window = nullptr;
    std::size_t m_first = 0, m_count = 0;
};

class MemorySource final : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : ByteSource(size) {
        SetWindow(data, 0, size);
    }

private:
    const std::uint8_t* Fetch(std::size_t, std::size_t) override { return nullptr; }
};

// A regular file read as it is asked for, a window of at least windowBytes
// at a time.
class FileSource final : public ByteSource {
public:
    static constexpr std::size_t kWindowBytes = std::size_t{1} << 20;

    // The file at path when it is a regular file of at most maxBytes that
    // can be opened; null otherwise.
    static std::unique_ptr<FileSource> Open(const std::string& path, std::uint64_t maxBytes,
                                            std::size_t windowBytes = kWindowBytes);
    ~FileSource() override;

    bool Failed() const override { return m_failed; }
    // From now on, windows of at least windowBytes.
    void SetWindowBytes(std::size_t windowBytes) {
        m_windowBytes = std::max<std::size_t>(windowBytes, 1);
    }

private:
    FileSource(int fd, std::size_t size, std::size_t windowBytes);
    const std::uint8_t* Fetch(std::size_t pos, std::size_t n) override;

    int m_fd;
    std::size_t m_windowBytes;
    bool m_failed = false;
    std::vector<std::uint8_t> m_buffer;
};

} // namespace codecs
