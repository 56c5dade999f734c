#include "app/imaging/CxFileName.h"

#include "app/imaging/IrExif.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

struct ExtType {
    std::string_view ext;
    int type;
};

constexpr std::array<ExtType, 27> kExtTypes{{
    {"sit", 1},  {"six", 1},   {"eir", 1},  {"sat", 2},  {"flr", 3},  {"fff", 3},  {"bmp", 4},
    {"gif", 5},  {"jpg", 6},   {"jpeg", 6}, {"tif", 7},  {"tiff", 7}, {"png", 8},  {"tga", 9},
    {"pcx", 10}, {"wbmp", 11}, {"j2k", 12}, {"jp2", 12}, {"j2c", 13}, {"jpc", 13}, {"pgx", 14},
    {"pnm", 15}, {"pgm", 15},  {"ppm", 15}, {"ras", 16}, {"svt", 17}, {"svx", 17},
}};

} // namespace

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

std::string CxFileName::GetExtensionLower() const {
    std::string ext = GetExtension();
    for (char& c : ext) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return ext;
}

bool CxFileName::Exist() const {
    if (m_path.empty()) {
        return false;
    }
    struct stat st {};
    return ::stat(m_path.c_str(), &st) == 0;
}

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

bool CxFileName::IsThermalExt() const {
    const int type = GetTypeFromExt();
    return type >= 1 && type <= 3;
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

int CxFileName::IsWithIR_Exif() const {
    // The radiometric segments come before the image data; a few megabytes
    // hold them in every camera file.
    constexpr std::size_t kHeadBytes = 4u << 20;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        return irexif::kPlain;
    }
    std::vector<std::uint8_t> head(kHeadBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return irexif::Detect(head);
}
