/*
 * Implements the in-memory CxFile. The data are either an owned vector that Write grows or a
 * caller's block of fixed size, and Data() picks whichever is present. m_size is the logical
 * length and m_position the cursor; Seek never moves the cursor past m_size, and Read and GetC
 * stop at it. Open starts an empty owned block, Close drops both blocks without touching the
 * caller's memory, and TakeBuffer moves the owned vector out.
 */
#include "app/imaging/CxMemFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

CxMemFile::CxMemFile(std::uint8_t* buffer, std::size_t size)
    : m_external(buffer), m_size(buffer != nullptr ? size : 0), m_open(buffer != nullptr) {}

CxMemFile::CxMemFile(CxMemFile&& other) noexcept
    : m_owned(std::move(other.m_owned)), m_external(other.m_external), m_size(other.m_size),
      m_position(other.m_position), m_open(other.m_open), m_error(other.m_error) {
    other.m_external = nullptr;
    other.m_size = other.m_position = 0;
    // The source is left closed and empty, as after Close.
    other.m_open = other.m_error = false;
}

CxMemFile& CxMemFile::operator=(CxMemFile&& other) noexcept {
    if (this != &other) {
        m_owned = std::move(other.m_owned);
        m_external = other.m_external;
        m_size = other.m_size;
        m_position = other.m_position;
        m_open = other.m_open;
        m_error = other.m_error;
        // Clearing makes the source's block empty, whatever the move assignment left in it.
        other.m_owned.clear();
        other.m_external = nullptr;
        other.m_size = other.m_position = 0;
        other.m_open = other.m_error = false;
    }
    return *this;
}

bool CxMemFile::Open() {
    // Wrapping a caller's buffer also counts as open, so Open fails until Close is called.
    if (m_open) {
        return false;
    }
    m_owned.clear();
    m_size = m_position = 0;
    m_error = false;
    m_open = true;
    return true;
}

bool CxMemFile::Close() {
    m_owned.clear();
    m_owned.shrink_to_fit();
    m_external = nullptr;
    m_size = m_position = 0;
    m_open = false;
    return true;
}

std::vector<std::uint8_t> CxMemFile::TakeBuffer() {
    std::vector<std::uint8_t> out;
    if (m_external == nullptr) {
        // For an owned block the vector is sized to exactly Size() bytes before it is moved out.
        m_owned.resize(m_size);
        out = std::move(m_owned);
    }
    Close();
    return out;
}

std::size_t CxMemFile::Read(void* buffer, std::size_t size, std::size_t count) {
    if (!m_open || buffer == nullptr || size == 0 || count == 0 || m_position >= m_size) {
        return 0;
    }
    // Only whole items are read. With size 4, m_size 10 and position 0, count 3 gives min(3, 10 /
    // 4) = 2 items, or 8 bytes; the last two bytes stay unread.
    const std::size_t items = std::min(count, (m_size - m_position) / size);
    std::memcpy(buffer, Data() + m_position, items * size);
    m_position += items * size;
    return items;
}

std::size_t CxMemFile::Write(const void* buffer, std::size_t size, std::size_t count) {
    if (!m_open || buffer == nullptr || size == 0 || count == 0) {
        return 0;
    }
    // A count whose byte total would overflow size_t is refused and marks the file in error.
    if (count > std::numeric_limits<std::size_t>::max() / size) {
        m_error = true;
        return 0;
    }
    std::size_t items = count;
    if (m_external != nullptr) {
        // A caller's block never grows: write what fits.
        const std::size_t room = m_position < m_size ? m_size - m_position : 0;
        items = std::min(count, room / size);
        if (items < count) {
            m_error = true;
        }
    } else {
        const std::size_t end = m_position + items * size;
        // Keeping the end within long keeps Tell and Size exact, since both return long.
        if (end > static_cast<std::size_t>(std::numeric_limits<long>::max())) {
            m_error = true;
            return 0;
        }
        if (end > m_owned.capacity()) {
            // Room grows geometrically so byte-wise writers stay linear.
            m_owned.reserve(std::max(end, m_owned.capacity() * 2));
        }
        // For an owned block the vector's size equals m_size, so this is the append case.
        if (m_position == m_owned.size()) {
            // Written at the end: the bytes are appended, not cleared first.
            const auto* bytes = static_cast<const std::uint8_t*>(buffer);
            m_owned.insert(m_owned.end(), bytes, bytes + items * size);
            m_size = std::max(m_size, end);
            m_position = end;
            return items;
        }
        // A write after seeking back may run past the current end, so the vector is lengthened to
        // end first.
        if (end > m_owned.size()) {
            m_owned.resize(end);
        }
        m_size = std::max(m_size, end);
    }
    std::memcpy(Data() + m_position, buffer, items * size);
    m_position += items * size;
    return items;
}

bool CxMemFile::Seek(long offset, int origin) {
    if (!m_open) {
        return false;
    }
    long base = 0;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<long>(m_position);
        break;
    case SEEK_END:
        base = static_cast<long>(m_size);
        break;
    default:
        return false;
    }
    long target = 0;
    // __builtin_add_overflow (GCC, Clang) reports a sum that does not fit in long instead of
    // wrapping, and a negative target is refused too. For example, with m_size 100, SEEK_END and
    // offset -10 give target 90.
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        return false;
    }
    // No seeking past the end: a wild offset must not turn into a huge block.
    if (static_cast<std::size_t>(target) > m_size) {
        return false;
    }
    m_position = static_cast<std::size_t>(target);
    return true;
}

long CxMemFile::GetC() {
    if (!m_open || m_position >= m_size) {
        return -1;
    }
    // Returns the byte as 0 to 255 and advances the cursor; -1 marks the end, as getc does.
    return Data()[m_position++];
}
