#include "document/AnalysisKeeper.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace analysis_keeper {
namespace {

constexpr unsigned kAnalysisOfAnother = 63541;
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

bool Holds(const std::optional<Bytes>& onDisk, std::span<const std::uint8_t> analysis) {
    return onDisk && std::equal(onDisk->begin(), onDisk->end(), analysis.begin(), analysis.end());
}

bool Allowed(const Request& r, const std::optional<Bytes>& onDisk) {
    // Where no file is, nothing can be lost.
    if (!onDisk || (r.agreed && *r.agreed == onDisk) || onDisk == SeenBy(r) ||
        Holds(onDisk, r.analysis))
        return true;
    const bool replace =
        r.ask && ShowMessageBox(FormatUiText(LoadUiString(kAnalysisOfAnother),
                                             {r.zyk, r.imageName, r.imageName}),
                                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    if (!replace)
        theApp.WriteLog("analysis file of another kept [" + r.zyk + "]");
    return replace;
}

} // namespace

std::optional<Bytes> ReadFile(const std::string& zyk) {
    Bytes bytes;
    if (zyk.empty() || !regular_file::Read(zyk, kMaxFileBytes, bytes))
        return std::nullopt;
    return bytes;
}

void NoteSeen(Owner owner, const std::string& zyk, std::optional<Bytes> bytes) {
    if (!owner || zyk.empty())
        return;
    std::lock_guard lock(g_mutex);
    g_seen[zyk][owner] = std::move(bytes);
}

void Forget(Owner owner) {
    std::lock_guard lock(g_mutex);
    for (auto file = g_seen.begin(); file != g_seen.end();) {
        file->second.erase(owner);
        file = file->second.empty() ? g_seen.erase(file) : std::next(file);
    }
}

bool MayReplace(Request& request) {
    std::optional<Bytes> onDisk = ReadFile(request.zyk);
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
    const std::optional<Bytes> onDisk = ReadFile(request.zyk);
    if (!Allowed(request, onDisk))
        return Outcome::Declined;
    if (!Holds(onDisk, request.analysis) &&
        !WriteFileAtomically(request.zyk, request.analysis.data(), request.analysis.size(), error))
        return Outcome::Failed;
    NoteWritten(request.owner, request.zyk, request.analysis);
    return Outcome::Written;
}

void NoteWritten(Owner owner, const std::string& zyk, std::span<const std::uint8_t> analysis) {
    NoteSeen(owner, zyk, Bytes(analysis.begin(), analysis.end()));
}

} // namespace analysis_keeper
