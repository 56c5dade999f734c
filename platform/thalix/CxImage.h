#pragma once

#include "app/imaging/CxFile.h"
#include "app/imaging/Fusion.h"
#include "app/imaging/ImagingTypes.h"
#include "app/imaging/Mosaic.h"
#include "app/imaging/ThermPal.h"
#include "platform/thalix/ImageFormats.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// An image of the library: pixels at 1, 4, 8, 24 or 32 bits, a palette for
// the indexed depths, resolution, format and codec settings.
// Rows count from the bottom: row 0 is the bottom row, and each row is
// padded to four bytes, as a device-independent bitmap stores them.
// Colour pixels are blue, green, red (and alpha at 32 bits).
class CxImage {
public:
    // Checked against every header before pixels are allocated.
    static constexpr std::uint32_t kMaxDimension = 65535;
    static constexpr std::uint64_t kDefaultMaxPixels = 256ull * 1024 * 1024;

    explicit CxImage(int imageType = kFormatUnknown);
    CxImage(const CxImage& src, bool copyPixels = true, bool copySelection = true,
            bool copyAlpha = true);
    CxImage& operator=(const CxImage& src);
    virtual ~CxImage();

    // Image life.
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t bpp,
                int imageType = kFormatUnknown);
    // Takes header and palette from src, its pixels only when asked. Selection
    // and alpha layers join when the image has them.
    bool Copy(const CxImage& src, bool copyPixels = true, bool copySelection = true,
              bool copyAlpha = true);
    // Takes src's pixels and settings over and leaves src empty.
    bool Transfer(CxImage& from, bool transferFrames = true);
    bool Destroy();
    bool IsValid() const { return !m_bits.empty(); }

    // Files by type id; the decoder follows the file's magic bytes, the type
    // is used where a format has none.
    bool Load(const std::string& path, int imageType = kFormatUnknown);
    bool Save(const std::string& path, int imageType);
    bool Decode(CxFile* file, int imageType = kFormatUnknown);
    bool Decode(std::FILE* fp, int imageType = kFormatUnknown);
    bool Decode(const std::uint8_t* data, std::size_t size, int imageType = kFormatUnknown);
    bool Encode(CxFile* file, int imageType);
    bool Encode(std::FILE* fp, int imageType);
    // Several images into one file (GIF and TIFF).
    static bool EncodeFrames(CxFile* file, CxImage* const* images, int count, int imageType,
                             std::string& error);

    // Packed device-independent bitmap (header, colour table, pixels) as the
    // clipboard carries it.
    bool CopyToDIB(std::vector<std::uint8_t>& out) const;
    bool CreateFromDIB(const std::uint8_t* data, std::size_t size);

    // Geometry and pixels.
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    std::uint32_t GetBpp() const { return m_bpp; }
    std::uint32_t GetEffWidth() const { return m_effWidth; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_bits.size()); }
    // row counts from the bottom; without a row, the first byte.
    std::uint8_t* GetBits(std::uint32_t row = 0);
    const std::uint8_t* GetBits(std::uint32_t row = 0) const;
    // The row that holds top-based line y.
    std::uint32_t GetYFlip(std::uint32_t y) const { return m_height - 1 - y; }
    bool IsInside(long x, long y) const;
    RGBQUAD GetPixelColor(long x, long y) const;
    void SetPixelColor(long x, long y, RGBQUAD c);
    std::uint8_t GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, std::uint8_t i);

    // Palette (indexed depths only).
    std::uint32_t GetNumColors() const { return static_cast<std::uint32_t>(m_palette.size()); }
    const RGBQUAD* GetPalette() const { return m_palette.empty() ? nullptr : m_palette.data(); }
    RGBQUAD GetPaletteColor(std::uint8_t index) const;
    bool SetPaletteColor(std::uint8_t index, RGBQUAD c);
    void SetPalette(const RGBQUAD* colors, std::uint32_t count);
    void SetGrayPalette();
    bool IsGrayScale() const;
    long GetTransIndex() const { return m_transIndex; }
    void SetTransIndex(long index) { m_transIndex = index; }
    RGBQUAD GetTransColor() const { return m_transColor; }
    void SetTransColor(RGBQUAD c) { m_transColor = c; }

    // Format and settings.
    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    long GetXDPI() const { return m_xDpi; }
    long GetYDPI() const { return m_yDpi; }
    // 0 means unknown: files are then written without a resolution.
    void SetXDPI(long dpi) { m_xDpi = dpi > 0 ? dpi : 0; }
    void SetYDPI(long dpi) { m_yDpi = dpi > 0 ? dpi : 0; }
    std::uint8_t GetJpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(std::uint8_t q) { m_jpegQuality = q != 0 ? q : 1; }
    // Per format: TIFF compression tag (0 automatic), GIF 0 LZW, JPEG bits
    // (16 progressive, 8 optimised), PNG 1 interlaced.
    bool SetCodecOption(std::uint32_t option, int imageType);
    std::uint32_t GetCodecOption(int imageType) const;
    // Multi-frame files: choose the frame before Load/Decode.
    long GetNumFrames() const { return m_numFrames; }
    long GetFrame() const { return m_frame; }
    void SetFrame(long frame) { m_frame = frame >= 0 ? frame : 0; }
    void SetNumFrames(long n) { m_numFrames = n; }
    // Largest pixel count a decoder may allocate for this image.
    void SetMaxPixels(std::uint64_t n) { m_maxPixels = n; }
    std::uint64_t GetMaxPixels() const { return m_maxPixels; }

    // Text of the last failure of an operation on this image.
    const char* GetLastError() const { return m_lastError.c_str(); }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    bool Fail(std::string text);

    // Another thread may read progress and ask a running operation to stop.
    long GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
    void SetProgress(long p) { m_progress.store(p, std::memory_order_relaxed); }
    long GetEscape() const { return m_escape.load(std::memory_order_relaxed); }
    void SetEscape(long e) { m_escape.store(e, std::memory_order_relaxed); }
    // For codecs: records the progress and tells whether to stop.
    bool Step(std::uint64_t done, std::uint64_t total);

    ThermPal& GetThermPal() { return m_thermPal; }
    const ThermPal& GetThermPal() const { return m_thermPal; }

    // Checks a header's size against the limits before allocating.
    bool CheckSize(std::uint64_t width, std::uint64_t height, const char* format);

private:
    void CopyHeader(const CxImage& src);
    bool DecodeInto(const std::uint8_t* data, std::size_t size, int imageType);

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_bpp = 0;
    std::uint32_t m_effWidth = 0;
    std::vector<std::uint8_t> m_bits;
    std::vector<RGBQUAD> m_palette;
    long m_transIndex = -1;
    RGBQUAD m_transColor;
    int m_type = kFormatUnknown;
    long m_xDpi = 96;
    long m_yDpi = 96;
    std::uint8_t m_jpegQuality = 90;
    std::array<std::uint32_t, kFormatCount> m_codecOptions{};
    long m_numFrames = 0;
    long m_frame = 0;
    std::uint64_t m_maxPixels = kDefaultMaxPixels;
    std::string m_lastError;
    std::atomic<long> m_progress{0};
    std::atomic<long> m_escape{0};
    // While a decoder fills a scratch image, progress and escape are the caller's.
    CxImage* m_progressOwner = nullptr;

    // Destroyed in this order after the pixels: palette, fusion, mosaic.
    // The thermal layer and ROIs join beside them.
    Mosaic m_mosaic;
    Fusion m_fusion;
    ThermPal m_thermPal;
};
