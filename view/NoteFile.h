#pragma once

#include <string>
#include <string_view>

// An image's text note, its ".txt" companion. On disk UTF-8 with CR LF line
// ends (older notes may be Windows-1252); in memory UTF-8 with "\n".
namespace notefile {

// The file's bytes as text: UTF-8 when valid (a leading BOM dropped), else
// Windows-1252; CR LF and lone CR become "\n".
std::string Decode(std::string_view bytes);
// The text's bytes for the file: every line end CR LF, never "\r\r\n".
std::string Encode(std::string_view text);

// Reads path: false when it exists but cannot be read. A missing file is an
// empty note.
bool Read(const std::string& path, std::string& text, std::string& error);
// Writes atomically; false with the reason.
bool Write(const std::string& path, std::string_view text, std::string& error);

} // namespace notefile

// The note the note window holds: which file it belongs to and whether the
// shown text must go back to it. A note is written only when changed, and a
// note that could not be read is never overwritten.
class NoteKeeper {
public:
    const std::string& File() const { return m_file; }
    bool Unreadable() const { return m_unreadable; }

    // path becomes the current note; returns its text (empty when it does not
    // exist or cannot be read; error tells the latter).
    std::string Open(const std::string& path, std::string& error);
    // Text taken from another file replaces the note's: written at the next
    // save even when it reads the same.
    void MarkReplaced() { m_replaced = true; }
    // Writes text to the current note when needed. False with error when a
    // write failed (the text then still counts as unsaved).
    bool Save(const std::string& text, std::string& error);

private:
    std::string m_file;
    std::string m_saved; // the text the file holds
    bool m_unreadable = false;
    bool m_replaced = false;
};
