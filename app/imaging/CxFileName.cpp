/*
 * Splits a path into folder, name and extension once, at construction, and answers every later
 * question from those parts. Type queries lowercase the extension and look it up in a fixed table.
 * IsThermalFile also reads the head of JPEG files, and caches each answer per path under a mutex,
 * keyed by a stamp of the file's identity and times. The companion lookups build candidate names
 * from the parts and keep the first that exists on disk.
 */
#include "app/imaging/CxFileName.h"

#include "app/imaging/IrExif.h"
#include "app/imaging/RegularFile.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

struct ExtType {
    std::string_view ext;
    int type;
};

// Searched linearly, and the first matching entry wins; "avi" is checked before the table. Only
// the entries with ids 1 to 3 count as thermal for GetThermalFileType.
constexpr std::array<ExtType, 27> kExtTypes{{
    {"sit", 1},  {"six", 1},   {"eir", 1},  {"sat", 2},  {"flr", 3},  {"fff", 3},  {"bmp", 4},
    {"gif", 5},  {"jpg", 6},   {"jpeg", 6}, {"tif", 7},  {"tiff", 7}, {"png", 8},  {"tga", 9},
    {"pcx", 10}, {"wbmp", 11}, {"j2k", 12}, {"jp2", 12}, {"j2c", 13}, {"jpc", 13}, {"pgx", 14},
    {"pnm", 15}, {"pgm", 15},  {"ppm", 15}, {"ras", 16}, {"svt", 17}, {"svx", 17},
}};

} // namespace

// The split is at the last '/', then at the last '.' of what follows it, so dots in folder names
// are ignored. "/a/b.c/IR_0001.fff" gives dir "/a/b.c/", name "IR_0001" and ext ".fff". A file
// called ".hidden" gets an empty name and ext ".hidden". The drive is never set.
CxFileName::CxFileName(const std::string& path) : m_path(path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    m_dir = path.substr(0, nameStart);
    const std::string file = path.substr(nameStart);
    const std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos) {
        m_name = file;
    } else {
        m_name = file.substr(0, dot);
        m_ext = file.substr(dot);
    }
}

// Only ASCII letters change; other bytes pass through, so a non-ASCII extension matches no table
// entry.
std::string CxFileName::GetExtensionLower() const {
    std::string ext = GetExtension();
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

// stat follows links, so a dangling link counts as absent, while a folder counts as present.
bool CxFileName::Exist() const {
    if (m_path.empty()) {
        return false;
    }
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0;
}

// An empty or unknown extension falls through to 0.
int CxFileName::GetTypeFromExt() const {
    const std::string ext = GetExtensionLower();
    if (ext == "avi") {
        return 18;
    }
    for (const ExtType& e : kExtTypes) {
        if (e.ext == ext) {
            return e.type;
        }
    }
    return 0;
}

int CxFileName::GetThermalFileType() const {
    const int type = GetTypeFromExt();
    return type >= 1 && type <= 3 ? type : -1;
}

bool CxFileName::IsThermalExt() const {
    return GetThermalFileType() > 0;
}

bool CxFileName::IsThermalSeqExt() const {
    return GetTypeFromExt() == 17;
}

bool CxFileName::IsVideoExt() const {
    return GetTypeFromExt() == 18;
}

bool CxFileName::IsFlirExt() const {
    return GetTypeFromExt() == 3;
}

// Reads at most 4 MiB from the start; a file that cannot be read is reported as plain.
int CxFileName::IsWithIR_Exif() const {
    // The radiometric segments come before the image data; a few megabytes
    // hold them in every camera file.
    constexpr std::size_t kHeadBytes = 4u << 20;
    std::vector<std::uint8_t> head;
    if (!regular_file::ReadHead(m_path, kHeadBytes, head)) {
        return irexif::kPlain;
    }
    return irexif::Detect(head);
}

namespace {

// The file a path names as it stands: another file put in its place (even
// of the same size and with its modification time kept) is another inode,
// and a rewrite in place moves the change time, which no tool can set.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    // The -1 defaults never equal a real stamp, so an unfilled stamp matches nothing.
    long long size = -1;
    long long mtimeNs = -1;
    long long ctimeNs = -1;
    bool operator==(const FileStamp&) const = default;
};

// What is known of a file's content, valid while its stamp stays.
struct ThermalAnswer {
    FileStamp stamp;
    bool thermal = false;
};

std::mutex& ThermalCacheMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, ThermalAnswer>& ThermalCache() {
    static std::map<std::string, ThermalAnswer> cache;
    return cache;
}

} // namespace

