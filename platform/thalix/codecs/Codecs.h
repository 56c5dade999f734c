#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CxImage;

// Every codec decodes from and encodes to memory; CxImage moves the bytes
// between files and memory, except for the uncompressed pictures, whose
// readers take their bytes from the file as they go (SourceReaderOf).
// Decoders set the image's error text on failure.
namespace codecs {

using Bytes = std::vector<std::uint8_t>;

using DecodeFn = bool (*)(CxImage& image, const std::uint8_t* data, std::size_t size);
using EncodeFn = bool (*)(CxImage& image, Bytes& out);
using EncodeFramesFn = bool (*)(CxImage* const* images, int count, Bytes& out, std::string& error);

struct Codec {
    int type;
    const char* name;
    // Recognises the format from the first bytes; null where it has no magic.
    bool (*magic)(const std::uint8_t* head, std::size_t size);
    DecodeFn decode;             // null: not readable
    EncodeFn encode;             // null: not writable
    EncodeFramesFn encodeFrames; // null: one image per file
};

// The one list of formats, in the order magic bytes are tried.
const std::vector<Codec>& Registry();
const Codec* FindByType(int type);
const Codec* FindByMagic(const std::uint8_t* head, std::size_t size);
// The codec of a file from its first bytes; one without magic bytes only on
// the caller's word (imageType).
const Codec* FindForFile(const std::uint8_t* head, std::size_t size, int imageType);
// The picture's transparent colour as a palette format keeps it: an indexed
// picture's entry within its palette; -1 for none.
long KeptTransIndex(const CxImage& image);

// A header may declare any size: before a reader allocates the picture it
// checks that the `held` bytes of pixel data can fill it, where it needs at
// least `least` of them (the exact size of a plain layout, the least a packed
// one can take), and otherwise refuses it with the reason.
bool DataCanHold(CxImage& image, const char* format, std::uint64_t held, std::uint64_t least,
                 std::uint64_t width, std::uint64_t height);

bool DecodeBmp(CxImage& image, const std::uint8_t* data, std::size_t size);
bool EncodeBmp(CxImage& image, Bytes& out);
// The packed form without the file header, for the clipboard.
bool DecodeDib(CxImage& image, const std::uint8_t* data, std::size_t size);
bool EncodeDib(const CxImage& image, Bytes& out);

// The size a picture has in its file, for the readers that give it smaller.
struct FullSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

bool DecodeJpeg(CxImage& image, const std::uint8_t* data, std::size_t size);
// The picture at the largest DCT reduction that still covers minWidth x
// minHeight (full size when none does): enough for a small copy, at a
// fraction of the work.
bool DecodeJpegReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                       long minHeight, FullSize* full = nullptr);
bool EncodeJpeg(CxImage& image, Bytes& out);
bool DecodePng(CxImage& image, const std::uint8_t* data, std::size_t size);
bool EncodePng(CxImage& image, Bytes& out);
// A small copy that still covers minWidth x minHeight, its rows shrunk as
// they are read (an interlaced file gives its last pass's rows): a huge
// picture never takes more than a few of its rows. Smaller pictures are
// read whole.
bool DecodePngReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                      long minHeight, FullSize* full = nullptr);
bool DecodeTiff(CxImage& image, const std::uint8_t* data, std::size_t size);
// What reading a TIFF page may take besides the image's own pixels: libtiff's
// strip or tile buffer (each of its allocations is held to it too) and the
// rows converted at a time. A page that needs more is refused before the
// image is made. Tests lower it to see what a reader asks for.
inline constexpr std::uint64_t kTiffWorkBytes = 64ull << 20;
std::uint64_t TiffWorkBytes();
void SetTiffWorkBytes(std::uint64_t bytes);
// Tests have the reader's work buffers hold this byte (0..255) when they are
// made, as a heap's leftovers would; -1, the default, leaves them as they
// come.
void SetTiffWorkFill(int byte);
// A small copy of the page that still covers minWidth x minHeight, shrunk
// while its rows are read, within the same work limit. Smaller pages are
// read whole.
bool DecodeTiffReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                       long minHeight, FullSize* full = nullptr);
bool EncodeTiff(CxImage& image, Bytes& out);
bool EncodeTiffFrames(CxImage* const* images, int count, Bytes& out, std::string& error);
// Adds the image as a further page to the TIFF held in file.
bool AppendTiff(CxImage& image, Bytes& file, std::string& error);

