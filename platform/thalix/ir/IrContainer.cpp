/*
 * Writes and reads an IR file as a 12-byte header (eight magic bytes, then a major and a minor
 * version) followed by chunks. Each chunk is a 4-character tag, a little-endian 32-bit payload
 * length, the payload, and a CRC-32 over tag and payload. WriteIrContainer checks the image
 * against the size limits, then emits HEAD, PICT, an optional TEMP and the optional records and
 * companion blocks, and ends with IEND. ReadIrContainer walks the chunks in file order and
 * requires HEAD before any other block, so PICT and TEMP can be checked against the width, height
 * and bpp it set. The image is built in a local and moved into out only when every check has
 * passed.
 */
#include "platform/thalix/ir/IrContainer.h"

#include "app/imaging/ByteOrder.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {
constexpr std::array<std::uint8_t, 8> kMagic = {'O', 'R', 'X', 'I', 'R', '\r', '\n', 0x1A};
constexpr std::uint16_t kVersionMajor = 1;
constexpr std::uint16_t kVersionMinor = 0;
// The eight magic bytes plus the two 16-bit version fields.
constexpr std::size_t kFileHeaderSize = 12; // magic, major, minor
// Each chunk carries 4 tag bytes and 4 length bytes before its payload and 4 CRC bytes after it.
constexpr std::size_t kChunkOverhead = 12;  // tag, length, crc
// HEAD holds width and height (4 bytes each), bpp and kind (2 each) and the thermal flag (4),
// which makes 16 bytes; the last 4 are written as zero and never read.
constexpr std::size_t kHeadSize = 20;

using Tag = std::array<char, 4>;
constexpr Tag kHEAD{'H', 'E', 'A', 'D'}, kPICT{'P', 'I', 'C', 'T'}, kTEMP{'T', 'E', 'M', 'P'},
    kQUVA{'Q', 'U', 'V', 'A'}, kTSET{'T', 'S', 'E', 'T'}, kTPAL{'T', 'P', 'A', 'L'},
    kEXIF{'E', 'X', 'I', 'F'}, kVOIC{'V', 'O', 'I', 'C'}, kVISJ{'V', 'I', 'S', 'J'},
    kMOSA{'M', 'O', 'S', 'A'}, kFUSI{'F', 'U', 'S', 'I'}, kEND{'I', 'E', 'N', 'D'};

// The CRC covers the four tag bytes as well as the payload, so a damaged tag fails the check just
// as damaged data does.
std::uint32_t Crc(const Tag& tag, std::span<const std::uint8_t> payload) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(tag.data()), 4);
    // zlib takes lengths as uInt: feed large payloads in pieces.
    for (std::size_t at = 0; at < payload.size();) {
        // Pieces of at most 2^30 bytes always fit zlib's uInt length.
        const std::size_t n = std::min<std::size_t>(payload.size() - at, 1u << 30);
        crc = crc32(crc, payload.data() + at, static_cast<uInt>(n));
        at += n;
    }
    return static_cast<std::uint32_t>(crc);
}

// Appends whole chunks to a borrowed vector: one resize per chunk, then tag, length, payload and
// CRC are stored in place.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}
    void Chunk(const Tag& tag, std::span<const std::uint8_t> payload) {
        const std::size_t at = m_out.size();
        m_out.resize(at + kChunkOverhead + payload.size());
        std::memcpy(&m_out[at], tag.data(), 4);
        StoreLE<std::uint32_t>(&m_out[at + 4], static_cast<std::uint32_t>(payload.size()));
        // An empty payload, such as IEND's, may have a null data pointer, so the copy is skipped
        // for it.
        if (!payload.empty())
            std::memcpy(&m_out[at + 8], payload.data(), payload.size());
        StoreLE<std::uint32_t>(&m_out[at + 8 + payload.size()], Crc(tag, payload));
    }

private:
    std::vector<std::uint8_t>& m_out;
};

// Bytes per row with no padding: a width of 3 gives 9 bytes at 24 bpp and 3 at 8 bpp; bpp is
// checked to be 8 or 24 before this is used, so the division is exact.
std::size_t RowBytes(std::uint32_t width, int bpp) {
    return std::size_t{width} * bpp / 8;
}
} // namespace

