#pragma once

#include "app/imaging/CxFile.h"

#include <cstdint>
#include <vector>

// A CxFile in memory. Without a buffer it owns a block that grows as it is
// written; on a caller's buffer it reads and overwrites that block in place
// and never grows it. Move-only, so no two objects share one owned block.
class CxMemFile : public CxFile {
public:
    explicit CxMemFile(std::uint8_t* buffer = nullptr, std::size_t size = 0);
    CxMemFile(const CxMemFile&) = delete;
    CxMemFile& operator=(const CxMemFile&) = delete;
    CxMemFile(CxMemFile&& other) noexcept;
    CxMemFile& operator=(CxMemFile&& other) noexcept;
    ~CxMemFile() override = default;

    // Starts an empty owned block; false when a block is already open.
    bool Open();
    bool Close() override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override { return static_cast<long>(m_position); }
    long Size() override { return m_open ? static_cast<long>(m_size) : -1; }
    bool Flush() override { return m_open; }
    bool Eof() override { return !m_open || m_position >= m_size; }
    long Error() override { return m_open ? (m_error ? 1 : 0) : -1; }
    long GetC() override;

    // The bytes written or wrapped so far (Size() of them).
    const std::uint8_t* GetBuffer() const { return m_external ? m_external : m_owned.data(); }
    // Hands over an owned block and closes the file; empty for a caller's buffer.
    std::vector<std::uint8_t> TakeBuffer();

private:
    std::uint8_t* Data() { return m_external ? m_external : m_owned.data(); }

    std::vector<std::uint8_t> m_owned;
    std::uint8_t* m_external = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    bool m_open = false;
    bool m_error = false;
};
