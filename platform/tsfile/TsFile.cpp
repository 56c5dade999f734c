/*
 * Reads and writes fixed-layout thermal sequence files: a little-endian file header of 64 to 1040
 * bytes, then one record per frame with a 1024-byte frame header and the pixel values. OpenHeader
 * opens the path and ReadHeader checks the header and that the file is long enough for the frame
 * count it announces, so each public reader starts from a checked Header. TsWriteFile builds the
 * whole file in a temporary and commits it only when every write, the flush and the close succeed.
 * Each call opens its own stream, which File closes on every return path.
 */
#include "platform/tsfile/TsFile.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/ByteOrder.h"
#include "app/imaging/RegularFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr char kMagic[8] = {'O', 'R', 'X', 'S', 'V', 'T', '\r', '\n'};
constexpr std::uint16_t kVersion = 1;
// One frame on disk is 1024 header bytes plus 320 x 240 x 2 pixel bytes, 154,624 in all, so frame
// k starts at header size + k x 154,624.
constexpr std::uint64_t kRecordSize = kTsFrameHeaderSize + kTsPixelBytes;

// Deleter for File; unique_ptr calls it only for a non-null stream, so a failed open needs no
// special case.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Parsed fields plus the raw header; bytes has room for the largest allowed header, so the
// optional tail is read in place and copied out whole.
struct Header {
    std::uint16_t size = 0;
    std::int32_t period = 0, fps = 0, count = 0;
    std::uint8_t bytes[kTsMaxFileHeader]{};
};

// Rejects offsets that would turn negative as off_t before seeking; callers report a false result
// as truncation.
bool Seek(std::FILE* f, std::uint64_t offset) {
    return offset <= static_cast<std::uint64_t>(INT64_MAX) &&
           fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Leaves the position at the end of the file, so callers must seek before reading again; a failed
// seek or tell gives 0, which makes any header look truncated.
std::uint64_t FileSize(std::FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0)
        return 0;
    const off_t end = ftello(f);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

// Reads and checks the header; the file must hold every frame it announces.
int ReadHeader(std::FILE* f, Header& h) {
    // A short first read at end of file means the file is too small to be a sequence, while any
    // other short read is a read error. Fields sit at fixed offsets: version 8, header size 10,
    // width 12, height 14, period 16, fps 20, count 24.
    if (std::fread(h.bytes, 1, kTsMinFileHeader, f) != kTsMinFileHeader)
        return std::feof(f) ? kTsNotSequence : kTsCannotOpen;
    if (std::memcmp(h.bytes, kMagic, sizeof kMagic) != 0)
        return kTsNotSequence;
    h.size = LoadLE<std::uint16_t>(h.bytes + 10);
    if (LoadLE<std::uint16_t>(h.bytes + 8) != kVersion || h.size < kTsMinFileHeader ||
        h.size > kTsMaxFileHeader || LoadLE<std::uint16_t>(h.bytes + 12) != kTsWidth ||
        LoadLE<std::uint16_t>(h.bytes + 14) != kTsHeight)
        return kTsBadHeader;
    h.period = LoadLE<std::int32_t>(h.bytes + 16);
    h.fps = LoadLE<std::int32_t>(h.bytes + 20);
    h.count = LoadLE<std::int32_t>(h.bytes + 24);
    if (h.count < 0)
        return kTsBadHeader;
    // The header may be longer than the 64 fixed bytes; its tail is read now, before FileSize
    // moves the position to the end.
    const std::size_t rest = h.size - kTsMinFileHeader;
    if (rest > 0 && std::fread(h.bytes + kTsMinFileHeader, 1, rest, f) != rest)
        return kTsTruncated;
    // The product is done in 64 bits, so even a count of INT32_MAX cannot overflow. Example: a
    // 64-byte header and 2 frames need at least 64 + 2 x 154,624 = 309,312 bytes.
    if (FileSize(f) < h.size + kRecordSize * static_cast<std::uint64_t>(h.count))
        return kTsTruncated;
    return kTsOk;
}

// On success the stream stays open in the caller's File and closes when the caller returns.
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
    // Copies exactly the stored header size, 64 to 1040 bytes, so dest must hold up to
    // kTsMaxFileHeader.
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
    // The seek is needed because ReadHeader left the position at end of file. Example: header 64
    // and index 1 give 64 + 154,624 = 154,688.
    const std::uint64_t at = h.size + kRecordSize * static_cast<std::uint64_t>(index);
    if (!Seek(file.get(), at) ||
        std::fread(header, 1, kTsFrameHeaderSize, file.get()) != kTsFrameHeaderSize ||
        std::fread(pixels, 1, kTsPixelBytes, file.get()) != kTsPixelBytes)
        return kTsTruncated;
    return kTsOk;
}

int TsWriteFile(const char* path, int period, int fps, const std::vector<TsFrame>& frames) {
    // Every frame is checked before anything is created, so a bad argument leaves no temporary and
    // no partial file. A frame header may be shorter than 1024 bytes but not longer, and values
    // must number exactly 76,800.
    if (path == nullptr || frames.size() > static_cast<std::size_t>(INT32_MAX))
        return kTsBadArgument;
    for (const TsFrame& frame : frames)
        if (frame.header.size() > kTsFrameHeaderSize ||
            frame.values.size() != std::size_t{kTsWidth} * kTsHeight)
            return kTsBadArgument;

    AtomicFileTemp temp(path);
    if (!temp.Ok())
        return kTsCannotWrite;
    File file(std::fopen(temp.TempPath().c_str(), "wb"));
    if (!file)
        return kTsCannotWrite;
    std::uint8_t head[kTsMinFileHeader]{};
    std::memcpy(head, kMagic, sizeof kMagic);
    StoreLE<std::uint16_t>(head + 8, kVersion);
    // Written files always use the minimal 64-byte header; bytes 28 to 63 stay zero.
    StoreLE<std::uint16_t>(head + 10, kTsMinFileHeader);
    StoreLE<std::uint16_t>(head + 12, kTsWidth);
    StoreLE<std::uint16_t>(head + 14, kTsHeight);
    StoreLE<std::int32_t>(head + 16, period);
    StoreLE<std::int32_t>(head + 20, fps);
    StoreLE<std::int32_t>(head + 24, static_cast<std::int32_t>(frames.size()));
    bool ok = std::fwrite(head, 1, sizeof head, file.get()) == sizeof head;
    std::vector<std::uint8_t> record(kRecordSize);
    for (const TsFrame& frame : frames) {
        if (!ok)
            break;
        // Clearing the reused record pads a short frame header with zeros instead of leaving bytes
        // of the previous frame.
        std::fill(record.begin(), record.end(), 0);
        std::memcpy(record.data(), frame.header.data(), frame.header.size());
        std::uint8_t* p = record.data() + kTsFrameHeaderSize;
        for (std::uint16_t v : frame.values) {
            StoreLE<std::uint16_t>(p, v);
            p += 2;
        }
        ok = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
    }
    // Flush and close run even after a failed write because the call sits left of &&. release
    // hands the stream to fclose, so the deleter does not close it a second time.
    ok = std::fflush(file.get()) == 0 && ok;
    ok = std::fclose(file.release()) == 0 && ok;
    std::string error;
    // Commit runs only when every step succeeded, and its error text is not passed on.
    return ok && temp.Commit(error) ? kTsOk : kTsCannotWrite;
}
