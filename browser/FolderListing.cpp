/*
 * Lists a folder's picture files, deletes files together with their analysis files, and prepares
 * and starts the external converter programs. ListFolderFiles reads a folder, sorts the names,
 * applies a filter and, for the thermal filter, may pull a companion file out of a JPEG through
 * AcceptFile. The converter table from ConverterRuns drives NeedsConversion, which uses
 * MatchPattern through MatchingFiles. StartConverter writes the folder into the converter's
 * settings with HandOverFolder, then runs the program. Every file system call takes an error_code,
 * so a failure shows up as a false result or a shortened listing rather than an exception.
 */
#include "browser/FolderListing.h"

#include "app/core/BaseApp.h"
#include "app/core/Utilities.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/RegularFile.h"

#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are folded, so matching is case-blind for A to Z alone.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Any error while checking counts as absent.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Editors' back-ups and hidden files are nobody's pictures.
bool Listable(const std::string& name) {
    return !name.empty() && name.front() != '.' && name.back() != '~';
}

// An error while reading the folder ends the loop quietly, so the caller gets the names found so
// far, sorted.
std::vector<std::string> MatchingFiles(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (it->is_regular_file(typeEc) && Listable(name) && MatchPattern(pattern, name))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The analysis file is named after the title, so every thermal file of the
// same title shares it.
bool HasAnalysisFile(const CxFileName& name) {
    return name.IsThermalExt() || name.IsThermalSeqExt();
}

} // namespace

// Glob matching with '*' for any run and '?' for one character, case-blind. On a mismatch it goes
// back to the last '*' and lets that star take one more character. For example, "DJI*.jpg" against
// "dji_1.JPG" first fails at '_', then the star takes "_1" and ".jpg" matches ".JPG". An empty
// pattern matches only an empty name.
bool MatchPattern(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// An empty folder stays empty, so folder + name becomes a path relative to the working directory.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Returns the companion's name, or an empty string if there is no extractor, the type code is not
// 6, the IR kind is not 1 or 2, or extraction fails. Kind 1 gives ".flr" and kind 2 gives ".eir"
// after the file title.
std::string AcceptFile(const std::string& path, const CompanionExtractor& extract) {
    const CxFileName name(path);
    if (!extract || name.GetTypeFromExt() != 6)
        return {};
    const int kind = name.IsWithIR_Exif();
    if (kind != 1 && kind != 2)
        return {};
    // The extractor refuses to overwrite, so a companion from an earlier
    // listing makes this fail and the JPEG is not listed twice.
    if (!extract(path, kind))
        return {};
    return name.GetFileTitle() + (kind == 1 ? ".flr" : ".eir");
}

// Returns true only when at least one name is listed. An empty match returns false with error left
// empty, and a folder read error returns false with error set.
bool ListFolderFiles(const std::string& folderIn, int filter, const CompanionExtractor& extract,
                     std::vector<std::string>& names, std::string& error) {
    names.clear();
    error.clear();
    const std::string folder = WithSlash(folderIn);
    std::vector<std::string> kept;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // The first pass keeps only regular, listable files with a nonzero type code. The filter is
    // applied after sorting, so names come out in byte order.
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc) || !Listable(name))
            continue;
        if (CxFileName(name).GetTypeFromExt() != 0)
            kept.push_back(name);
    }
    if (ec) {
        error = folder + ": " + ec.message();
        return false;
    }
    std::sort(kept.begin(), kept.end());
    for (const std::string& name : kept) {
        const CxFileName file(folder + name);
        bool list = false;
        switch (filter) {
        case kFilterAll:
            list = true;
            break;
        case kFilterThermal:
            list = file.IsThermalExt();
            break;
        case kFilterSequence:
            list = file.IsThermalSeqExt();
            break;
        case kFilterVisible:
            list = !file.IsThermalSeqExt() && !file.IsThermalExt() && !file.IsVideoExt();
            break;
        default:
            // Any filter other than the named ones is compared directly with the type code.
            list = file.GetTypeFromExt() == filter;
            break;
        }
        if (list)
            names.push_back(name);
        // A companion is added right after its JPEG, even when the JPEG itself is not listed.
        if (filter == kFilterThermal) {
            if (std::string companion = AcceptFile(folder + name, extract); !companion.empty())
                names.push_back(std::move(companion));
        }
    }
    return !names.empty();
}

// A function-local static, built once on first call.
const std::array<ConverterRun, 5>& ConverterRuns() {
    static const std::array<ConverterRun, 5> runs{{
        {"Fluke", "*.is2", "BALSTRO", "BALSTRO/FLUKEDIR", ConverterRun::kNeedsEir},
        {"Testo", "*.bmt", "KELDRAN", "KELDRAN/TESTODIR", ConverterRun::kNeedsEir},
        {"Avio", "*.IRI", "GRISTEL", "GRISTEL/AVIODIR", ConverterRun::kNeedsEir},
        {"DJI", "DJI*.jpg", "PENWARD", "PENWARD/DJIDIR", ConverterRun::kDji},
        {"HIK", "*.jpeg", "MORVESK", "MORVESK/HIKDIR", ConverterRun::kHik},
    }};
    return runs;
}

