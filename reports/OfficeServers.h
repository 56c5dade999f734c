#pragma once

#include <string>

// The office programs the reports once drove are replaced by our own writers
// (platform/office); what is left of them is the version test, which our
// writers always pass, and showing a finished file to the user.
namespace office {

// The version our writers answer with: newer than 11, so callers take the
// paths of the newer file formats.
inline constexpr const char* kServerVersion = "16.0";

// The integer part of a version text, read as a decimal number (0 when none).
int MajorVersion(const std::string& version);
// False for versions before 10: the export is not available.
bool VersionSupported(const std::string& version);
// Above 11: the newer workbook format and pictures from their file.
bool IsExcel12(const std::string& version);

// Opens the file with the desktop's program for it (xdg-open), passing the path
// as one argument of its own and not waiting for it; false with a reason when
// it cannot be started, also when the desktop names no program for the file's
// type (xdg-open would start and then fail on its own, unseen).
bool ShowResult(const std::string& path, std::string& error);
// Opens a template itself for editing (not a new document made from it).
bool EditTemplate(const std::string& path, std::string& error);

} // namespace office
