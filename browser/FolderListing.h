#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the file browser does to a folder, apart from any window: which files
// it lists, which companions it makes, which converters a folder calls for
// and what deleting a file takes with it. Folders end with '/'.

// Type tab filters besides the format table's type ids.
inline constexpr int kFilterAll = -1;
inline constexpr int kFilterThermal = -2;
inline constexpr int kFilterSequence = -3;
inline constexpr int kFilterVisible = -5;

// Makes the thermal companion beside a radiometric JPEG (kind 1 FFF, 2 NEC:
// the same name with ".flr" or ".eir"), never over an existing file; true
// when it was written.
using CompanionExtractor = std::function<bool(const std::string& source, int kind)>;

// '*' and '?' wildcards, letters compared without regard to case.
bool MatchPattern(std::string_view pattern, std::string_view name);

std::string WithSlash(std::string folder);

// The companion a JPEG of the thermal tab gets: its name (no folder) when
// one was made now, empty otherwise.
std::string AcceptFile(const std::string& path, const CompanionExtractor& extract);

// Fills names (no folder) with the folder's files that pass the filter, in
// byte order; folders, hidden files, back-ups and unknown types never pass.
// The thermal filter also lists each companion made on the way. False with
// a reason when the folder cannot be read or nothing passes (reason empty).
bool ListFolderFiles(const std::string& folder, int filter, const CompanionExtractor& extract,
                     std::vector<std::string>& names, std::string& error);

// Other cameras' files and the programs that convert them.
struct ConverterRun {
    enum Rule { kNeedsEir, kDji, kHik };
    std::string_view camera;
    std::string_view pattern;
    std::string_view program;
    std::string_view key;
    Rule rule;
};
const std::array<ConverterRun, 5>& ConverterRuns();
// The first matching file without its converted companion decides.
bool NeedsConversion(const ConverterRun& run, const std::string& folder);

// Tells a converter the folder to convert through its own settings file,
// settingsFolder + program + ".conf": only when that file exists and holds
// the run's section ("TESTODIR" of "KELDRAN/TESTODIR"), its "imgFolder" there
// becomes folder (ending with '/'); nothing is created. A folder name that
// would break the file's lines is not written. True when written.
bool HandOverFolder(const ConverterRun& run, const std::string& settingsFolder,
                    const std::string& folder);

// Where the converters keep their settings: beside the program's own.
std::string ConverterSettingsFolder();

// Hands the folder over and starts the converter from the program folder,
// waiting for its end (no shell, no arguments). A missing program is said.
void StartConverter(const ConverterRun& run, const std::string& folder);

// Deletes each name from the folder. A thermal image or sequence takes its
// analysis file along once no other file of the same title that shares it is
// left. Returns the names that could not be deleted.
std::vector<std::string> DeleteFilesWithCompanions(const std::string& folder,
                                                   const std::vector<std::string>& names);
