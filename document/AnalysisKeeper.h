#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The one writer of analysis files (.zyk). Every part of the program that
// writes one comes here, so that none replaces what another window, another
// program or another image's window put there without the user's word.
// The keeper remembers, per file, what each open window last read there or
// wrote; a write is judged against what its own writer saw, so the program's
// own earlier write is never taken for another's.
namespace analysis_keeper {

using Bytes = std::vector<std::uint8_t>;
// A window that keeps a record here (its document).
using Owner = const void*;

enum class Outcome { Written, Declined, Failed };

// What is under an analysis file's name: its content, nothing (the file or
// its folder is missing), a file that cannot be read, with the reason, or no
// file at all (a folder), which a write refuses to replace.
struct Found {
    enum class Kind { Missing, Read, Unreadable, NotAFile };
    Kind kind = Kind::Missing;
    Bytes bytes;
    std::string reason;
    bool operator==(const Found& other) const { return kind == other.kind && bytes == other.bytes; }
};

struct Request {
    std::string zyk;
    // The image the analysis is of, by file name, as the question names it.
    std::string imageName;
    std::span<const std::uint8_t> analysis;
    // A window writing its own analysis: what it last saw is its record here,
    // which the write brings up to date.
    Owner owner = nullptr;
    // Without an owner: what the writer read in the file just before (none:
    // there was no file), so a file it never read is another's.
    std::optional<Bytes> seen;
    // False where no question can be asked (a worker thread): a file changed
    // by another, or one that cannot be read, is then left (Declined).
    bool ask = true;
    // Set by MayReplace: what it let the writer replace, so that the Write
    // that follows asks nothing again.
    std::optional<Found> agreed;
};

// The file's content; none when it is missing or cannot be read.
std::optional<Bytes> ReadFile(const std::string& zyk);
// The same, telling a missing file from one that cannot be read.
Found Look(const std::string& zyk);

// Asks before replacing a file that cannot be read (or not as an analysis),
// naming it and why, No the default; No is logged and gives false.
bool AskToReplaceUnreadable(const std::string& zyk, const std::string& reason,
                            const std::string& imageName);

// The owner has just read the file, or found none there (bytes empty).
void NoteSeen(Owner owner, const std::string& zyk, std::optional<Bytes> bytes);
// The owner closed: its records go.
void Forget(Owner owner);
// The owner took another name: what it recorded of any file but zyk, its
// analysis file now, is no longer about its file.
void ForgetAllBut(Owner owner, const std::string& zyk);

// Whether the file may take the analysis: there is none, it holds what the
// writer last saw, or the analysis already, or the user agreed to replace it
// (No is the default and then the user is told the analysis was not saved).
// A file that cannot be read is never taken for none: without the user's
// Yes it is kept.
bool MayReplace(Request& request);

// Writes the analysis when MayReplace allows it; a file already holding the
// analysis is left as it is (nothing to write on a read-only card). Failed
// leaves the reason in error.
Outcome Write(const Request& request, std::string& error);

// A caller wrote the analysis with other files, after MayReplace: the owner's
// record follows.
void NoteWritten(Owner owner, const std::string& zyk, std::span<const std::uint8_t> analysis);

} // namespace analysis_keeper
