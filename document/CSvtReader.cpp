/*
 * Reads frame sequences from .svt files through the TsFile calls, and from .svx files by reading
 * their header and fixed-size frame records directly. One buffer holds the frame header, the
 * pixels and the file header at fixed offsets. m_kind is 0 for .svt, 1 for large .svx frames and 2
 * for 320 x 240 ones, and it picks the frame size, the dimensions and the number of bytes decoded.
 * Open checks the header's counts, reads the start frame and decodes it into the image. After a
 * successful open, ReadFrame and GetFrameImage reread frames by path, and NextFrame, StepFrame and
 * LastFrame move m_currentFrame within the sequence.
 */
#include "document/CSvtReader.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/RegularFile.h"
#include "platform/thalix/CxImage.h"
#include "platform/tsfile/TsFile.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {
// The stream is closed whenever File goes out of scope, so each early return in ReadAt releases
// it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kSvxHeaderBytes = 48;

// Reads exactly size bytes at offset of a file opened for this read alone.
bool ReadAt(const std::string& path, std::uint64_t offset, void* dest, std::size_t size) {
    regular_file::Result opened;
    File f(regular_file::OpenStream(path, opened));
    // An offset above LLONG_MAX is refused before it is cast to the signed off_t. A short read
    // also fails.
    if (!f || offset > static_cast<std::uint64_t>(LLONG_MAX) ||
        fseeko(f.get(), static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(dest, 1, size, f.get()) == size;
}
} // namespace

CSvtReader::CSvtReader() = default;

CSvtReader::~CSvtReader() {
    FreeBuffer();
}

// The three pointers are views into the one buffer, so each read fills them in place. m_kind
// returns to 0 until a header says otherwise.
void CSvtReader::AllocBuffer() {
    // Zeroed: the decoder may look at sequence information no file filled.
    m_buffer = std::make_unique<std::uint8_t[]>(kBufferSize);
    m_frameHeader = m_buffer.get();
    m_pixels = m_buffer.get() + kFrameHeaderSize;
    m_fileHeader = m_buffer.get() + kFileHeaderOffset;
    m_kind = 0;
}

void CSvtReader::FreeBuffer() {
    m_buffer.reset();
    m_frameHeader = m_pixels = m_fileHeader = nullptr;
    m_kind = 0;
}

// A nonzero period is multiplied by 1000 and clamped to the int range, so 2 gives 2000. Otherwise
// the fps is used, with truncation, so 30 gives 33. When both are zero the result is 0.
int CSvtReader::IntervalFrom(int period, int fps) {
    if (period != 0) {
        const long long ms = static_cast<long long>(period) * 1000;
        return ms > INT_MAX ? INT_MAX : ms < INT_MIN ? INT_MIN : static_cast<int>(ms);
    }
    if (fps > 0)
        return static_cast<int>(1.0 / fps * 1000.0);
    return 0;
}

std::size_t CSvtReader::GetFrameBytes() const {
    return m_kind == 1 ? kLargeFrameBytes : kSmallFrameBytes;
}

// The buffer is allocated on the first open and reused after that. A null image or any other
// extension fails without a message. On failure the frame state is cleared, so ReadFrame returns
// null.
bool CSvtReader::Open(const std::string& path, CxImage* image, int start) {
    if (!m_buffer)
        AllocBuffer();
    const std::string ext = CxFileName(path).GetExtensionLower();
    int period = 0, fps = 0, count = 0;
    bool ok = false;
    if (image != nullptr) {
        if (ext == "svt")
            ok = OpenSvt(path, image, start, period, fps, count);
        else if (ext == "svx")
            ok = OpenSvx(path, image, start, period, fps, count);
    }
    if (ok) {
        m_frameInterval = IntervalFrom(period, fps);
        m_frameCount = count;
        m_currentFrame = start;
        m_path = path;
        m_open = true;
        return true;
    }
    m_frameInterval = m_frameCount = m_currentFrame = 0;
    m_open = false;
    m_path.clear();
    return false;
}

namespace {
// What the header announces must describe at least one frame, a period
// that is not negative and a start frame among the frames.
bool Plausible(CxImage* image, int period, int count, int start) {
    if (count < 1)
        return image->Fail("sequence without frames");
    if (period < 0)
        return image->Fail("sequence with a negative frame period");
    // For example, with count 10 only start frames 0 to 9 are accepted.
    if (start < 0 || start >= count)
        return image->Fail("sequence has no frame " + std::to_string(start));
    return true;
}
} // namespace

bool CSvtReader::OpenSvt(const std::string& path, CxImage* image, int start, int& period, int& fps,
                         int& count) {
    // TsGetFileInfo fills in the period, fps and count, and its return code goes into the message.
    if (int rc = TsGetFileInfo(path.c_str(), &period, &fps, &count); rc != kTsOk)
        return image->Fail("sequence file not readable (code " + std::to_string(rc) + ")");
    if (!Plausible(image, period, count, start))
        return false;
    if (int rc = TsReadFileHeader(path.c_str(), m_fileHeader); rc != kTsOk)
        return image->Fail("sequence header not readable (code " + std::to_string(rc) + ")");
    if (int rc = TsReadFrame(path.c_str(), start, m_frameHeader, m_pixels); rc != kTsOk)
        return image->Fail("sequence frame not readable (code " + std::to_string(rc) + ")");
    m_kind = 0;
    return Decode(image, 0);
}

bool CSvtReader::OpenSvx(const std::string& path, CxImage* image, int start, int& period, int& fps,
                         int& count) {
    // The header read also sets m_frameSize and m_kind, which ReadInto uses right after.
    if (!ReadSvxHeader(path, period, fps, count))
        return image->Fail("sequence file not readable");
    if (!Plausible(image, period, count, start))
        return false;
    if (!ReadInto(path, start, m_kind))
        return image->Fail("sequence frame " + std::to_string(start) + " is incomplete");
    return Decode(image, m_kind);
}

bool CSvtReader::ReadSvxHeader(const std::string& path, int& period, int& fps, int& count) {
    std::uint8_t h[kSvxHeaderBytes];
    if (!ReadAt(path, 0, h, sizeof h))
        return false;
    // The header fields are little-endian and sit at fixed offsets: width at 2, height at 4, fps
    // at 12, period at 14 and the frame count at 16.
    const int width = LoadLE<std::int16_t>(h + 2), height = LoadLE<std::int16_t>(h + 4);
    fps = LoadLE<std::int16_t>(h + 12);
    period = LoadLE<std::int16_t>(h + 14);
    count = LoadLE<std::int32_t>(h + 16);
    // The camera model tag of the first frame (file offset 90) selects
    // nothing: the frame size alone gives the kind.
    if (width == 320 && height == 240) {
        m_frameSize = kSvxSmallRecord;
        m_kind = 2;
    } else {
        m_frameSize = kSvxLargeRecord;
        m_kind = 1;
    }
    return true;
}

bool CSvtReader::ReadSvxStamp(const std::string& path, int frame) {
    // The record offset is kSvxFirstFrame + m_frameSize * frame. It is computed in 64 bits so that
    // high frame numbers cannot overflow.
    const std::uint64_t at = kSvxFirstFrame + std::uint64_t(m_frameSize) * std::uint64_t(frame);
    return ReadAt(path, at, m_fileHeader, 4);
}

bool CSvtReader::ReadSvxFrame(const std::string& path, int frame) {
    const std::uint64_t at = kSvxFirstFrame + std::uint64_t(m_frameSize) * std::uint64_t(frame);
    // The frame header is followed by width × height × 2 bytes of values.
    const std::size_t values = std::size_t(Width(m_kind)) * Height(m_kind) * 2;
    return ReadAt(path, at, m_frameHeader, kFrameHeaderSize + values);
}

bool CSvtReader::ReadInto(const std::string& path, int frame, int kind) {
    if (kind == 0)
        return TsReadFrame(path.c_str(), frame, m_frameHeader, m_pixels) == kTsOk;
    // In a 640 x 480 frame the stamp's place lies among the values.
    if (kind == 2 && !ReadSvxStamp(path, frame))
        return false;
    return ReadSvxFrame(path, frame);
}

// The decode length counts from the frame header at the buffer's start. Only kind 1 uses the large
// size.
bool CSvtReader::Decode(CxImage* image, int kind) {
    if (!image->Create(Width(kind), Height(kind), 8, kFormatIr))
        return false;
    CxMemFile mem(m_buffer.get(), kind == 1 ? kLargeFrameBytes : kSmallFrameBytes);
    return image->DecodeRT(&mem, 1, GetDecodeFlag());
}

// A negative frame means the current one, and this does not move m_currentFrame. The pointer
// returned is the buffer's start, where the frame header lies, not the pixels.
std::uint8_t* CSvtReader::ReadFrame(int frame) {
    if (!m_open || !m_buffer)
        return nullptr;
    if (frame < 0)
        frame = m_currentFrame;
    if (frame >= m_frameCount)
        return nullptr;
    return ReadInto(m_path, frame, m_kind) ? m_buffer.get() : nullptr;
}

int CSvtReader::GetFrameImage(CxImage* image, int frame) {
    if (image == nullptr || ReadFrame(frame) == nullptr)
        return 0;
    if (!image->Create(Width(m_kind), Height(m_kind), 8, kFormatIr))
        return 0;
    // Decodes straight from the buffer, with the same length that Decode picks for the kind.
    return image->DecodeRT(m_buffer.get(), GetFrameBytes(), 1, GetDecodeFlag()) ? 1 : 0;
}

bool CSvtReader::NextFrame() {
    // This returns false on the last frame, and also when no sequence is open, since the count is
    // then 0.
    if (m_currentFrame >= m_frameCount - 1)
        return false;
    ++m_currentFrame;
    return true;
}

void CSvtReader::StepFrame(int step) {
    // The sum is taken in 64 bits and clamped to the range 0 to count-1. From frame 8 of 10, a
    // step of 5 gives 9 and a step of -20 gives 0.
    const long long next = static_cast<long long>(m_currentFrame) + step;
    m_currentFrame = static_cast<int>(next < 0                  ? 0
                                      : next > m_frameCount - 1 ? m_frameCount - 1
                                                                : next);
    // With no frames the upper clamp gives -1, and this brings it back to 0.
    if (m_currentFrame < 0)
        m_currentFrame = 0;
}

void CSvtReader::LastFrame() {
    // An empty sequence leaves the current frame at 0.
    m_currentFrame = m_frameCount > 0 ? m_frameCount - 1 : 0;
}
