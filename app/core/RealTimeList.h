#pragma once

#include <string>
#include <string_view>
#include <vector>

// The list the acquisition program leaves behind: one record per line, an
// action letter, a project letter and the full path of a file it saved.
struct RealTimeRecord {
    char action = 0;  // 'O': open the file
    char project = 0; // 'A': add it to the project
    std::string name;
};

struct RealTimeList {
    std::vector<RealTimeRecord> records;
    // Names refused as too long, in file order, for the log.
    std::vector<std::string> skipped;
};

// The longest name a record may carry.
inline constexpr std::size_t kRealTimeNameMax = 255;
// Bytes of the list read at most; the rest is ignored.
inline constexpr std::size_t kRealTimeListMax = 4u << 20;

// Letters are separated by blanks or tabs; the name runs to the end of its
// line (LF or CR LF) without its trailing blanks, so a path with blanks stays
// whole. Blank lines are passed over. Reading stops at the first incomplete
// record: one that ends before its second letter or has an empty name. A name
// longer than kRealTimeNameMax is skipped and reading goes on.
RealTimeList ParseRealTimeList(std::string_view text);

// The list in a file; empty when it cannot be read.
RealTimeList ReadRealTimeList(const std::string& path);
