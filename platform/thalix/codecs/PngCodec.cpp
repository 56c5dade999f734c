/*
 * Reads PNG data from memory into a CxImage through libpng, writes a CxImage out as PNG, and
 * decodes a picture already shrunk by RowShrink. PngRead owns a read's libpng structures and
 * memory stream, and its calls must come in this order: Open checks the chunk layout and the
 * declared size before libpng starts, then the caller sets its setjmp point, then ReadInfo. Any
 * libpng error goes to OnError, which stores the message and jumps back to that point in the
 * decoding or encoding function. DecodePng maps each colour type onto 1 to 32 bpp in blue-first
 * order, and EncodePng does the reverse.
 */
#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "app/imaging/PngChunks.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/codecs/RowShrink.h"

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <png.h>

namespace codecs {
namespace {

// The memory stream that libpng pulls from; ReadData moves pos forward and never past size.
struct ReadState {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    // The stream ended where the next chunk's header was due.
    bool endedBetweenChunks = false;
};

struct ErrorState {
    // snprintf fills this array, cutting longer messages to 255 characters.
    char message[256];
};

void OnError(png_structp png, png_const_charp msg) {
    auto* e = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::snprintf(e->message, sizeof e->message, "%s", msg);
    // png_longjmp does not return: control resumes at the setjmp of the function doing the read or
    // write.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or write.
void OnWarning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* s = static_cast<ReadState*>(png_get_io_ptr(png));
    // Comparing against the bytes left avoids overflow, since pos never exceeds size.
    if (length > s->size - s->pos) {
        // libpng asks for 8 bytes, a chunk's length and type, when it starts a chunk, so this is
        // true only when the data ends exactly where a chunk would begin.
        s->endedBetweenChunks = s->pos == s->size && length == 8;
        png_error(png, "the file is truncated");
    }
    std::memcpy(out, s->data + s->pos, length);
    s->pos += length;
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void FlushData(png_structp) {}

// The bytes up to an end chunk the file ends inside: a copy cut short within
// its IEND holds what one without it does. The whole size otherwise.
std::size_t WithoutCutEnd(const std::uint8_t* data, std::size_t size) {
    // Each chunk holds a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so an empty
    // chunk such as IEND takes 12 bytes.
    constexpr std::size_t kSignature = 8, kEmptyChunk = 12;
    static constexpr std::uint8_t kEnd[kEmptyChunk] = {0,   0,   0,    0,    'I',  'E',
                                                       'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::size_t pos = kSignature;
    while (pos <= size && size - pos >= kEmptyChunk) {
        // An IEND that is present and long enough means nothing was cut inside it.
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) {
            return size;
        }
        const std::uint32_t length = LoadBE<std::uint32_t>(data + pos);
        // A chunk that runs past the end of the data is a different cut, so the whole size is
        // kept.
        if (length > size - pos - kEmptyChunk) {
            return size;
        }
        pos += kEmptyChunk + length;
    }
    const std::size_t left = pos <= size ? size - pos : 0;
    // If the file ends with 5 bytes that match the start of kEnd, this returns pos: the stream
    // then stops at a chunk boundary, and ReadData reports an end between chunks.
    return left > 0 && std::memcmp(data + pos, kEnd, left) == 0 ? pos : size;
}

// One read's libpng structures, freed however the read ends. The reading
// function makes it before its error jump point, so the jump skips no
// destructor; the jump point itself must sit in that function.
class PngRead {
public:
    // The stream is given the trimmed size, so a partial IEND is never handed to libpng.
    PngRead(const std::uint8_t* data, std::size_t size)
        : state_{data, WithoutCutEnd(data, size), 0} {}
    ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    // Refuses a chunk longer than the stream before libpng allocates for it,
    // then makes the structures.
    bool Open(CxImage& image) {
        if (const std::string overrun = pngchunks::Overrun({state_.data, state_.size});
            !overrun.empty()) {
            return image.Fail("PNG: " + overrun);
        }
        const pngchunks::ImageData d = pngchunks::DataFor({state_.data, state_.size});
        // Size and data limits are checked ahead of decoding only when DataFor reports both
        // dimensions.
        if (d.width != 0 && d.height != 0 &&
            (!image.CheckSize(d.width, d.height, "PNG") ||
             !DataCanHold(image, "PNG", d.held, d.least, d.width, d.height))) {
            return false;
        }
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err_, OnError, OnWarning);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
        // Fail runs only when either structure could not be made.
        return info_ != nullptr || image.Fail("PNG: cannot start the decoder");
    }
    // After the jump point: the header, its bytes taken from memory within
    // the picture and chunk limits.
    void ReadInfo() {
        png_set_read_fn(png_, &state_, ReadData);
        // libpng itself refuses larger dimensions, and chunk buffers over 64 MiB.
        png_set_user_limits(png_, CxImage::kMaxDimension, CxImage::kMaxDimension);
        png_set_chunk_malloc_max(png_, 64u << 20);
        png_read_info(png_, info_);
    }
    // What the error jump brings back.
    bool Failed(CxImage& image) const { return image.Fail(std::string("PNG: ") + err_.message); }
    // Called once every row is in: a stream that then stops where a chunk
    // should start lacks only its end, and its picture is whole.
    void PictureRead() { pictureRead_ = true; }
    // Requires both conditions: the rows were read, and the data stopped right where a chunk
    // header was due.
    bool OnlyEndMissing() const { return pictureRead_ && state_.endedBetweenChunks; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    ReadState state_;
    ErrorState err_{};
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool pictureRead_ = false;
};

// Whether the palette's transparency is at most one fully transparent entry,
// all others opaque: what an indexed image with a transparent index holds.
bool OneTransparentIndexAtMost(png_structp png, png_infop info) {
    png_bytep alpha = nullptr;
    int count = 0;
    // A palette without tRNS has no transparency, so it passes.
    if (png_get_tRNS(png, info, &alpha, &count, nullptr) == 0 || alpha == nullptr) {
        return true;
    }
    int clear = 0;
    for (int i = 0; i < count; ++i) {
        // Any partial alpha rules out a single transparent index; e.g. alpha {255, 128} fails
        // here.
        if (alpha[i] != 0 && alpha[i] != 255) {
            return false;
        }
        clear += alpha[i] == 0 ? 1 : 0;
    }
    // For example, {255, 0, 0} holds two clear entries and is decoded as 32-bit BGRA instead.
    return clear <= 1;
}

} // namespace

bool DecodePng(CxImage& image, const std::uint8_t* data, std::size_t size) {
    PngRead read(data, size);
    // Declared before the jump point, so a jump back lands after it was built, and the return that
    // follows frees it.
    std::vector<png_bytep> rows;
    if (!read.Open(image)) {
        return false;
    }
    const png_structp png = read.Png();
    const png_infop info = read.Info();
    // Returns nonzero when OnError jumps back from any of the libpng calls below.
    if (setjmp(png_jmpbuf(png)) != 0) {
        // An error after every row is in only loses the end chunk, so the message is recorded and
        // the picture is kept.
        if (read.OnlyEndMissing()) {
            image.SetLastError("PNG: the file has no end chunk; the picture it holds is shown");
            return image.Step(1, 1);
        }
        return read.Failed(image);
    }
    read.ReadInfo();
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);

