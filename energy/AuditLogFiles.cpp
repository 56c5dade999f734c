#include "energy/AuditLogFiles.h"

#include "app/core/Cp1252.h"
#include "app/imaging/Utf8Text.h"
#include "energy/RtfReader.h"
#include "platform/thalix/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace audit_log_files {
namespace {

bool ReadAll(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        error = "cannot be read";
        return false;
    }
    if (std::size_t(size) > kMaxLogFile) {
        error = "larger than " + std::to_string(kMaxLogFile >> 20) + " MB";
        return false;
    }
    in.seekg(0);
    bytes.resize(std::size_t(size));
    if (size > 0 && !in.read(bytes.data(), size)) {
        error = "cannot be read";
        return false;
    }
    return true;
}

} // namespace

Kind KindOf(const std::string& path) {
    if (path.size() < 3)
        return Kind::Other;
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
    text.reserve(bytes.size() + 2);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view line(bytes.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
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
