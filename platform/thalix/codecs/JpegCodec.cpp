#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace codecs {
namespace {

// libjpeg reports fatal errors by calling error_exit; we jump back to the
// codec's frame, which holds only trivially destructible locals after setjmp.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Running out of data is only a warning to libjpeg, which fills the rest
    // of the picture in; where it happened tells whether anything was read.
    bool truncated;
    char warning[JMSG_LENGTH_MAX];
    JDIMENSION rowsBeforeEnd;
    int scanAtEnd;
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->is_decompressor && cinfo->err->msg_code == JWRN_JPEG_EOF &&
        !err->truncated) {
        err->truncated = true;
        (*cinfo->err->format_message)(cinfo, err->warning);
        const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        err->rowsBeforeEnd = d->output_scanline;
        err->scanAtEnd = d->input_scan_number;
    }
}

// A cut file shows what was read, as other viewers show it; it is refused
// only when the data ended before one row (or, progressive, one whole scan)
// could be decoded.
bool NothingRead(const ErrorManager& err, const jpeg_decompress_struct& info) {
    if (!err.truncated) {
        return false;
    }
    return info.progressive_mode ? err.scanAtEnd <= 1 : err.rowsBeforeEnd == 0;
}

long DpiFrom(int unit, int density) {
    if (density <= 0) {
        return 0;
    }
    if (unit == 1) {
        return density;
    }
    if (unit == 2) {
        return std::lround(density * 2.54);
    }
    return 0;
}

// Huffman coding spends at least one bit on every 8 x 8 block of every
// component (its DC value), so a few kilobytes cannot hold a huge picture: a
// cut file is still decoded, but only when its data could fill what is
// allocated for it. Arithmetic coding has no such floor: it needs only some
// data.
bool DataCanFill(const jpeg_decompress_struct& info) {
    if (info.arith_code) {
        return info.src->bytes_in_buffer > 0;
    }
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c) {
        blocks +=
            std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    }
    return std::uint64_t{info.src->bytes_in_buffer} * 8 >= blocks;
}

// Fills the image once the header is known; runs outside libjpeg's error
// jumps so C++ objects are safe here.
bool Prepare(CxImage& image, const jpeg_decompress_struct& info) {
    if (!image.CheckSize(info.image_width, info.image_height, "JPEG")) {
        return false;
    }
    if (!DataCanFill(info)) {
        return image.Fail(
            "JPEG: the file is truncated: " + std::to_string(info.src->bytes_in_buffer) +
            " bytes of picture data cannot hold a " + std::to_string(info.image_width) + " x " +
            std::to_string(info.image_height) + " picture");
    }
    const bool gray = info.out_color_space == JCS_GRAYSCALE;
    if (!image.Create(info.output_width, info.output_height, gray ? 8 : 24, kFormatJpg)) {
        return false;
    }
    image.SetXDPI(DpiFrom(info.density_unit, info.X_density));
    image.SetYDPI(DpiFrom(info.density_unit, info.Y_density));
    return true;
}

// The largest DCT reduction (1/2, 1/4, 1/8) that still gives at least
// minWidth x minHeight; 1 when none does or none is asked.
unsigned ScaleDenominator(const jpeg_decompress_struct& info, long minWidth, long minHeight) {
    unsigned denom = 1;
    if (minWidth <= 0 || minHeight <= 0) {
        return denom;
    }
    for (unsigned d = 2; d <= 8; d *= 2) {
        // libjpeg rounds the reduced size up.
        const long w = static_cast<long>((info.image_width + d - 1) / d);
        const long h = static_cast<long>((info.image_height + d - 1) / d);
        if (w < minWidth || h < minHeight) {
            break;
        }
        denom = d;
    }
    return denom;
}

} // namespace

bool DecodeJpeg(CxImage& image, const std::uint8_t* data, std::size_t size) {
    return DecodeJpegReduced(image, data, size, 0, 0);
}