    // RGB without tRNS keeps this 24 bpp default.
    std::uint32_t bpp = 24;
    bool grayPalette = false;
    if (colorType == PNG_COLOR_TYPE_PALETTE && !OneTransparentIndexAtMost(png, info)) {
        // Alpha that one transparent index cannot give: every entry's is kept.
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        bpp = 32;
    } else if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // 2-bit indices are unpacked to a byte each and kept as 8 bpp; 1-, 4- and 8-bit indices
        // keep their depth.
        if (depth == 2) {
            png_set_packing(png);
            bpp = 8;
        } else {
            bpp = static_cast<std::uint32_t>(depth);
        }
    } else if (colorType == PNG_COLOR_TYPE_GRAY) {
        // Grey with a transparent shade becomes BGRA, so that shade's pixels turn see-through.
        if (png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_tRNS_to_alpha(png);
            png_set_gray_to_rgb(png);
            bpp = 32;
        } else {
            bpp = 8;
            grayPalette = true;
        }
        if (depth < 8) {
            png_set_expand_gray_1_2_4_to_8(png);
        }
    } else if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
        bpp = 32;
    } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
        bpp = 32;
    } else if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        bpp = 32;
    }
    // Sixteen-bit samples are cut to their high byte, so every channel is 8 bits.
    if (depth == 16) {
        png_set_strip_16(png);
    }
    // CxImage rows hold blue first, as RGBQUAD does.
    if (bpp >= 24) {
        png_set_bgr(png);
    }
    // Lets png_read_image return whole de-interlaced rows.
    png_set_interlace_handling(png);
    // Brings the row size up to date with the transforms set above, for the check below.
    png_read_update_info(png, info);

    if (!image.CheckSize(width, height, "PNG") || !image.Create(width, height, bpp, kFormatPng)) {
        return false;
    }
    // The rows are read straight into the image's bits, so a wider libpng row would overrun them.
    if (png_get_rowbytes(png, info) > image.GetEffWidth()) {
        return image.Fail("PNG: unexpected row size");
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE && bpp <= 8) {
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &palette, &count) != 0) {
            // Copies no more entries than the image's palette holds.
            for (int i = 0; i < count && i < static_cast<int>(image.GetNumColors()); ++i) {
                image.SetPaletteColor(
                    static_cast<std::uint8_t>(i),
                    RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0});
            }
        }
        png_bytep alpha = nullptr;
        int numAlpha = 0;
        if (png_get_tRNS(png, info, &alpha, &numAlpha, nullptr) != 0) {
            for (int i = 0; i < numAlpha; ++i) {
                // The first fully transparent entry becomes the transparent index;
                // OneTransparentIndexAtMost has already ensured that every other entry is opaque.
                if (alpha[i] == 0) {
                    image.SetTransIndex(i);
                    break;
                }
            }
        }
    } else if (!grayPalette && bpp == 8) {
        image.SetGrayPalette();
    }
    png_uint_32 xRes = 0;
    png_uint_32 yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
        // Pixels per metre to DPI: 2835 times 0.0254 is 72.009, which rounds to 72.
        image.SetXDPI(std::lround(xRes * 0.0254));
        image.SetYDPI(std::lround(yRes * 0.0254));
    }
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        // Each file row points straight at its image row, through GetYFlip.
        rows[y] = image.GetBits(image.GetYFlip(y));
    }
    png_read_image(png, rows.data());
    // Marked before png_read_end, so a cut found while reading the end chunks counts only as a
    // missing end.
    read.PictureRead();
    png_read_end(png, nullptr);
    return image.Step(1, 1);
}

