#include "document/AnalysisKeeper.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace analysis_keeper {
namespace {

constexpr unsigned kAnalysisOfAnother = 63541;
constexpr unsigned kAnalysisUnreadable = 63547;
constexpr unsigned kFileTooLarge = 63260;
// Far above any analysis file.
constexpr std::uint64_t kMaxFileBytes = 256u << 20;

// Per file, per window: what the window last read there or wrote (none: it
// found no file). The processing run's workers write from their threads.
std::mutex g_mutex;
std::map<std::string, std::map<Owner, std::optional<Bytes>>> g_seen;

std::optional<Bytes> SeenBy(const Request& r) {
    if (!r.owner)
        return r.seen;
    std::lock_guard lock(g_mutex);
    const auto file = g_seen.find(r.zyk);
    if (file == g_seen.end())
        return std::nullopt;
    const auto record = file->second.find(r.owner);
    // A file the window never saw was not there for it.
    return record == file->second.end() ? std::nullopt : record->second;
}

bool Holds(const Bytes& onDisk, std::span<const std::uint8_t> analysis) {
    return std::equal(onDisk.begin(), onDisk.end(), analysis.begin(), analysis.end());
}

// Logs a file left as it was; false.
bool Kept(const char* what, const std::string& zyk) {
    theApp.WriteLog(what + zyk + "]");
    return false;
}

// The system's reason as it gives it; the program's own in the user's language.
std::string ReasonOf(const regular_file::Result& r) {
    return r.status == regular_file::Status::TooLarge ? LoadUiString(kFileTooLarge) : r.Reason();
}

bool Allowed(const Request& r, const Found& onDisk) {
    using Kind = Found::Kind;
    // Where no file is, nothing can be lost; a folder is never replaced (the
    // write fails and says why); a file that cannot be read may hold anything.
    if (onDisk.kind == Kind::Missing || onDisk.kind == Kind::NotAFile ||
        (r.agreed && *r.agreed == onDisk))
        return true;
    if (onDisk.kind == Kind::Read && (onDisk.bytes == SeenBy(r) || Holds(onDisk.bytes, r.analysis)))
        return true;
    if (onDisk.kind == Kind::Unreadable)
        return r.ask ? AskToReplaceUnreadable(r.zyk, onDisk.reason, r.imageName)
                     : Kept("unreadable analysis file kept [", r.zyk);
    const bool replace =
        r.ask && ShowMessageBox(FormatUiText(LoadUiString(kAnalysisOfAnother),
                                             {r.zyk, r.imageName, r.imageName}),
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    return replace || Kept("analysis file of another kept [", r.zyk);
}

} // namespace

std::optional<Bytes> ReadFile(const std::string& zyk) {
    Found found = Look(zyk);
    if (found.kind != Found::Kind::Read)
        return std::nullopt;
    return std::move(found.bytes);
}

Found Look(const std::string& zyk) {
    Found found;
    if (zyk.empty())
        return found;
    const regular_file::Result read = regular_file::Read(zyk, kMaxFileBytes, found.bytes);
    if (read) {
        found.kind = Found::Kind::Read;
    } else if (read.status == regular_file::Status::NotAFile) {
        found.kind = Found::Kind::NotAFile;
    } else if (read.status != regular_file::Status::CannotOpen ||
               (read.error != ENOENT && read.error != ENOTDIR)) {
        // Only a missing file or folder is no file.
        found.kind = Found::Kind::Unreadable;
        found.reason = ReasonOf(read);
    }
    return found;
}

bool AskToReplaceUnreadable(const std::string& zyk, const std::string& reason,
                            const std::string& imageName) {
    return ShowMessageBox(
               FormatUiText(LoadUiString(kAnalysisUnreadable), {zyk, reason, imageName, imageName}),
               MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES ||
           Kept("unreadable analysis file kept [", zyk);
}

void NoteSeen(Owner owner, const std::string& zyk, std::optional<Bytes> bytes) {
    if (!owner || zyk.empty())
        return;
    std::lock_guard lock(g_mutex);
    g_seen[zyk][owner] = std::move(bytes);
}

void Forget(Owner owner) {
    // No record is ever kept under an empty name.
    ForgetAllBut(owner, {});
}

void ForgetAllBut(Owner owner, const std::string& zyk) {
    std::lock_guard lock(g_mutex);
    for (auto file = g_seen.begin(); file != g_seen.end();) {
        if (file->first != zyk)
            file->second.erase(owner);
        file = file->second.empty() ? g_seen.erase(file) : std::next(file);
    }
}

bool MayReplace(Request& request) {
    Found onDisk = Look(request.zyk);
    if (!Allowed(request, onDisk))
        return false;
    request.agreed = std::move(onDisk);
    return true;
}

Outcome Write(const Request& request, std::string& error) {
    if (request.zyk.empty()) {
        error = "the image has no analysis file";
        return Outcome::Failed;
    }
    const Found onDisk = Look(request.zyk);
    if (!Allowed(request, onDisk))
        return Outcome::Declined;
    if (!(onDisk.kind == Found::Kind::Read && Holds(onDisk.bytes, request.analysis)) &&
        !WriteFileAtomically(request.zyk, request.analysis.data(), request.analysis.size(), error))
        return Outcome::Failed;
    NoteWritten(request.owner, request.zyk, request.analysis);
    return Outcome::Written;
}

void NoteWritten(Owner owner, const std::string& zyk, std::span<const std::uint8_t> analysis) {
    NoteSeen(owner, zyk, Bytes(analysis.begin(), analysis.end()));
}

} // namespace analysis_keeper