bool DecodeJpegReduced(CxImage& image, const std::uint8_t* data, std::size_t size, long minWidth,
                       long minHeight, FullSize* full) {
    jpeg_decompress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
    err.truncated = false;
    err.warning[0] = '\0';
    err.rowsBeforeEnd = 0;
    err.scanAtEnd = 0;
    bool cmyk = false;
    std::uint8_t* volatile cmykRow = nullptr;
    if (setjmp(err.jump) != 0) {
        std::free(cmykRow);
        jpeg_destroy_decompress(&info);
        return image.Fail(std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        info.out_color_space = JCS_EXT_BGR;
        break;
    }
    info.scale_num = 1;
    info.scale_denom = ScaleDenominator(info, minWidth, minHeight);
    if (info.scale_denom > 1) {
        // A reduced picture is shrunk further by the caller: the cheap
        // colour upsampling does not show.
        info.do_fancy_upsampling = FALSE;
        info.dct_method = JDCT_IFAST;
    }
    jpeg_calc_output_dimensions(&info);
    if (full != nullptr) {
        *full = FullSize{info.image_width, info.image_height};
    }
    if (!Prepare(image, info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    if (cmyk) {
        cmykRow = static_cast<std::uint8_t*>(
            std::malloc(static_cast<std::size_t>(info.output_width) * 4));
        if (cmykRow == nullptr) {
            jpeg_destroy_decompress(&info);
            return image.Fail("JPEG: not enough memory");
        }
    }
    const JDIMENSION height = info.output_height;
    while (info.output_scanline < height) {
        const JDIMENSION y = info.output_scanline;
        std::uint8_t* dst = image.GetBits(image.GetYFlip(y));
        if (NothingRead(err, info)) {
            break;
        }
        JSAMPROW row = cmyk ? cmykRow : dst;
        jpeg_read_scanlines(&info, &row, 1);
        if (cmyk) {
            // Adobe writes inverted CMYK; K scales the other three.
            for (JDIMENSION x = 0; x < info.output_width; ++x) {
                const std::uint8_t* s = cmykRow + 4 * x;
                dst[3 * x + 0] = static_cast<std::uint8_t>(s[2] * s[3] / 255);
                dst[3 * x + 1] = static_cast<std::uint8_t>(s[1] * s[3] / 255);
                dst[3 * x + 2] = static_cast<std::uint8_t>(s[0] * s[3] / 255);
            }
        }
        if ((y & 63) == 0 && !image.Step(y, height)) {
            std::free(cmykRow);
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    if (NothingRead(err, info)) {
        std::free(cmykRow);
        jpeg_destroy_decompress(&info);
        return image.Fail(std::string("JPEG: the file is truncated (") + err.warning + ")");
    }
    jpeg_finish_decompress(&info);
    std::free(cmykRow);
    jpeg_destroy_decompress(&info);
    if (err.truncated) {
        // Decoded with libjpeg's fill-in: the caller keeps the picture and the reason.
        image.SetLastError(std::string("JPEG: ") + err.warning);
    }
    return true;
}

bool EncodeJpeg(CxImage& image, Bytes& out) {
    const std::uint32_t bpp = image.GetBpp();
    const bool gray = bpp <= 8 && image.IsGrayScale() && bpp == 8;
    // Indexed colour pictures are expanded to 24 bits a row at a time.
    const bool expand = bpp <= 8 && !gray;
    std::vector<std::uint8_t> rowBuffer(expand ? static_cast<std::size_t>(image.GetWidth()) * 3
                                               : 0);

    jpeg_compress_struct info;
    ErrorManager err;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = '\0';
    err.truncated = false;
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return image.Fail(std::string("JPEG: ") + err.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &bufferSize);
    info.image_width = image.GetWidth();
    info.image_height = image.GetHeight();
    if (gray) {
        info.input_components = 1;
        info.in_color_space = JCS_GRAYSCALE;
    } else if (bpp == 32) {
        info.input_components = 4;
        info.in_color_space = JCS_EXT_BGRX;
    } else {
        info.input_components = 3;
        info.in_color_space = JCS_EXT_BGR;
    }
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::min<int>(image.GetJpegQuality(), 100), TRUE);
    const std::uint32_t options = image.GetCodecOption(kFormatJpg);
    if (options & 16) {
        jpeg_simple_progression(&info);
    }
    if (options & 8) {
        info.optimize_coding = TRUE;
    }
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0) {
        info.density_unit = 1;
        info.X_density = static_cast<UINT16>(std::clamp<long>(image.GetXDPI(), 1, 65535));
        info.Y_density = static_cast<UINT16>(std::clamp<long>(image.GetYDPI(), 1, 65535));
    }
    jpeg_start_compress(&info, TRUE);
    const std::uint32_t height = image.GetHeight();
    while (info.next_scanline < height) {
        const std::uint32_t y = info.next_scanline;
        JSAMPROW row = const_cast<std::uint8_t*>(image.GetBits(image.GetYFlip(y)));
        if (expand) {
            for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
                const RGBQUAD c = image.GetPixelColor(x, image.GetYFlip(y));
                rowBuffer[3 * x] = c.rgbBlue;
                rowBuffer[3 * x + 1] = c.rgbGreen;
                rowBuffer[3 * x + 2] = c.rgbRed;
            }
            row = rowBuffer.data();
        }
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + bufferSize);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

} // namespace codecs