#if defined(__GNUC__) && !defined(__clang__)
// Nothing the error jump returns through changes after the jump point; GCC
// still counts the iterators of the containers' inlined constructors.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wclobbered"
#endif
bool EncodePng(CxImage& image, Bytes& out) {
    out.clear();
    ErrorState err{};
    // err lives on this frame; OnError writes the message into it before jumping.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, OnError, OnWarning);
    if (png == nullptr) {
        return image.Fail("PNG: cannot start the encoder");
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(image.GetHeight());
    std::vector<png_color> palette(image.GetNumColors());
    // Filled before the jump point: what the error jump may return through
    // is not changed after it.
    std::vector<png_byte> alpha;
    const long trans = KeptTransIndex(image);
    if (trans >= 0) {
        // For index 3 the table is {255, 255, 255, 0}: entries past it default to opaque.
        alpha.assign(static_cast<std::size_t>(trans) + 1, 255);
        alpha[static_cast<std::size_t>(trans)] = 0;
    }
    // Checked after the containers are built, as the comment above requires; only png exists to
    // free here.
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return image.Fail("PNG: cannot start the encoder");
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        // The error path frees libpng's structures; out may already hold part of the file.
        png_destroy_write_struct(&png, &info);
        return image.Fail(std::string("PNG: ") + err.message);
    }
    png_set_write_fn(png, &out, WriteData, FlushData);
    const std::uint32_t bpp = image.GetBpp();
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    // 8 bpp or less is written as indexed at that depth, 32 bpp as RGBA, and anything else as
    // 8-bit RGB.
    if (bpp <= 8) {
        colorType = PNG_COLOR_TYPE_PALETTE;
        depth = static_cast<int>(bpp);
    } else if (bpp == 32) {
        colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    // A codec option of 1 selects Adam7 interlacing.
    const int interlace =
        image.GetCodecOption(kFormatPng) == 1 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE;
    png_set_IHDR(png, info, image.GetWidth(), image.GetHeight(), depth, colorType, interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (bpp <= 8) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(i));
            palette[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (!alpha.empty())
            png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    const auto ppm = [](long dpi) {
        // 72 DPI gives 72 / 0.0254 = 2834.6, which rounds to 2835 pixels per metre.
        return static_cast<png_uint_32>(std::lround(static_cast<double>(dpi) / 0.0254));
    };
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0) {
        png_set_pHYs(png, info, ppm(image.GetXDPI()), ppm(image.GetYDPI()), PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    // Set after the header, so it affects only the rows, which CxImage stores blue first.
    if (bpp >= 24) {
        png_set_bgr(png);
    }
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        // File rows are taken top first through GetYFlip.
        rows[y] = image.GetBits(image.GetYFlip(y));
    }
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {
// What the reduced reader fills after its error jump point and frees on the
// way out lives here, so the jump never returns to a stale copy of it.
struct ShrinkState {
    RowShrink shrink;
    std::vector<std::uint8_t> row;
};
} // namespace

bool DecodePngReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                      long minHeight, FullSize* full) {
    PngRead read(data, size);
    // Made before Open and the jump point, so every exit, a jump included, frees it through the
    // unique_ptr.
    const auto work = std::make_unique<ShrinkState>();
    if (!read.Open(image)) {
        return false;
    }
    const png_structp png = read.Png();
    const png_infop info = read.Info();
    if (setjmp(png_jmpbuf(png)) != 0) {
        return read.Failed(image);
    }
    read.ReadInfo();
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    // The factor is asked for only after the header is read; it compares width and height against
    // the smallest size wanted.
    const std::uint32_t factor = RowShrink::Factor(width, height, minWidth, minHeight);
    // An interlaced picture's last pass holds every odd row: half as many
    // rows, each whole, shrunk half as much down.
    if (factor < (interlaced ? 4u : 2u)) {
        if (full != nullptr) {
            *full = FullSize{width, height};
        }
        // DecodePng reads the data again from its start with its own PngRead; this read's
        // structures are freed when this function returns.
        return DecodePng(image, data, size);
    }
    // Together these give 8-bit BGR or BGRA rows for every colour type, so each row holds width
    // times 3 or 4 bytes.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_byte channels = png_get_channels(png, info);
    if ((channels != 3 && channels != 4) || png_get_rowbytes(png, info) != width * channels) {
        return image.Fail("PNG: unexpected row size");
    }
    if (!image.CheckSize(width, height, "PNG")) {
        return false;
    }
    // Height 1001, interlaced, gives 500 rows from file rows 1, 3, ..., 999; the last row, 1000,
    // is dropped.
    const std::uint32_t fy = interlaced ? factor / 2 : factor;
    const std::uint32_t rows = interlaced ? height / 2 : height;
    work->row.resize(std::size_t{width} * channels);
    if (!work->shrink.Begin(image, width, rows, factor, fy, channels == 4, true, kFormatPng)) {
        return false;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            // With interlace handling, every pass returns height rows into the same buffer.
            png_read_row(png, work->row.data(), nullptr);
            if (!interlaced) {
                work->shrink.AddRow(y, work->row.data());
            } else if (pass == passes - 1 && y % 2 == 1) {
                work->shrink.AddRow(y / 2, work->row.data());
            }
            // Progress is reported every 256 rows, counted over all passes; a false return from
            // Step stops the decode.
            if ((y & 255) == 0 &&
                !image.Step(std::uint64_t(pass) * height + y, std::uint64_t(passes) * height)) {
                return false;
            }
        }
    }
    // Finish is reached only after every row, and every pass, has been fed.
    work->shrink.Finish();
    if (full != nullptr) {
        *full = FullSize{width, height};
    }
    return true;
}

} // namespace codecs
