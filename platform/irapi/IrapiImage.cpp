/*
 * Reads a radiometric image file laid out as zero or more whole BMP pictures, then an eight-byte
 * marker, a 32-bit block length, the data block and a CRC-32 of that block. The path constructor
 * first reads only the headers through pread, so it can refuse a matrix over the caller's limit
 * with TooLarge before loading the file. Both constructors then run Parse, which turns every
 * failure into Exception. ParseBlock splits off the pictures, checks the block, fills the shot
 * fields and the float matrix, and decodes the picture the block names as visible. Reader keeps
 * every field read inside its span.
 */
#include "platform/irapi/IrapiImage.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/RegularFile.h"

#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace irapi {
namespace {
constexpr char kMagic[8] = {'T', 'S', 'T', 'B', 'M', 'T', '0', '1'};
constexpr std::size_t kBmpHeader = 54;
// Largest width or height accepted, both for the temperature matrix and for the visible picture.
constexpr std::uint32_t kMaxSide = 8192;
constexpr std::size_t kMaxPictures = 16;
// Sixteen pictures of the largest size and the largest matrix fit with room.
constexpr std::uint64_t kMaxFileBytes = 2ull << 30;

// Reads the block fields in order, refusing any read past its end.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> b) : m_b(b) {}
    // Fields are little-endian; Need runs before the load, so a short block throws instead of
    // reading past the span.
    template <class T> T Get() {
        Need(sizeof(T));
        const T v = LoadLE<T>(m_b.data() + m_at);
        m_at += sizeof(T);
        return v;
    }
    // A text is a 16-bit length followed by that many bytes, with no terminator.
    std::string Text() {
        const auto n = Get<std::uint16_t>();
        Need(n);
        std::string s(reinterpret_cast<const char*>(m_b.data() + m_at), n);
        m_at += n;
        return s;
    }
    std::span<const std::uint8_t> Take(std::size_t n) {
        Need(n);
        const auto s = m_b.subspan(m_at, n);
        m_at += n;
        return s;
    }
    std::size_t Left() const { return m_b.size() - m_at; }

private:
    void Need(std::size_t n) const {
        // Written as a comparison with what is left, so a large n cannot overflow m_at + n.
        if (n > m_b.size() - m_at)
            throw Exception("file truncated in its data block");
    }
    std::span<const std::uint8_t> m_b;
    std::size_t m_at = 0;
};

