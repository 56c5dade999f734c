#pragma once

#include <string>
#include <string_view>
#include <vector>

// The update site's list: one line per file, its name, a blank and its
// version in decimal text ("a.exe 2.05"); further fields are ignored.
struct UpdateList {
    std::vector<std::string> names;   // files newer than the running release, in list order
    float newest = 0;                 // version of the last of them (not the largest)
    std::vector<std::string> refused; // lines naming no bare file name, for the log
};

// Bytes of a list read at most; the rest is ignored.
inline constexpr std::size_t kUpdateListMax = 64u * 1024;

// A version, read as the C run time reads a decimal number but never with the
// user's locale: the leading number of the text, 0 when there is none
// ("1.999T7" reads as 1.999), narrowed to float.
float ReadVersion(std::string_view text);

// A name that can only mean a file in the download folder: not empty, no "/"
// or "\", no control character, not "." or "..".
bool IsBareFileName(std::string_view name);

// Lines end with LF or CR LF. A line counts when its version, compared as a
// float, is above running; an empty or one-field line reads as version 0. A
// counting line whose name is not a bare file name is refused, not counted.
UpdateList ParseUpdateList(std::string_view text, float running);
