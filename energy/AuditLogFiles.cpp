/*
 * Loads a text or rich-text file into the audit log and saves the log as plain text. ReadLogFile
 * chooses how to read by KindOf and gets the bytes through ReadAll, which caps them at
 * kMaxLogFile. It then gives rich-text bytes to ReadRtfRuns, or turns each text line into UTF-8
 * and joins them into one bold blue run. On a read failure the log is cleared before false is
 * returned. SaveLogFile hands the log's PlainText to WriteFileAtomically.
 */
#include "energy/AuditLogFiles.h"

#include "app/core/Cp1252.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"
#include "app/imaging/Utf8Text.h"
#include "energy/RtfReader.h"

#include <cerrno>
#include <cstring>
#include <sstream>

namespace audit_log_files {
namespace {

// Turns the read status into the message the caller shows: TooLarge names the cap in MB
// (kMaxLogFile >> 20 is 64), CannotRead gets a fixed text, and any other failure keeps the
// result's own reason. On success error is left untouched.
bool ReadAll(const std::string& path, std::string& bytes, std::string& error) {
    const regular_file::Result r = regular_file::Read(path, kMaxLogFile, bytes);
    if (r.status == regular_file::Status::TooLarge)
        error = "larger than " + std::to_string(kMaxLogFile >> 20) + " MB";
    else if (r.status == regular_file::Status::CannotRead)
        error = "cannot be read";
    else if (!r)
        error = r.Reason();
    return bool(r);
}

} // namespace

Kind KindOf(const std::string& path) {
    if (path.size() < 3)
        return Kind::Other;
    // Only the last three characters count, so "log.TXT" and "a.Rtf" match, but so does a name
    // such as "footxt" with no dot.
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    if (tail == "txt")
        return Kind::Text;
    if (tail == "rtf")
        return Kind::Rtf;
    return Kind::Other;
}

bool ReadLogFile(const std::string& path, AuditLog& log, std::string& error) {
    const Kind kind = KindOf(path);
    // An unknown kind is not an error: the log is emptied and the call reports success.
    if (kind == Kind::Other) {
        log.Clear();
        return true;
    }
    std::string bytes;
    if (!ReadAll(path, bytes, error)) {
        log.Clear();
        return false;
    }
    if (kind == Kind::Rtf) {
        log.Assign(ReadRtfRuns(bytes));
        return true;
    }
    // Each line as it stands, bold and blue, then one empty line.
    std::string text;
    // Two extra bytes cover a last line without a newline plus the closing empty line.
    text.reserve(bytes.size() + 2);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // next points past the newline. A last line without one ends the loop at the file's end,
        // and an empty file adds no lines, leaving only the closing newline.
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        // CRLF line ends lose the carriage return, so they give the same text as LF ones.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Decided per line, so a file mixing UTF-8 lines and CP1252 lines still comes out as
        // readable UTF-8.
        if (IsValidUtf8(line))
            text.append(line);
        else
            text += Cp1252ToUtf8(line);
        text += '\n';
        start = next;
    }
    text += '\n';
    log.Assign({{std::move(text), true, AuditLog::kBlue}});
    return true;
}

bool SaveLogFile(const std::string& path, const AuditLog& log, std::string& error) {
    return WriteFileAtomically(path, log.PlainText(), &error);
}

} // namespace audit_log_files