// Only .jpg or .jpeg names lead to reading content, and a thermal extension answers at once. The
// lock is dropped while the file is read, so two threads can read the same file and both store an
// answer. Entries are replaced but never removed.
bool CxFileName::IsThermalFile() const {
    if (IsThermalExt()) {
        return true;
    }
    if (GetTypeFromExt() != 6) {
        return false;
    }
    struct stat st {};
    // A folder or device named .jpg is answered false, without being cached.
    if (::stat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const auto ns = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + static_cast<long long>(t.tv_nsec);
    };
    const FileStamp stamp{static_cast<unsigned long long>(st.st_dev),
                          static_cast<unsigned long long>(st.st_ino),
                          static_cast<long long>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
    {
        std::lock_guard lock(ThermalCacheMutex());
        const auto it = ThermalCache().find(m_path);
        if (it != ThermalCache().end() && it->second.stamp == stamp) {
            return it->second.thermal;
        }
    }
    // Only the FFF kind counts, so a NEC-kind JPEG is cached as not thermal.
    const bool thermal = IsWithIR_Exif() == irexif::kFff;
    std::lock_guard lock(ThermalCacheMutex());
    ThermalCache()[m_path] = ThermalAnswer{stamp, thermal};
    return thermal;
}

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

bool StartsWithLower(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && LowerAscii(s.substr(0, prefix.size())) == prefix;
}

bool EndsWithLower(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && LowerAscii(s.substr(s.size() - suffix.size())) == suffix;
}

bool IsUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string IfExists(const std::string& path) {
    return CxFileName(path).Exist() ? path : std::string();
}

} // namespace

std::string CxFileName::GetFLIR_VisibleWOExt() const {
    // The check guarantees at least two characters, so m_name[0] is in range. "IR_0001" gives
    // "DC_0001", and "ir_0001" gives "dc_0001".
    if (!StartsWithLower(m_name, "ir")) {
        return {};
    }
    const std::string prefix = IsUpperAscii(m_name[0]) ? "DC" : "dc";
    return m_drive + m_dir + prefix + m_name.substr(2);
}

std::string CxFileName::GetFLIR2_VisibleWOExt() const {
    if (!StartsWithLower(m_name, "flir")) {
        return {};
    }
    std::string digits = m_name.substr(4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return {};
    }
    // Decimal increment on the text, so any number of digits works.
    std::size_t i = digits.size();
    while (i > 0) {
        --i;
        if (digits[i] != '9') {
            ++digits[i];
            break;
        }
        digits[i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
        }
    }
    return m_drive + m_dir + m_name.substr(0, 4) + digits;
}

std::string CxFileName::GetLegacyVisible() const {
    if (GetExtensionLower() != "eir") {
        return {};
    }
    const std::string base = GetPathName_WOExt();
    // Drops the trailing "I" or "i" of the name: "shotI.eir" tries "shotV.jpg" before "shotI.jpg".
    if (EndsWithLower(m_name, "i")) {
        std::string hit = IfExists(base.substr(0, base.size() - 1) + "V.jpg");
        if (!hit.empty()) {
            return hit;
        }
    }
    return IfExists(base + ".jpg");
}

std::string CxFileName::GetVisibleCompanion() const {
    if (!IsThermalExt()) {
        return {};
    }
    std::string result;
    // For FLIR files an existing "flir" companion replaces an "ir" one. A FLIR file matching
    // neither scheme returns empty, without trying the generic names below.
    if (IsFlirExt()) {
        if (StartsWithLower(m_name, "ir")) {
            result = IfExists(GetFLIR_VisibleWOExt() + ".jpg");
        }
        if (StartsWithLower(m_name, "flir")) {
            const std::string flir2 = GetFLIR2_VisibleWOExt();
            std::string second = flir2.empty() ? std::string() : IfExists(flir2 + ".jpg");
            if (!second.empty()) {
                result = std::move(second);
            }
        }
        return result;
    }
    const std::string base = GetPathName_WOExt();
    // Sets result only while it is still empty, so the earliest existing candidate is kept.
    auto firstOf = [&](const std::string& candidate) {
        if (result.empty()) {
            result = IfExists(candidate);
        }
    };
    if (EndsWithLower(base, "ir")) {
        // "a/shotIR.sit" tries "a/shotVB.jpg" first.
        firstOf(base.substr(0, base.size() - 2) + "VB.jpg");
    }
    firstOf(base + ".jpg");
    firstOf(base + ".bmp");
    // The "xV" photograph of an "xI" shot wins over the plain names.
    if (EndsWithLower(base, "i")) {
        std::string hit = IfExists(base.substr(0, base.size() - 1) + "V.jpg");
        if (!hit.empty()) {
            result = std::move(hit);
        }
    }
    // Tried only when no earlier candidate exists.
    firstOf(base + ".VIS.jpeg");
    return result;
}
