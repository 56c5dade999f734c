/*
 * Writes large test pictures as TIFF (deflate), PNG or JPEG straight to a file. Each writer builds
 * just two scanlines, one for the top half and one for the bottom half. It then hands one of them
 * to the encoder for every row, so memory stays two rows wide whatever the height. Every writer
 * reports failure by returning false.
 */
#pragma once

// Huge pictures of four flat quadrants, written a row at a time so that no
// test or benchmark holds one whole: top left red, top right green, bottom
// left blue, bottom right grey.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>
#include <tiffio.h>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace bigpic {

struct Rgb {
    std::uint8_t r, g, b;
};

// right and bottom pick the quadrant; the colours are fixed, so tests can check pixels against
// them.
inline Rgb Quadrant(bool right, bool bottom) {
    if (!bottom)
        return right ? Rgb{30, 200, 30} : Rgb{200, 30, 30};
    return right ? Rgb{128, 128, 128} : Rgb{30, 30, 200};
}

// The top rows and the bottom rows, as 8-bit RGB.
inline std::vector<std::uint8_t> QuadrantRow(std::uint32_t width, bool bottom) {
    // The width is widened to size_t before multiplying by 3, so a width near the 32-bit limit
    // does not wrap.
    std::vector<std::uint8_t> row(std::size_t{width} * 3);
    for (std::uint32_t x = 0; x < width; ++x) {
        // With an odd width the right half gets the extra column; for width 5, width / 2 is 2, so
        // columns 2 to 4 take the right colour.
        const Rgb c = Quadrant(x >= width / 2, bottom);
        row[3 * x] = c.r;
        row[3 * x + 1] = c.g;
        row[3 * x + 2] = c.b;
    }
    return row;
}

// Deflate, one strip for the whole picture unless rowsPerStrip says.
inline bool WriteTiff(const std::string& path, std::uint32_t w, std::uint32_t h,
                      std::uint32_t rowsPerStrip = 0) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // Quality 1 is zlib's fastest level, which keeps huge pictures quick to write.
    TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
    // A rowsPerStrip of 0 puts the whole height in one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip == 0 ? h : rowsPerStrip);
    bool ok = true;
    std::vector<std::uint8_t> top = QuadrantRow(w, false), bottom = QuadrantRow(w, true);
    // The loop stops at the first scanline that fails. Rows below h / 2 are top rows, so for h = 5
    // rows 0 and 1 are top and rows 2 to 4 are bottom.
    for (std::uint32_t y = 0; y < h && ok; ++y)
        ok = TIFFWriteScanline(tif, (y < h / 2 ? top : bottom).data(), y, 0) >= 0;
    // The file is closed on failure too.
    TIFFClose(tif);
    return ok;
}

inline bool WritePng(const std::string& path, std::uint32_t w, std::uint32_t h) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // With no error callbacks given, libpng reports errors by longjmp to png_jmpbuf, which the
    // setjmp below catches.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<std::uint8_t> top = QuadrantRow(w, false), bottom = QuadrantRow(w, true);
    // Any later libpng call that fails lands here with a non-zero value.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < h; ++y)
        png_write_row(png, (y < h / 2 ? top : bottom).data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // The result of fclose counts, so a failed final flush returns false.
    return std::fclose(file) == 0;
}

inline bool WriteJpeg(const std::string& path, std::uint32_t w, std::uint32_t h) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // libjpeg's standard error manager ends the program on a fatal error rather than returning.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // in_color_space must be set before jpeg_set_defaults, which reads it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> top = QuadrantRow(w, false), bottom = QuadrantRow(w, true);
    // Each jpeg_write_scanlines call advances next_scanline, which both ends the loop and picks
    // the half.
    while (info.next_scanline < h) {
        JSAMPROW row = (info.next_scanline < h / 2 ? top : bottom).data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

} // namespace bigpic
