/*
 * Turns a note file's bytes into in-memory text and back, and through NoteKeeper tracks whether
 * the shown note must be written. Read checks the path, reads at most 16 MiB through
 * regular_file::Read and passes the bytes to Decode; Write hands Encode's output to
 * WriteFileAtomically. Open must come before Save, since it sets the file, the saved text and the
 * unreadable flag that Save consults.
 */
#include "view/NoteFile.h"

#include "app/core/Cp1252.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"
#include "app/imaging/Utf8Text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace notefile {

std::string Decode(std::string_view bytes) {
    std::string text;
    // Bytes that are valid UTF-8 are never sent through the Windows-1252 conversion.
    if (IsValidUtf8(bytes)) {
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        text.assign(bytes);
    } else {
        text = Cp1252ToUtf8(bytes);
    }
    std::string out;
    out.reserve(text.size());
    // Example: "a\r\nb\rc" gives "a\nb\nc"; a CR followed by LF consumes both bytes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 3);
    // A note that starts with U+FEFF keeps it behind a byte-order mark: read
    // back, the first one is taken for the mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        out += "\xEF\xBB\xBF";
    // Example: "a\nb\r\nc\rd" gives "a\r\nb\r\nc\r\nd"; a CR swallows the LF after it, so "\r\n"
    // stays one line end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

bool Read(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return !ec || (error = ec.message(), false);
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "not a file";
        return false;
    }
    // A note is a page of text; anything near this size is not one.
    constexpr std::uint64_t kMaxNoteBytes = 16u << 20;
    std::string bytes;
    const regular_file::Result r = regular_file::Read(path, kMaxNoteBytes, bytes);
    if (!r) {
        error = r.status == regular_file::Status::NotAFile ? "not a file" : r.Reason();
        return false;
    }
    text = Decode(bytes);
    return true;
}

bool Write(const std::string& path, std::string_view text, std::string& error) {
    return WriteFileAtomically(path, Encode(text), &error);
}

} // namespace notefile

// Every flag is reset first, so a failed previous note does not carry over; an empty path gives a
// note Save never writes.
std::string NoteKeeper::Open(const std::string& path, std::string& error) {
    m_file = path;
    m_saved.clear();
    m_replaced = false;
    m_unreadable = false;
    error.clear();
    if (path.empty())
        return {};
    // The note is marked unreadable, so Save skips it instead of overwriting the file with the
    // empty text shown.
    if (!notefile::Read(path, m_saved, error)) {
        m_unreadable = true;
        m_saved.clear();
    }
    return m_saved;
}

bool NoteKeeper::Save(const std::string& text, std::string& error) {
    error.clear();
    if (m_file.empty() || m_unreadable)
        return true;
    if (!m_replaced && text == m_saved)
        return true;
    // On failure m_saved and m_replaced stay unchanged, so the next Save tries again.
    if (!notefile::Write(m_file, text, error))
        return false;
    m_saved = text;
    m_replaced = false;
    return true;
}
