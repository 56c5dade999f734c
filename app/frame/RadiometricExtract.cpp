#include "app/core/CFileName.h"
#include "app/frame/CMainFrame.h"
#include "app/imaging/CxFileName.h"
#include "platform/thalix/AtomicFile.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <array>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kMaxEntries = 32;

// The header's version field (offset 20) lies between 100 and 199 in the
// order the block was written; cameras write it either way.
bool HeaderIsBigEndian(const std::uint8_t* header) {
    const std::uint32_t be = (std::uint32_t{header[20]} << 24) | (std::uint32_t{header[21]} << 16) |
                             (std::uint32_t{header[22]} << 8) | header[23];
    const std::uint32_t le = (std::uint32_t{header[23]} << 24) | (std::uint32_t{header[22]} << 16) |
                             (std::uint32_t{header[21]} << 8) | header[20];
    const auto valid = [](std::uint32_t v) { return v >= 100 && v < 200; };
    return valid(be) || !valid(le);
}

// Brings a field of the block's order into the machine's order.
void ToHost(std::uint8_t* field, std::size_t n, bool bigEndian) {
    if (bigEndian == (std::endian::native == std::endian::big))
        return;
    CMainFrame::SwapBytes(field, n);
}

std::uint32_t Host32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t Host16(const std::uint8_t* p) {
    std::uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

std::string DefaultTarget(const std::string& source, const std::string& target, const char* ext) {
    return target.empty() ? CxFileName(source).GetPathName_WOExt() + ext : target;
}

} // namespace

void CMainFrame::SwapBytes(std::uint8_t* bytes, std::size_t n) {
    if (!bytes || n < 2)
        return;
    for (std::size_t i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(bytes[i], bytes[j]);
}

bool CMainFrame::CheckFFFIndex(FFFfile* fff) {
    if (!fff || fff->bytes.size() < kHeaderSize)
        return false;
    std::array<std::uint8_t, kHeaderSize> header{};
    std::memcpy(header.data(), fff->bytes.data(), kHeaderSize);
    const bool big = HeaderIsBigEndian(header.data());
    for (const std::size_t at : {20, 24, 28, 32, 52, 56, 60})
        ToHost(header.data() + at, 4, big);
    for (std::size_t at = 36; at <= 50; at += 2)
        ToHost(header.data() + at, 2, big);
    const std::uint32_t count = Host32(header.data() + 28);

    fff->pos = kHeaderSize;
    bool found = false;
    std::array<std::uint8_t, kEntrySize> entry{};
    for (std::size_t i = 0; i < count && i < kMaxEntries; ++i) {
        // A count larger than the block is cut at the block's end.
        if (fff->bytes.size() - fff->pos < kEntrySize)
            break;
        std::memcpy(entry.data(), fff->bytes.data() + fff->pos, kEntrySize);
        ToHost(entry.data(), 2, big);
        ToHost(entry.data() + 2, 2, big);
        for (std::size_t at = 4; at < kEntrySize; at += 4)
            ToHost(entry.data() + at, 4, big);
        if (Host16(entry.data()) == 1)
            found = true;
        fff->pos += kEntrySize;
    }
    return found;
}

bool CMainFrame::ExtractRadiometricFFF(const std::string& source, const std::string& target,
                                       bool overwrite) {
    const CxFileName sourceName(source);
    if (sourceName.GetTypeFromExt() != kFormatJpg)
        return false;
    const std::string path = DefaultTarget(source, target, ".flr");
    if (!overwrite && CFileName(path).Exist())
        return false;
    if (sourceName.IsWithIR_Exif() != 1)
        return false;
    CxImage image;
    if (!image.Load(source, kFormatJpg) || !image.IsWithFFF_DATA()) {
        theApp.WriteLog("ExtractRadiometricFFF: " + source + ": " + image.GetLastError());
        return false;
    }
    FFFfile* fff = image.GetFFFData();
    if (!fff || fff->bytes.empty() || !CheckFFFIndex(fff))
        return false;
    std::string error;
    if (!WriteFileAtomically(path, fff->bytes.data(), fff->bytes.size(), error)) {
        // Unlike the old behaviour, a failed write is not reported as success.
        theApp.WriteLog("ExtractRadiometricFFF: " + error);
        return false;
    }
    return true;
}

bool CMainFrame::ExtractRadiometricNEC(const std::string& source, const std::string& target,
                                       bool overwrite) {
    const CxFileName sourceName(source);
    if (sourceName.GetTypeFromExt() != kFormatJpg)
        return false;
    const std::string path = DefaultTarget(source, target, ".eir");
    if (!overwrite && CFileName(path).Exist())
        return false;
    CxImage image;
    if (!image.Load(source, kFormatJpg)) {
        theApp.WriteLog("ExtractRadiometricNEC: " + source + ": " + image.GetLastError());
        return false;
    }
    const type_NECfile* nec = image.GetNECData();
    if (!nec || nec->flag == 0)
        return false;
    if (!image.write_jpgNEC2EIR(path)) {
        theApp.WriteLog("ExtractRadiometricNEC: " + path + ": " + image.GetLastError());
        return false;
    }
    return true;
}