// Returns true at the first matching file whose converter output is missing, so a folder needs
// only one such file.
bool NeedsConversion(const ConverterRun& run, const std::string& folderIn) {
    const std::string folder = WithSlash(folderIn);
    for (const std::string& name : MatchingFiles(folder, run.pattern)) {
        const CxFileName file(folder + name);
        const std::string base = file.GetPathName_WOExt();
        switch (run.rule) {
        case ConverterRun::kNeedsEir:
            if (!Exists(base + ".eir"))
                return true;
            break;
        case ConverterRun::kDji:
            // A FLIR-kind JPEG gets its companion from the browser itself.
            if (!Exists(base + ".eir") && !Exists(base + ".flr"))
                return file.IsWithIR_Exif() != 1;
            break;
        case ConverterRun::kHik:
            // The converter leaves a marker beside the files it cannot convert.
            if (Exists(base + ".eir"))
                break;
            DebugTrace("BatchHikConvert() CHECK %s\n",
                       CxFileName(base + ".eir").GetFileName().c_str());
            if (!Exists(base + ".hk2orx.txt"))
                return true;
            break;
        }
    }
    return false;
}

std::vector<std::string> DeleteFilesWithCompanions(const std::string& folderIn,
                                                   const std::vector<std::string>& names) {
    const std::string folder = WithSlash(folderIn);
    std::vector<std::string> failed;
    std::set<std::string> analysisFiles;
    for (const std::string& name : names) {
        std::error_code ec;
        // fs::remove returns false for a file that is already gone, so that name is reported as
        // failed too.
        if (!fs::remove(folder + name, ec) || ec) {
            failed.push_back(name);
            continue;
        }
        const CxFileName file(folder + name);
        if (HasAnalysisFile(file))
            analysisFiles.insert(file.GetPathName_WOExt() + ".zyk");
    }
    if (analysisFiles.empty())
        return failed;
    // Twins are looked for once every checked file is gone, so deleting
    // x.eir and x.flr together takes x.zyk along.
    std::set<std::string> shared;
    std::error_code ec;
    // Every thermal file still in the folder keeps the analysis file of its title.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const CxFileName file(folder + it->path().filename().string());
        if (HasAnalysisFile(file))
            shared.insert(file.GetPathName_WOExt() + ".zyk");
    }
    if (ec)
        return failed; // without knowing the twins, keep the analysis files
    for (const std::string& zyk : analysisFiles) {
        if (!shared.contains(zyk)) {
            std::error_code removeEc;
            fs::remove(zyk, removeEc);
        }
    }
    return failed;
}

// Settings live beside the profile file when there is one, otherwise in a folder under the user's
// generic config location.
std::string ConverterSettingsFolder() {
    std::string own = theApp.GetProfilePath();
    if (own.empty())
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                   .toStdString() +
               "/Brellin/";
    return WithSlash(fs::path(own).parent_path().string());
}

bool HandOverFolder(const ConverterRun& run, const std::string& settingsFolder,
                    const std::string& folderIn) {
    const std::string folder = WithSlash(folderIn);
    // The file is line-based, so a folder name with a line break would split the entry.
    if (folder.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string path = WithSlash(settingsFolder) + std::string(run.program) + ".conf";
    const std::string_view key = run.key;
    // The section is the key after its '/', so "BALSTRO/FLUKEDIR" gives "[FLUKEDIR]". With no '/',
    // npos + 1 wraps to 0 and the whole key is used.
    const std::string section = "[" + std::string(key.substr(key.find('/') + 1)) + "]";
    // A converter's settings are a few lines; a larger file is not one.
    constexpr std::uint64_t kMaxSettingsBytes = 1u << 20;
    std::string text;
    if (!regular_file::Read(path, kMaxSettingsBytes, text))
        return false;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Drops a trailing '\r' and surrounding spaces or tabs. It is used only to compare, so the
    // stored lines keep their own form.
    auto trimmed = [](std::string t) {
        if (!t.empty() && t.back() == '\r')
            t.pop_back();
        const auto first = t.find_first_not_of(" \t");
        const auto last = t.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : t.substr(first, last - first + 1);
    };
    auto header = std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return trimmed(l) == section; });
    // A missing section or an unreadable file leaves the file untouched and returns false.
    if (header == lines.end())
        return false;
    const std::string value = "imgFolder=" + folder;
    auto it = std::next(header);
    // The search stops at the next section header, so an imgFolder key in a later section is never
    // changed.
    for (; it != lines.end() && !(trimmed(*it).starts_with("[")); ++it) {
        const std::string t = trimmed(*it);
        const auto eq = t.find('=');
        if (eq != std::string::npos && trimmed(t.substr(0, eq)) == "imgFolder") {
            *it = value;
            break;
        }
    }
    // After a break, it points at the replaced line, which cannot start with '['. Otherwise the
    // key was missing and goes right under the header.
    if (it == lines.end() || trimmed(*it).starts_with("["))
        lines.insert(std::next(header), value);
    // Written atomically: the converter never reads half a file.
    std::string updated;
    for (const std::string& line : lines)
        updated += line + '\n';
    return WriteFileAtomically(path, updated);
}

void StartConverter(const ConverterRun& run, const std::string& folder) {
    // The result is not checked.
    HandOverFolder(run, ConverterSettingsFolder(), folder);
    const std::string program = WithSlash(theApp.GlobAppPath) + std::string(run.program);
    // A converter that is not installed is said once a session; every listing
    // of such a folder (each tab switch too) would say it again.
    static std::mutex lock;
    static std::set<std::string> missing;
    // The first time a program fails the check, it is recorded and still started below. On later
    // calls it is logged and skipped. The mutex guards the set against concurrent listings.
    if (::access(program.c_str(), X_OK) != 0) {
        std::lock_guard<std::mutex> guard(lock);
        if (!missing.insert(program).second) {
            theApp.WriteLog("Modulo [" + program + "] non avviato");
            return;
        }
    }
    // Started either way: a converter without settings may still know its folder.
    ShellExeWait(program);
}
