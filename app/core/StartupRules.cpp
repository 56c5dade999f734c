#include "app/core/StartupRules.h"

#include "app/core/CFileName.h"
#include "app/core/FormatTable.h"

#include <algorithm>
#include <cctype>

WindowRect PlaceMainWindow(const WindowRect& stored, const WindowRect& virtualScreen) {
    const WindowRect r = stored.Width() > 0 && stored.Height() > 0 ? stored : kDefaultWindowRect;
    const bool overlaps =
        std::max(r.left, virtualScreen.left) < std::min(r.right, virtualScreen.right) &&
        std::max(r.top, virtualScreen.top) < std::min(r.bottom, virtualScreen.bottom);
    if (overlaps)
        return r;
    WindowRect centred;
    centred.left = virtualScreen.left + (virtualScreen.Width() - r.Width()) / 2;
    centred.top = virtualScreen.top + (virtualScreen.Height() - r.Height()) / 2;
    centred.right = centred.left + r.Width();
    centred.bottom = centred.top + r.Height();
    return centred;
}

std::optional<std::string> FileToOpenFromCommandTail(std::string_view tail) {
    if (tail.empty())
        return std::nullopt;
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
