/*
 * Holds the single table of image formats and looks codecs up in it, by type number or by a file's
 * first bytes. Each magic test compares fixed signatures, apart from the PNM and PCX tests, which
 * check a few header fields. FindForFile tries the magic tests in table order and falls back to
 * the caller's type only for formats without magic. It also holds the shared pixel-data size check
 * and the transparent-index rule used by writers.
 */
#include "platform/thalix/CxExifInfo.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"

#include <cstring>
#include <string>

namespace codecs {
namespace {

bool Starts(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t n) {
    // A fixed prefix match. A head shorter than the signature never matches.
    return size >= n && std::memcmp(head, magic, n) == 0;
}

bool IsBmp(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "BM", 2);
}
bool IsGif(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "GIF87a", 6) || Starts(h, n, "GIF89a", 6);
}
bool IsJpeg(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\xFF\xD8\xFF", 3);
}
bool IsPng(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\x89PNG\r\n\x1A\n", 8);
}
bool IsTiff(const std::uint8_t* h, std::size_t n) {
    // Both byte orders of classic TIFF (42) and BigTIFF (43).
    return Starts(h, n, "II*\0", 4) || Starts(h, n, "MM\0*", 4) || Starts(h, n, "II+\0", 4) ||
           Starts(h, n, "MM\0+", 4);
}
bool IsJp2(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\0\0\0\x0CjP  \r\n\x87\n", 12);
}
bool IsJpc(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\xFF\x4F\xFF\x51", 4);
}
bool IsPgx(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "PG ML", 5) || Starts(h, n, "PG LM", 5);
}
bool IsRas(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "\x59\xA6\x6A\x95", 4);
}
bool IsPnm(const std::uint8_t* h, std::size_t n) {
    // "P1" to "P6" followed by whitespace or the start of a comment.
    return n >= 3 && h[0] == 'P' && h[1] >= '1' && h[1] <= '6' &&
           (h[2] == ' ' || h[2] == '\n' || h[2] == '\r' || h[2] == '\t' || h[2] == '#');
}
bool IsPcx(const std::uint8_t* h, std::size_t n) {
    // Manufacturer 10, a known version, RLE encoding and 1, 2, 4 or 8 bits.
    return n >= 128 && h[0] == 0x0A && (h[1] <= 5 && h[1] != 1) && h[2] == 1 &&
           (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8);
}

// Binds a format's type number into the single-image encoder signature.
template <int Type> bool EncodeM(CxImage& image, Bytes& out) {
    return EncodeMagick(image, out, Type);
}

} // namespace

bool DataCanHold(CxImage& image, const char* format, std::uint64_t held, std::uint64_t least,
                 std::uint64_t width, std::uint64_t height) {
    // A held of 0 fails even when least is 0.
    if (held >= least && held > 0) {
        return true;
    }
    return image.Fail(std::string(format) + ": pixel data truncated (" + std::to_string(held) +
                      " bytes cannot hold a " + std::to_string(width) + "x" +
                      std::to_string(height) + " picture)");
}

const std::vector<Codec>& Registry() {
    // The order matters: the first magic match wins, so the IR, SAT and FFF tests run before the
    // general formats.
    static const std::vector<Codec> list{
        {kFormatIr, "IR", IsIrFile, DecodeIr, EncodeIr, nullptr},
        {kFormatSat, "SAT", IsSatFile, DecodeSat, nullptr, nullptr},
        {kFormatFff, "FFF", IsFffFile, DecodeFff, nullptr, nullptr},
        {kFormatBmp, "BMP", IsBmp, DecodeBmp, EncodeBmp, nullptr},
        {kFormatGif, "GIF", IsGif, DecodeGif, EncodeM<kFormatGif>, EncodeGifFrames},
        {kFormatJpg, "JPEG", IsJpeg, DecodeJpegWithExif, EncodeJpeg, nullptr},
        {kFormatTif, "TIFF", IsTiff, DecodeTiff, EncodeTiff, EncodeTiffFrames},
        {kFormatPng, "PNG", IsPng, DecodePng, EncodePng, nullptr},
        {kFormatJp2, "JPEG-2000", IsJp2, DecodeJpeg2000, nullptr, nullptr},
        {kFormatJpc, "JPEG-2000 codestream", IsJpc, DecodeJpeg2000, nullptr, nullptr},
        {kFormatPgx, "PGX", IsPgx, DecodePgx, nullptr, nullptr},
        {kFormatRas, "Sun raster", IsRas, DecodeRas, nullptr, nullptr},
        {kFormatPnm, "PNM", IsPnm, DecodePnm, nullptr, nullptr},
        {kFormatPcx, "PCX", IsPcx, DecodePcx, EncodeM<kFormatPcx>, nullptr},
        // No reliable magic: chosen only by the type the caller asks for.
        {kFormatTga, "TGA", nullptr, DecodeTga, EncodeM<kFormatTga>, nullptr},
        {kFormatWbmp, "WBMP", nullptr, DecodeWbmp, nullptr, nullptr},
    };
    return list;
}

const Codec* FindByType(int type) {
    for (const Codec& c : Registry()) {
        if (c.type == type) {
            return &c;
        }
    }
    return nullptr;
}

const Codec* FindByMagic(const std::uint8_t* head, std::size_t size) {
    for (const Codec& c : Registry()) {
        if (c.magic != nullptr && c.magic(head, size)) {
            return &c;
        }
    }
    return nullptr;
}

const Codec* FindForFile(const std::uint8_t* head, std::size_t size, int imageType) {
    if (const Codec* codec = FindByMagic(head, size)) {
        return codec;
    }
    const Codec* byType = FindByType(imageType);
    // A type whose format has magic bytes is never trusted on its own. Asking for PNG with bytes
    // that match no magic returns null.
    return byType != nullptr && byType->magic == nullptr ? byType : nullptr;
}

long KeptTransIndex(const CxImage& image) {
    const long trans = image.GetTransIndex();
    // An index outside the palette, or any index on a picture deeper than 8 bits, gives -1.
    return image.GetBpp() <= 8 && trans >= 0 && trans < static_cast<long>(image.GetNumColors())
               ? trans
               : -1;
}

} // namespace codecs