// Only the eight magic bytes are compared; the version is left to ReadIrContainer.
bool IsIrContainer(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kMagic.size() && std::memcmp(bytes.data(), kMagic.data(), 8) == 0;
}

IrResult WriteIrContainer(const IrContainer& img, std::vector<std::uint8_t>& out) {
    // These are the reader's own limits, so any file written here passes its size checks. The
    // product is taken in 64 bits: 32768 x 32768 is 2^30, which must be rejected against 2^27
    // rather than wrap.
    if (img.width == 0 || img.height == 0 || img.width > kIrMaxSide || img.height > kIrMaxSide ||
        std::uint64_t{img.width} * img.height > kIrMaxPixels)
        return IrResult::Fail(IrStatus::BadValue, "image size out of range");
    if (img.bpp != 8 && img.bpp != 24)
        return IrResult::Fail(IrStatus::BadValue, "an IR file holds 8- or 24-bit pictures only");
    const std::size_t pixelCount = std::size_t{img.width} * img.height;
    // The picture must be exactly RowBytes * height bytes: 640 x 480 at 24 bpp needs 921600.
    if (img.pixels.size() != RowBytes(img.width, img.bpp) * img.height)
        return IrResult::Fail(IrStatus::BadValue, "picture bytes do not match the image size");
    // A 24-bit picture may carry 0 to 256 palette entries; an 8-bit one needs at least one.
    if (img.palette.size() > 256 || (img.bpp == 8 && img.palette.empty()))
        return IrResult::Fail(IrStatus::BadValue,
                              "an 8-bit picture needs a palette of 1 to 256 colours");
    if (!img.temperatures.empty() && img.temperatures.size() != pixelCount)
        return IrResult::Fail(IrStatus::BadValue, "temperatures do not match the image size");

    std::vector<std::uint8_t> bytes(kMagic.begin(), kMagic.end());
    bytes.resize(kFileHeaderSize);
    StoreLE<std::uint16_t>(&bytes[8], kVersionMajor);
    StoreLE<std::uint16_t>(&bytes[10], kVersionMinor);
    Writer w(bytes);

    std::array<std::uint8_t, kHeadSize> head{};
    StoreLE<std::uint32_t>(&head[0], img.width);
    StoreLE<std::uint32_t>(&head[4], img.height);
    StoreLE<std::uint16_t>(&head[8], static_cast<std::uint16_t>(img.bpp));
    StoreLE<std::int16_t>(&head[10], static_cast<std::int16_t>(img.fileKind));
    // The flag follows from whether temperatures exist, and the reader then insists on a TEMP
    // block.
    StoreLE<std::uint32_t>(&head[12], img.temperatures.empty() ? 0u : 1u);
    w.Chunk(kHEAD, head);

    // PICT layout: the colour count, four bytes per entry (blue, green, red, reserved), then the
    // pixel bytes unchanged.
    std::vector<std::uint8_t> pict(4 + 4 * img.palette.size());
    StoreLE<std::uint32_t>(&pict[0], static_cast<std::uint32_t>(img.palette.size()));
    for (std::size_t i = 0; i < img.palette.size(); ++i) {
        pict[4 + 4 * i] = img.palette[i].rgbBlue;
        pict[5 + 4 * i] = img.palette[i].rgbGreen;
        pict[6 + 4 * i] = img.palette[i].rgbRed;
        pict[7 + 4 * i] = img.palette[i].rgbReserved;
    }
    pict.insert(pict.end(), img.pixels.begin(), img.pixels.end());
    w.Chunk(kPICT, pict);

    if (!img.temperatures.empty()) {
        // Each temperature is stored as a little-endian 4-byte float, one per pixel in pixel
        // order.
        std::vector<std::uint8_t> temp(4 * pixelCount);
        for (std::size_t i = 0; i < pixelCount; ++i)
            StoreLE<float>(&temp[4 * i], img.temperatures[i]);
        w.Chunk(kTEMP, temp);
    }
    // The reader accepts blocks after HEAD in any order, so this sequence is the writer's choice
    // only; records serialise themselves, and companion byte blocks are written only when
    // non-empty.
    if (img.quva)
        w.Chunk(kQUVA, img.quva->ToBytes());
    if (img.setup)
        w.Chunk(kTSET, img.setup->ToBytes());
    if (img.thermPal)
        w.Chunk(kTPAL, img.thermPal->ToBytes());
    if (img.exif)
        w.Chunk(kEXIF, img.exif->ToBytes());
    if (img.voice)
        w.Chunk(kVOIC, img.voice->ToBytes());
    if (!img.visibleJpeg.empty())
        w.Chunk(kVISJ, img.visibleJpeg);
    if (!img.mosaic.empty())
        w.Chunk(kMOSA, img.mosaic);
    if (!img.fusion.empty())
        w.Chunk(kFUSI, img.fusion);
    // IEND has an empty payload; the reader stops at it.
    w.Chunk(kEND, {});
    // out is replaced only after the whole file has been assembled.
    out = std::move(bytes);
    return {};
}

