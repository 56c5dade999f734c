#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Rules of the start-up that need no window, kept apart so the frame only
// applies their results.

struct WindowRect {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    long long Width() const { return right - left; }
    long long Height() const { return bottom - top; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The rectangle of a first start.
inline constexpr WindowRect kDefaultWindowRect{100, 100, 800, 600};

// What a window manager adds around a window's client area.
struct FrameMargins {
    long long left = 0, top = 0, right = 0, bottom = 0;
};

// Where the main window goes, framed whole inside area (the free area of the
// screen it was on): the stored rectangle, made smaller where area cannot
// hold it and moved in where it passes an edge; the same size centred on
// area on a first start or when it lay off every screen. A stored rectangle
// with no area (hand-edited) counts as the default one.
WindowRect PlaceMainWindow(const WindowRect& stored, bool firstStart, const WindowRect& area,
                           const FrameMargins& frame = {});

// The area, of the free areas of a session's screens (the primary's first),
// that the stored rectangle overlaps most; the first when it overlaps none.
// areas holds one at least.
const WindowRect& ScreenAreaOf(const WindowRect& stored, const std::vector<WindowRect>& areas);

// The command tail as one path: surrounding double quotes removed; a lone quote
// is no path. The path is returned when its type is a known image type or its
// extension is "prj" (any case); otherwise there is nothing to open.
std::optional<std::string> FileToOpenFromCommandTail(std::string_view tail);

// The tail of a command line as the program always took it: the arguments
// after the program name joined by single blanks.
std::string CommandTailFromArgs(int argc, const char* const* argv);
