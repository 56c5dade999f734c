#include "platform/tsfile/TsFile.h"

#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kMagic[8] = {'O', 'R', 'X', 'S', 'V', 'T', '\r', '\n'};
constexpr std::uint16_t kVersion = 1;
constexpr std::uint64_t kRecordSize = kTsFrameHeaderSize + kTsPixelBytes;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::int32_t I32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
}
void PutU16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutI32(std::uint8_t* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Header {
    std::uint16_t size = 0;
    std::int32_t period = 0, fps = 0, count = 0;
    std::uint8_t bytes[kTsMaxFileHeader]{};
};

bool Seek(std::FILE* f, std::uint64_t offset) {
    return offset <= static_cast<std::uint64_t>(INT64_MAX) &&
           fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t FileSize(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(f);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

// Reads and checks the header; the file must hold every frame it announces.
int ReadHeader(std::FILE* f, Header& h) {
    if (std::fread(h.bytes, 1, kTsMinFileHeader, f) != kTsMinFileHeader)
        return std::feof(f) ? kTsNotSequence : kTsCannotOpen;
    if (std::memcmp(h.bytes, kMagic, sizeof kMagic) != 0)
        return kTsNotSequence;
    h.size = U16(h.bytes + 10);
    if (U16(h.bytes + 8) != kVersion || h.size < kTsMinFileHeader || h.size > kTsMaxFileHeader ||
        U16(h.bytes + 12) != kTsWidth || U16(h.bytes + 14) != kTsHeight)
        return kTsBadHeader;
    h.period = I32(h.bytes + 16);
    h.fps = I32(h.bytes + 20);
    h.count = I32(h.bytes + 24);
    if (h.count < 0)
        return kTsBadHeader;
    const std::size_t rest = h.size - kTsMinFileHeader;
    if (rest > 0 && std::fread(h.bytes + kTsMinFileHeader, 1, rest, f) != rest)
        return kTsTruncated;
    if (FileSize(f) < h.size + kRecordSize * static_cast<std::uint64_t>(h.count))
        return kTsTruncated;
    return kTsOk;
}

int OpenHeader(const char* path, File& file, Header& h) {
    if (path == nullptr)
        return kTsBadArgument;
    regular_file::Result opened;
    file.reset(regular_file::OpenStream(path, opened));
    if (!file)
        return kTsCannotOpen;
    return ReadHeader(file.get(), h);
}

} // namespace

int TsGetFileInfo(const char* path, int* period, int* fps, int* count) {
    File file;
    Header h;
    if (const int rc = OpenHeader(path, file, h); rc != kTsOk)
        return rc;
    if (period)
        *period = h.period;
    if (fps)
        *fps = h.fps;
    if (count)
        *count = h.count;
    return kTsOk;
}

int TsReadFileHeader(const char* path, void* dest) {
    File file;
    Header h;
    if (dest == nullptr)
        return kTsBadArgument;
    if (const int rc = OpenHeader(path, file, h); rc != kTsOk)
        return rc;
    std::memcpy(dest, h.bytes, h.size);
    return kTsOk;
}

int TsReadFrame(const char* path, int index, void* header, void* pixels) {
    File file;
    Header h;
    if (header == nullptr || pixels == nullptr)
        return kTsBadArgument;
    if (const int rc = OpenHeader(path, file, h); rc != kTsOk)
        return rc;
    if (index < 0 || index >= h.count)
        return kTsBadIndex;
    const std::uint64_t at = h.size + kRecordSize * static_cast<std::uint64_t>(index);
    if (!Seek(file.get(), at) ||
        std::fread(header, 1, kTsFrameHeaderSize, file.get()) != kTsFrameHeaderSize ||
        std::fread(pixels, 1, kTsPixelBytes, file.get()) != kTsPixelBytes)
        return kTsTruncated;
    return kTsOk;
}

int TsWriteFile(const char* path, int period, int fps, const std::vector<TsFrame>& frames) {
    if (path == nullptr || frames.size() > static_cast<std::size_t>(INT32_MAX))
        return kTsBadArgument;
    for (const TsFrame& frame : frames)
        if (frame.header.size() > kTsFrameHeaderSize ||
            frame.values.size() != std::size_t{kTsWidth} * kTsHeight)
            return kTsBadArgument;

    const std::string target = path;
    const std::string temp = target + ".part";
    File file(std::fopen(temp.c_str(), "wb"));
    if (!file)
        return kTsCannotWrite;
    std::uint8_t head[kTsMinFileHeader]{};
    std::memcpy(head, kMagic, sizeof kMagic);
    PutU16(head + 8, kVersion);
    PutU16(head + 10, kTsMinFileHeader);
    PutU16(head + 12, kTsWidth);
    PutU16(head + 14, kTsHeight);
    PutI32(head + 16, period);
    PutI32(head + 20, fps);
    PutI32(head + 24, static_cast<std::int32_t>(frames.size()));
    bool ok = std::fwrite(head, 1, sizeof head, file.get()) == sizeof head;
    std::vector<std::uint8_t> record(kRecordSize);
    for (const TsFrame& frame : frames) {
        if (!ok)
            break;
        std::fill(record.begin(), record.end(), 0);
        std::memcpy(record.data(), frame.header.data(), frame.header.size());
        std::uint8_t* p = record.data() + kTsFrameHeaderSize;
        for (std::uint16_t v : frame.values) {
            PutU16(p, v);
            p += 2;
        }
        ok = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
    }
    ok = std::fflush(file.get()) == 0 && ok;
    ok = std::fclose(file.release()) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return kTsCannotWrite;
    }
    return kTsOk;
}
