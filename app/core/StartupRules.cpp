/*
 * Start-up rules that need no window: Shared and Overlap compare rectangles, PlaceMainWindow and
 * ScreenAreaOf decide where the main window goes, and the last two functions turn the program's
 * arguments into a path to open.
 */
#include "app/core/StartupRules.h"

#include "app/core/CFileName.h"
#include "app/core/FormatTable.h"

#include <algorithm>
#include <cctype>

namespace {
// The part of a and b that both cover; of no area when they do not overlap.
WindowRect Shared(const WindowRect& a, const WindowRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

bool Overlap(const WindowRect& a, const WindowRect& b) {
    const WindowRect shared = Shared(a, b);
    return shared.Width() > 0 && shared.Height() > 0;
}
} // namespace

WindowRect PlaceMainWindow(const WindowRect& stored, bool firstStart, const WindowRect& area,
                           const FrameMargins& frame) {
    const WindowRect r = stored.Width() > 0 && stored.Height() > 0 ? stored : kDefaultWindowRect;
    // The room is the area less the frame margins, at least 1, so a frame larger than the area
    // still leaves a positive size.
    const long long roomW = std::max(1LL, area.Width() - frame.left - frame.right);
    const long long roomH = std::max(1LL, area.Height() - frame.top - frame.bottom);
    // Example: a 700x500 window in a 1000x400 room becomes 700x400.
    const long long width = std::min(r.Width(), roomW), height = std::min(r.Height(), roomH);
    const long long minLeft = area.left + frame.left, minTop = area.top + frame.top;
    WindowRect placed;
    if (firstStart || !Overlap(r, area)) {
        // Centring: with a room 1000 wide and a window 700 wide, left is minLeft + 150.
        placed.left = minLeft + (roomW - width) / 2;
        placed.top = minTop + (roomH - height) / 2;
    } else {
        // Since width never exceeds roomW, the upper bound is at least minLeft. Example: with
        // minLeft 0, room 1000, width 700 and r.left 900, left becomes 300.
        placed.left = std::clamp(r.left, minLeft, minLeft + roomW - width);
        placed.top = std::clamp(r.top, minTop, minTop + roomH - height);
    }
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    return placed;
}

const WindowRect& ScreenAreaOf(const WindowRect& stored, const std::vector<WindowRect>& areas) {
    // areas must not be empty. The front is kept when nothing overlaps, because only a strictly
    // larger covered area replaces best, and on a tie the earlier area wins.
    const WindowRect* best = &areas.front();
    long long most = 0;
    for (const WindowRect& area : areas) {
        if (!Overlap(stored, area))
            continue;
        const WindowRect shared = Shared(stored, area);
        if (const long long covered = shared.Width() * shared.Height(); covered > most) {
            most = covered;
            best = &area;
        }
    }
    return *best;
}

std::optional<std::string> FileToOpenFromCommandTail(std::string_view tail) {
    if (tail.empty())
        return std::nullopt;
    // A lone quote has the same front and back and size 1, so the size check refuses it.
    if (tail.front() == '"' && tail.back() == '"') {
        if (tail.size() < 2)
            return std::nullopt;
        tail = tail.substr(1, tail.size() - 2);
    }
    if (tail.empty())
        return std::nullopt;
    std::string path(tail);
    std::string ext = CFileName(path).GetExtension();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only the prj test uses the lowercased extension; GetTypeFromExtension is given the path as
    // it stands.
    if (GetTypeFromExtension(path) != kFormatUnknown || ext == "prj")
        return path;
    return std::nullopt;
}

std::string CommandTailFromArgs(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return tail;
}