// Thermal formats: the IR file (type 1, read and write), SAT (type 2, our
// own layout, read only), FFF (type 3, read only); a JPEG carrying FLIR data
// opens as a thermal image, one carrying a NEC block keeps it.
bool IsIrFile(const std::uint8_t* head, std::size_t size);
bool IsFffFile(const std::uint8_t* head, std::size_t size);
bool IsSatFile(const std::uint8_t* head, std::size_t size);
bool DecodeIr(CxImage& image, const std::uint8_t* data, std::size_t size);
bool EncodeIr(CxImage& image, Bytes& out);
bool DecodeFff(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodeSat(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodeJpegThermal(CxImage& image, const std::uint8_t* data, std::size_t size);

bool DecodePgx(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodeTga(CxImage& image, const std::uint8_t* data, std::size_t size);
// A single picture filling its screen comes as stored (indexes, palette,
// transparent index); otherwise the asked frame as the screen shows it.
bool DecodeGif(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodePcx(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodeRas(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodePnm(CxImage& image, const std::uint8_t* data, std::size_t size);
bool DecodeWbmp(CxImage& image, const std::uint8_t* data, std::size_t size);
// The reader of a format read row by row (GIF, PCX, TGA, Sun raster, PNM,
// WBMP), which can shrink the rows as they come; none for the others.
class RowOut;
using RowReader = bool (*)(CxImage& image, const std::uint8_t* data, std::size_t size, RowOut& out);
RowReader RowReaderOf(int type);
// A small copy of a GIF, PCX, TGA, Sun raster, PNM or WBMP picture that still
// covers minWidth x minHeight, its rows shrunk as they are read (a GIF's
// screen as its rows are drawn, or once drawn where holding the screen takes
// less). Smaller pictures are read whole.
bool DecodeRowsReduced(CxImage& image, const std::uint8_t* data, std::size_t size, int type,
                       long minWidth, long minHeight, FullSize* full = nullptr);
// The readers of uncompressed pictures (TGA, Sun raster, PNM), whose files
// are as large as the pictures: they take their bytes a row at a time, so a
// picture read from an open file is never held twice.
class ByteSource;
using SourceReader = bool (*)(CxImage& image, ByteSource& bytes, RowOut& out);
SourceReader SourceReaderOf(int type);
// The whole picture, or a small copy as DecodeRowsReduced gives it, from
// the bytes of a format SourceReaderOf has a reader for.
bool DecodeFrom(CxImage& image, ByteSource& bytes, int type);
bool DecodeRowsReduced(CxImage& image, ByteSource& bytes, int type, long minWidth, long minHeight,
                       FullSize* full = nullptr);
// A JP2 file or a bare codestream, told apart by their first bytes.
bool DecodeJpeg2000(CxImage& image, const std::uint8_t* data, std::size_t size);
// A small copy that still covers minWidth x minHeight: decoded at the
// smallest resolution the codestream holds that covers it, the rest shrunk
// by a whole factor while its rows are handed on. Smaller pictures are read
// whole.
bool DecodeJpeg2000Reduced(CxImage& image, const std::uint8_t* data, std::size_t size,
                           long minWidth, long minHeight, FullSize* full = nullptr);

// Writers of the long tail through ImageMagick; the format is always named.
bool EncodeMagick(CxImage& image, Bytes& out, int type);
bool EncodeGifFrames(CxImage* const* images, int count, Bytes& out, std::string& error);
// The transparent colour a written GIF frame is to keep. ImageMagick's GIF
// writer keeps one only where a pixel shows it.
struct GifClear {
    bool wanted = false;
    std::uint8_t red = 0, green = 0, blue = 0;
};
// Gives each frame of a written GIF that is to keep a transparent colour and
// has none an entry of that colour no pixel holds, marked transparent: in its
// own colour table, made for it where other frames show the file's. A frame
// whose 256 entries all show a colour has no room for it: after the first,
// one cleared away after its turn is put back instead to what was before it.
bool KeepGifClearEntries(Bytes& gif, const std::vector<GifClear>& wanted, std::string& error);

} // namespace codecs
