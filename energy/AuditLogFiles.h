#pragma once

#include "energy/AuditLog.h"

#include <string>

// The audit log's files: the log saved as plain text, and a text or
// rich-text file read back into the log.
namespace audit_log_files {

enum class Kind { Text, Rtf, Other };
// By the last three characters of the path, in any case: "txt" or "rtf".
Kind KindOf(const std::string& path);

// Files above this size are not read into the log.
inline constexpr std::size_t kMaxLogFile = 64u << 20;

// Replaces the log with the file's content in one change: a text file line
// by line, bold and blue, then one empty line; a rich-text file with its
// bold and colours; any other kind leaves the log empty. False with the
// reason when the file cannot be read; the log is then empty.
bool ReadLogFile(const std::string& path, AuditLog& log, std::string& error);

// Writes the log's plain text, replacing the file only once it is whole.
bool SaveLogFile(const std::string& path, const AuditLog& log, std::string& error);

} // namespace audit_log_files