using MatrixSize = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Width and height of the matrix of a payload, when its fields reach them.
MatrixSize MatrixSizeOf(std::span<const std::uint8_t> payload) {
    // Any short payload ends as nullopt, so callers treat an unreadable size as no size rather
    // than as a failure.
    try {
        Reader r(payload);
        // Steps over serial, time and the three floats (8 + 8 + 4 + 4 + 4 bytes), in the same
        // order ParseBlock reads them.
        r.Take(8 + 8 + 4 + 4 + 4);
        r.Text();
        r.Text();
        // The visible picture index, which comes just before width and height.
        r.Get<std::uint8_t>();
        const auto width = r.Get<std::uint32_t>();
        return std::make_pair(width, r.Get<std::uint32_t>());
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The same read from the file's headers alone: the pictures are stepped over
// by their lengths. Any doubt is left to the full read.
MatrixSize PeekMatrixSize(int fd, std::uint64_t size) {
    std::uint64_t at = 0;
    // at never passes size, because each length is checked against what is left; the loop stops at
    // the first bytes that are not "BM".
    for (std::size_t n = 0; n <= kMaxPictures; ++n) {
        std::uint8_t head[6];
        if (size - at < sizeof head || ::pread(fd, head, sizeof head, off_t(at)) != sizeof head)
            return std::nullopt;
        if (head[0] != 'B' || head[1] != 'M')
            break;
        const std::uint32_t length = LoadLE<std::uint32_t>(head + 2);
        // A length below the BMP header or past the file would fail the full read anyway, so no
        // size is reported.
        if (length < kBmpHeader || length > size - at)
            return std::nullopt;
        at += length;
    }
    // The longest possible prefix up to the height: serial 8, time 8, three floats 12, two texts
    // of at most 2 + 65535 bytes each, the picture index 1, width and height 8. At most 131111
    // bytes are read, however long the file is.
    constexpr std::size_t kFieldsBeforeValues = 8 + 8 + 12 + 2 + 65535 + 2 + 65535 + 1 + 8;
    std::vector<std::uint8_t> block(
        std::min<std::uint64_t>(size - at, sizeof kMagic + 4 + kFieldsBeforeValues));
    if (block.size() < sizeof kMagic + 4 ||
        ::pread(fd, block.data(), block.size(), off_t(at)) != ssize_t(block.size()) ||
        std::memcmp(block.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    // Skips the marker and the 4-byte length; the CRC is not checked here.
    return MatrixSizeOf(std::span<const std::uint8_t>(block).subspan(sizeof kMagic + 4));
}

void CheckMatrixSize(const MatrixSize& size, std::uint64_t maxValues) {
    // The product is taken in 64 bits. Example: 640 x 480 = 307200 against a limit of 100000
    // throws TooLarge carrying 640 and 480; with no size, nothing is refused.
    if (size && std::uint64_t{size->first} * size->second > maxValues)
        throw TooLarge("temperature matrix of " + std::to_string(size->first) + " x " +
                           std::to_string(size->second) + " values, more than " +
                           std::to_string(maxValues),
                       size->first, size->second);
}
} // namespace

Image::Image(const std::string& path, std::uint64_t maxValues) {
    regular_file::Result opened;
    const int fd = regular_file::Open(path, opened);
    if (fd < 0)
        throw Exception("cannot open " + path + ": " + opened.Reason());
    // A matrix beyond the caller's limit is refused before the file is read.
    struct stat st {};
    try {
        // If fstat fails the peek is skipped, and ParseBlock applies the limit instead.
        if (::fstat(fd, &st) == 0)
            CheckMatrixSize(PeekMatrixSize(fd, std::uint64_t(st.st_size)), maxValues);
    } catch (const Exception&) {
        ::close(fd);
        // The descriptor is closed before the exception leaves, because the read that would follow
        // is never reached.
        throw;
    }
    std::vector<std::uint8_t> bytes;
    // kMaxFileBytes caps the read, and a larger file gets its own message.
    const regular_file::Result read = regular_file::Read(fd, kMaxFileBytes, bytes);
    if (read.status == regular_file::Status::TooLarge)
        throw Exception("file too large: " + path);
    if (!read)
        throw Exception("cannot open " + path + ": " + read.Reason());
    Parse(bytes, maxValues);
}

// There is no peek here: the CheckMatrixSize call in ParseBlock applies the limit to the bytes in
// memory.
Image::Image(std::span<const std::uint8_t> bytes, std::uint64_t maxValues) {
    Parse(bytes, maxValues);
}

void Image::Parse(std::span<const std::uint8_t> bytes, std::uint64_t maxValues) {
    // Every failure leaves as this reader's exception, with its text.
    try {
        ParseBlock(bytes, maxValues);
    } catch (const Exception&) {
        // TooLarge and every other Exception pass through unchanged, so callers can still catch
        // TooLarge by type.
        throw;
    } catch (const std::bad_alloc&) {
        throw Exception("not enough memory");
    } catch (const std::exception& e) {
        // Other standard exceptions, such as those from the image decoder, keep their text behind
        // a prefix.
        throw Exception(std::string("cannot decode: ") + e.what());
    }
}

void Image::ParseBlock(std::span<const std::uint8_t> bytes, std::uint64_t maxValues) {
    // The pictures come first, each a whole BMP file whose header gives its length.
    std::vector<std::span<const std::uint8_t>> pictures;
    std::size_t at = 0;
    // Each picture starts with "BM" and carries its whole length at offset 2.
    while (bytes.size() - at >= 2 && bytes[at] == 'B' && bytes[at + 1] == 'M') {
        if (bytes.size() - at < kBmpHeader)
            throw Exception("picture truncated");
        const std::uint32_t size = LoadLE<std::uint32_t>(bytes.data() + at + 2);
        if (size < kBmpHeader || size > bytes.size() - at)
            throw Exception("picture with a wrong length");
        // A seventeenth picture is refused.
        if (pictures.size() == kMaxPictures)
            throw Exception("too many pictures");
        pictures.push_back(bytes.subspan(at, size));
        at += size;
    }
    // The marker and the 4-byte length must both be present.
    if (bytes.size() - at < sizeof kMagic + 8 ||
        std::memcmp(bytes.data() + at, kMagic, sizeof kMagic) != 0)
        throw Exception("not a radiometric image");
    at += sizeof kMagic;
    const std::uint32_t length = LoadLE<std::uint32_t>(bytes.data() + at);
    at += 4;
    // The four bytes after the block hold its CRC; the subtraction cannot wrap, because at least
    // four bytes remain after the length.
    if (length > bytes.size() - at - 4)
        throw Exception("file truncated in its data block");
    const auto block = bytes.subspan(at, length);
    // The matrix size is known before the whole block is checked: a caller's
    // limit refuses a large matrix without going through it.
    CheckMatrixSize(MatrixSizeOf(block), maxValues);
    // crc32 starts from 0 and covers exactly length bytes.
    const std::uint32_t check = LoadLE<std::uint32_t>(bytes.data() + at + length);
    if (check != static_cast<std::uint32_t>(crc32(0L, block.data(), length)))
        throw Exception("data block damaged");

    Reader r(block);
    m_serial = r.Get<std::uint64_t>();
    m_dateTime = r.Get<std::uint64_t>();
    m_ambient = r.Get<float>();
    m_emissivity = r.Get<float>();
    m_humidity = r.Get<float>();
    m_deviceName = r.Text();
    m_material = r.Text();
    const auto visual = r.Get<std::uint8_t>();
    const auto width = r.Get<std::uint32_t>();
    const auto height = r.Get<std::uint32_t>();
    // Example: 320 x 240 passes, while 0 x 240 or 9000 x 10 is refused.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        throw Exception("temperature matrix size out of range");
    // The 4-byte floats must fill the rest of the block exactly: 320 x 240 needs 307200 bytes,
    // with nothing left over.
    if (r.Left() != std::size_t{width} * height * 4)
        throw Exception("temperature matrix does not match its size");
    const auto values = r.Take(r.Left());
    // Rows are the height and columns the width; the value at y, x is loaded little-endian into
    // that row.
    m_temperatures.create(static_cast<int>(height), static_cast<int>(width), CV_32FC1);
    for (std::uint32_t y = 0; y < height; ++y) {
        auto* row = m_temperatures.ptr<float>(static_cast<int>(y));
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = LoadLE<float>(values.data() + 4 * (std::size_t{y} * width + x));
    }

    // Cleared first, so an image without a visible picture reports an empty Mat.
    m_visual.release();
    // 0xFF means no visible picture; any other value indexes the pictures in file order.
    if (visual != 0xFF) {
        if (visual >= pictures.size())
            throw Exception("visible picture missing");
        const auto pic = pictures[visual];
        // Sizes from the BMP header are checked before the decoder allocates.
        const auto w = LoadLE<std::int32_t>(pic.data() + 18);
        const auto h = LoadLE<std::int32_t>(pic.data() + 22);
        if (w <= 0 || w > static_cast<std::int32_t>(kMaxSide) || h == 0 ||
            std::abs(static_cast<long>(h)) > static_cast<long>(kMaxSide))
            throw Exception("visible picture size out of range");
        // The Mat wraps the picture bytes without copying them; IMREAD_COLOR gives a 3-channel
        // result.
        const cv::Mat encoded(1, static_cast<int>(pic.size()), CV_8UC1,
                              const_cast<std::uint8_t*>(pic.data()));
        m_visual = cv::imdecode(encoded, cv::IMREAD_COLOR);
        if (m_visual.empty())
            throw Exception("visible picture unreadable");
    }
}

} // namespace irapi
