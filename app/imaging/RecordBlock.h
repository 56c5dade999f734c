#pragma once

#include "app/imaging/ByteOrder.h"
#include "app/imaging/RecordLayout.h"
#include "app/imaging/Result.h"
#include "app/imaging/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class RecordStatus {
    Ok,
    ShortBlock, // fewer bytes than the record needs
    LongBlock,  // more bytes than the record holds: another version or a wrong slice
    BadValue,   // a count that the block cannot hold
};

// Result of reading a record: the status and, on failure, a text for the user.
using RecordError = Result<RecordStatus>;

// Latin-1 bytes to UTF-8 (every byte is one code point).
inline std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// UTF-8 to Latin-1; empty when the text is not valid UTF-8 or holds a
// character that Latin-1 has not.
inline std::optional<std::string> Utf8ToLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        if (!DecodeUtf8(utf8, i, c) || c > 0xFF)
            return std::nullopt;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// A fixed-size little-endian byte block with typed access by field. Bytes
// that no accessor names are kept as read, so a block round-trips exactly.
template <std::size_t N> class RecordBlock {
public:
    static constexpr std::size_t kSize = N;
    using Bytes = std::array<std::uint8_t, N>;

    const Bytes& ToBytes() const { return m_bytes; }

    // Replaces the whole block; on error the record is left as it was.
    RecordError FromBytes(std::span<const std::uint8_t> bytes, std::string_view recordName) {
        if (bytes.size() != N) {
            const bool shorter = bytes.size() < N;
            return {shorter ? RecordStatus::ShortBlock : RecordStatus::LongBlock,
                    std::string(recordName) + ": block of " + std::to_string(bytes.size()) +
                        " bytes, expected " + std::to_string(N)};
        }
        std::copy(bytes.begin(), bytes.end(), m_bytes.begin());
        return {};
    }

    // Element `index` of type T inside the field; out-of-field reads give 0 and
    // out-of-field writes do nothing.
    template <class T> T Get(const RecordField& f, std::size_t index = 0) const {
        if (!Inside<T>(f, index)) {
            return T{};
        }
        return LoadLE<T>(m_bytes.data() + f.offset + index * sizeof(T));
    }
    template <class T> void Set(const RecordField& f, T value, std::size_t index = 0) {
        if (Inside<T>(f, index)) {
            StoreLE<T>(m_bytes.data() + f.offset + index * sizeof(T), value);
        }
    }

    // Text up to its terminator (or the whole field when there is none), as stored.
    std::string GetText(const RecordField& f) const {
        const auto* first = reinterpret_cast<const char*>(m_bytes.data() + f.offset);
        const std::string_view field(first, f.size);
        return std::string(field.substr(0, std::min(field.find('\0'), field.size())));
    }
    // Stores the text with its terminator and clears the rest of the field;
    // a text too long is cut to fit and false is returned.
    bool SetText(const RecordField& f, std::string_view text) {
        const std::size_t n = std::min(text.size(), f.size - 1);
        auto* dst = m_bytes.data() + f.offset;
        std::fill(dst, dst + f.size, std::uint8_t{0});
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), dst);
        return n == text.size();
    }

    std::span<const std::uint8_t> FieldBytes(const RecordField& f) const {
        return {m_bytes.data() + f.offset, f.size};
    }

    bool operator==(const RecordBlock&) const = default;

private:
    template <class T> static constexpr bool Inside(const RecordField& f, std::size_t index) {
        return index < f.size / sizeof(T) && f.end() <= N;
    }

    Bytes m_bytes{};
};