IrResult ReadIrContainer(std::span<const std::uint8_t> bytes, IrContainer& out) {
    if (!IsIrContainer(bytes))
        return IrResult::Fail(IrStatus::NotIrFile, "not an IR file");
    // IsIrContainer guarantees eight bytes, but the version fields need twelve.
    if (bytes.size() < kFileHeaderSize)
        return IrResult::Fail(IrStatus::Truncated, "IR file truncated in its header");
    const auto major = LoadLE<std::uint16_t>(&bytes[8]);
    // Only the major version must match. The minor version is not read, and unknown tags are
    // skipped, so files from later minor versions still load.
    if (major != kVersionMajor)
        return IrResult::Fail(IrStatus::UnsupportedVersion,
                              "IR file version " + std::to_string(major) + " is not supported");

    IrContainer img;
    bool haveHead = false, havePict = false, haveEnd = false, thermal = false;
    std::size_t at = kFileHeaderSize;
    while (!haveEnd) {
        // at never passes bytes.size(), so this subtraction cannot wrap; running out of bytes
        // before IEND counts as truncation.
        if (bytes.size() - at < kChunkOverhead)
            return IrResult::Fail(IrStatus::Truncated, "IR file truncated");
        Tag tag;
        std::memcpy(tag.data(), &bytes[at], 4);
        const std::uint32_t len = LoadLE<std::uint32_t>(&bytes[at + 4]);
        // Comparing against the bytes left, rather than adding len to at, keeps the sum from
        // overflowing: at offset 12 in a 40-byte file, len may be at most 16.
        if (len > bytes.size() - at - kChunkOverhead)
            return IrResult::Fail(IrStatus::Truncated, "IR file truncated in a block");
        const auto payload = bytes.subspan(at + 8, len);
        if (LoadLE<std::uint32_t>(&bytes[at + 8 + len]) != Crc(tag, payload))
            return IrResult::Fail(IrStatus::Corrupt, std::string("IR file damaged in block ") +
                                                         std::string(tag.data(), 4));
        at += kChunkOverhead + len;

        // Parses into a fresh value and assigns the slot only on success, so a failed record
        // leaves the slot as it was. A repeated tag replaces the earlier value, and parse errors
        // become BadValue labelled with what.
        const auto record = [&](auto& slot, const char* what) -> IrResult {
            std::remove_reference_t<decltype(*slot)> r;
            const RecordError e = r.FromBytes(payload);
            if (!e.ok())
                return IrResult::Fail(IrStatus::BadValue,
                                      std::string("IR file: ") + what + ": " + e.message);
            slot = std::move(r);
            return {};
        };
        // r stays ok for every block not parsed through record.
        IrResult r;
        if (tag == kHEAD) {
            // One header: the picture and temperatures are checked against it.
            if (haveHead)
                return IrResult::Fail(IrStatus::Corrupt, "IR file with a second header block");
            // A longer HEAD is accepted and its extra bytes are ignored.
            if (len < kHeadSize)
                return IrResult::Fail(IrStatus::Corrupt, "IR file header block too short");
            img.width = LoadLE<std::uint32_t>(&payload[0]);
            img.height = LoadLE<std::uint32_t>(&payload[4]);
            img.bpp = LoadLE<std::uint16_t>(&payload[8]);
            img.fileKind = LoadLE<std::int16_t>(&payload[10]);
            // Only the lowest bit of the flag word counts.
            thermal = (LoadLE<std::uint32_t>(&payload[12]) & 1u) != 0;
            if (img.width == 0 || img.height == 0 || img.width > kIrMaxSide ||
                img.height > kIrMaxSide || std::uint64_t{img.width} * img.height > kIrMaxPixels)
                return IrResult::Fail(IrStatus::TooLarge, "IR file: image size out of range");
            if (img.bpp != 8 && img.bpp != 24)
                return IrResult::Fail(IrStatus::BadValue, "IR file: unsupported bits per pixel");
            haveHead = true;
        } else if (!haveHead) {
            return IrResult::Fail(IrStatus::Corrupt, "IR file: blocks before the header");
        } else if (tag == kPICT) {
            if (len < 4)
                return IrResult::Fail(IrStatus::Corrupt, "IR file: picture block too short");
            const std::uint32_t colours = LoadLE<std::uint32_t>(&payload[0]);
            if (colours > 256 || (img.bpp == 8 && colours == 0))
                return IrResult::Fail(IrStatus::BadValue, "IR file: bad palette size");
            // With at most 256 colours and the size limits already applied, this fits size_t: an
            // 8-bit 4 x 2 picture with 256 colours needs 4 + 1024 + 8 = 1036 bytes.
            const std::size_t want =
                4 + 4 * std::size_t{colours} + RowBytes(img.width, img.bpp) * img.height;
            if (len != want)
                return IrResult::Fail(IrStatus::Corrupt,
                                      "IR file: picture does not match the image size");
            img.palette.resize(colours);
            for (std::size_t i = 0; i < colours; ++i)
                img.palette[i] = RGBQUAD{payload[4 + 4 * i], payload[5 + 4 * i], payload[6 + 4 * i],
                                         payload[7 + 4 * i]};
            // The pixels are whatever follows the palette, which the length check has fixed at
            // RowBytes * height bytes.
            img.pixels.assign(payload.begin() + 4 + 4 * colours, payload.end());
            havePict = true;
        } else if (tag == kTEMP) {
            // TEMP needs HEAD but not PICT, so it may come before or after the picture; a second
            // TEMP replaces the first.
            const std::size_t n = std::size_t{img.width} * img.height;
            if (len != 4 * n)
                return IrResult::Fail(IrStatus::Corrupt,
                                      "IR file: temperatures do not match the image size");
            img.temperatures.resize(n);
            // The file's order is the host's on nearly every machine: one copy
            // instead of assembling each value byte by byte.
            if constexpr (std::endian::native == std::endian::little && sizeof(float) == 4) {
                // On a little-endian host with 4-byte floats, the stored bytes are already the
                // in-memory layout.
                std::memcpy(img.temperatures.data(), payload.data(), 4 * n);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    img.temperatures[i] = LoadLE<float>(&payload[4 * i]);
            }
        } else if (tag == kQUVA) {
            r = record(img.quva, "thermal data");
        } else if (tag == kTSET) {
            r = record(img.setup, "camera set-up");
        } else if (tag == kTPAL) {
            r = record(img.thermPal, "thermal palette");
        } else if (tag == kEXIF) {
            r = record(img.exif, "EXIF data");
        } else if (tag == kVOIC) {
            r = record(img.voice, "voice note");
        } else if (tag == kVISJ) {
            // Companion blocks are kept byte for byte without being parsed.
            img.visibleJpeg.assign(payload.begin(), payload.end());
        } else if (tag == kMOSA) {
            img.mosaic.assign(payload.begin(), payload.end());
        } else if (tag == kFUSI) {
            img.fusion.assign(payload.begin(), payload.end());
        } else if (tag == kEND) {
            // Bytes after IEND are never looked at.
            haveEnd = true;
        }
        // Blocks of later minor versions are skipped.
        if (!r.ok())
            return r;
    }
    // PICT is required. TEMP is required only when HEAD set the thermal flag; temperatures present
    // without the flag are kept.
    if (!haveHead || !havePict)
        return IrResult::Fail(IrStatus::Corrupt, "IR file without its picture");
    if (thermal && img.temperatures.empty())
        return IrResult::Fail(IrStatus::Corrupt, "IR file marked thermal without temperatures");
    out = std::move(img);
    return {};
}
