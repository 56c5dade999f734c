/*
 * Holds one picture's pixels, palette and metadata, and loads and saves it through the codec
 * table. Loading picks a codec from the file's first bytes. It either decodes from a windowed file
 * source or reads the whole file into memory first. The codec then decodes into a fresh temporary
 * image, which is moved into this one only on success. A failed load destroys the picture. Saving
 * encodes into memory and then writes the file atomically. Progress and escape of a decoding
 * temporary go to the image that started the load, through m_progressOwner.
 */
#include "platform/thalix/CxImage.h"

#include "app/imaging/AtomicFile.h"
#include "app/imaging/CxIOFile.h"
#include "app/imaging/CxMemFile.h"
#include "app/imaging/RegularFile.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/codecs/ByteSource.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

// Mosaic components are placed by their pictures' sizes. A mosaic file that
// names itself, or a loop of them, must not be read without end: a size asked
// for while one is being read is not given, and the stored one serves.
bool ReadComponentSize(const std::string& path, long& width, long& height) {
    // The guard is per thread. A size asked for on the same thread while a component is loading
    // gets false, and other threads are not blocked by it.
    thread_local bool busy = false;
    std::error_code ec;
    // Only files: a named device or pipe could block or never end.
    if (busy || !std::filesystem::is_regular_file(path, ec))
        return false;
    // Set around Load, so a mosaic that names itself reaches this function again with busy true
    // and falls back to its stored size.
    busy = true;
    CxImage image;
    const bool ok = image.Load(path);
    busy = false;
    if (!ok)
        return false;
    width = long(image.GetWidth());
    height = long(image.GetHeight());
    return true;
}
// The comma expression only exists to run the registration during static initialisation; the bool
// itself is never read.
[[maybe_unused]] const bool kComponentSizes = (Mosaic::SetSizeReader(&ReadComponentSize), true);

constexpr long kMaxFileBytes = static_cast<long>(CxImage::kMaxFileBytes);
using FileBytes = CxImage::FileBytes;

// Reads from the file's current position to its end into out. Example: Size 1000 and Tell 200 give
// 800 bytes. If the size or position is unknown or inconsistent, it reads in blocks until Read
// returns 0. Either path fails once more than kMaxFileBytes would be held.
bool ReadAll(CxFile* file, FileBytes& out, std::string& error) {
    const long size = file->Size();
    const long pos = file->Tell();
    if (size >= 0 && pos >= 0 && pos <= size) {
        if (size - pos > kMaxFileBytes) {
            error = "file too large";
            return false;
        }
        out.resize(static_cast<std::size_t>(size - pos));
        // A short read fails the whole call; a partly filled buffer is never handed on.
        if (!out.empty() && file->Read(out.data(), 1, out.size()) != out.size()) {
            error = "cannot read the file";
            return false;
        }
        return true;
    }
    // A stream without a size: read in blocks up to the cap.
    std::uint8_t block[65536];
    for (;;) {
        const std::size_t n = file->Read(block, 1, sizeof block);
        if (n == 0) {
            break;
        }
        // Checked before inserting, so out never grows past the cap. The block that would cross it
        // is dropped along with the error.
        if (out.size() + n > static_cast<std::size_t>(kMaxFileBytes)) {
            error = "file too large";
            return false;
        }
        out.insert(out.end(), block, block + n);
    }
    return true;
}

} // namespace

// Pre-increment makes the first serial 1, and the atomic gives concurrent loads distinct values.
std::uint64_t CxImage::NextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

CxImage::CxImage(int imageType) : m_type(imageType) {}

// Every member is set by Copy. The flags choose whether the pixel values and the selection come
// along, or a same-sized zero buffer and an empty selection.
CxImage::CxImage(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha) {
    Copy(src, copyPixels, copySelection, copyAlpha);
}

CxImage& CxImage::operator=(const CxImage& src) {
    if (this != &src) {
        Copy(src, true, true, true);
    }
    return *this;
}

CxImage::~CxImage() {
    Destroy();
}

bool CxImage::Fail(std::string text) {
    m_lastError = std::move(text);
    return false;
}

// Both dimensions must be non-zero and at most kMaxDimension, and their product must be within
// this image's own m_maxPixels.
bool CxImage::SizeAllowed(std::uint64_t width, std::uint64_t height) const {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= m_maxPixels;
}

// Reports why the size was refused, testing in order: no pixels, then a dimension over the limit,
// then too many pixels. Format only prefixes the message.
bool CxImage::CheckSize(std::uint64_t width, std::uint64_t height, const char* format) {
    if (SizeAllowed(width, height)) {
        return true;
    }
    const std::string f = format;
    if (width == 0 || height == 0) {
        return Fail(f + ": image has no pixels (" + std::to_string(width) + "x" +
                    std::to_string(height) + ")");
    }
    if (width > kMaxDimension || height > kMaxDimension) {
        return Fail(f + ": image size " + std::to_string(width) + "x" + std::to_string(height) +
                    " exceeds the limit of " + std::to_string(kMaxDimension));
    }
    if (width * height > m_maxPixels) {
        return Fail(f + ": image of " + std::to_string(width * height) +
                    " pixels exceeds the limit of " + std::to_string(m_maxPixels));
    }
    return true;
}

bool CxImage::Create(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, int imageType,
                     bool zeroPixels) {
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) {
        return Fail("unsupported bits per pixel: " + std::to_string(bpp));
    }
    if (!CheckSize(width, height, "Create")) {
        return false;
    }
    // Rows are padded to whole 32-bit words. Example: width 10 at 24 bpp is 240 bits, (240+31)/32
    // = 8 words, so 32 bytes per row, of which 30 hold pixels.
    const std::uint64_t eff = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    try {
        // The new buffer is built aside and swapped in only once filled. On bad_alloc, Destroy
        // leaves the image empty rather than half changed.
        decltype(m_bits) bits(static_cast<std::size_t>(eff * height));
        if (zeroPixels) {
            std::memset(bits.data(), 0, bits.size());
        } else {
            // Without zeroing, only the padding after each row's used bytes is cleared explicitly.
            // The loop is skipped entirely when a row has no padding.
            const std::size_t used = (std::size_t{width} * bpp + 7) / 8;
            for (std::uint32_t y = 0; used < eff && y < height; ++y) {
                std::memset(bits.data() + y * eff + used, 0, eff - used);
            }
        }
        m_bits.swap(bits);
        // Indexed depths get 2, 16 or 256 entries (1 << bpp); 24 and 32 bpp get no palette.
        m_palette.assign(bpp <= 8 ? (1u << bpp) : 0, RGBQUAD{});
    } catch (const std::bad_alloc&) {
        Destroy();
        return Fail("not enough memory for a " + std::to_string(width) + "x" +
                    std::to_string(height) + " image");
    }
    // The header is written only after allocation succeeded, so it always describes m_bits.
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_effWidth = static_cast<std::uint32_t>(eff);
    m_type = imageType;
    m_transIndex = -1;
    if (bpp <= 8) {
        SetGrayPalette();
    }
    ClearThermal();
    m_selection.Resize(width, height);
    // Formats in the kFormatIr..kFormatFff range also need a thermal layer, and failing to make
    // one fails Create.
    if (imageType >= kFormatIr && imageType <= kFormatFff) {
        return CreateThermalLayer();
    }
    return true;
}

// Copies everything that describes the picture: size, palette, DPI, codec options, frames, pixel
// limit, thermal palette, mosaic and fusion. It copies neither pixels, thermal data, ROIs nor
// selection; callers handle those.
void CxImage::CopyHeader(const CxImage& src) {
    m_width = src.m_width;
    m_height = src.m_height;
    m_bpp = src.m_bpp;
    m_effWidth = src.m_effWidth;
    m_palette = src.m_palette;
    m_transIndex = src.m_transIndex;
    m_transColor = src.m_transColor;
    m_type = src.m_type;
    m_xDpi = src.m_xDpi;
    m_yDpi = src.m_yDpi;
    m_jpegQuality = src.m_jpegQuality;
    m_codecOptions = src.m_codecOptions;
    m_numFrames = src.m_numFrames;
    m_frame = src.m_frame;
    m_maxPixels = src.m_maxPixels;
    m_thermPal = src.m_thermPal;
    m_mosaic = src.m_mosaic;
    m_fusion = src.m_fusion;
}

bool CxImage::Copy(const CxImage& src, bool copyPixels, bool copySelection, bool copyAlpha) {
    if (this == &src) {
        return true;
    }
    try {
        if (copyPixels) {
            m_bits = src.m_bits;
        } else {
            // Without pixels the buffer still matches the source's size, filled with zeros, so the
            // copied header stays consistent with it.
            m_bits.assign(src.m_bits.size(), 0);
        }
    } catch (const std::bad_alloc&) {
        Destroy();
        return Fail("not enough memory to copy the image");
    }
    CopyHeader(src);
    CopyThermal(src);
    m_rois = src.m_rois;
    if (copySelection) {
        m_selection = src.m_selection;
    } else {
        // Built after CopyHeader, so the empty selection takes the new width and height.
        m_selection = Selection(m_width, m_height);
    }
    return true;
}

bool CxImage::Transfer(CxImage& from, bool transferFrames) {
    if (this == &from) {
        return true;
    }
    // Saved because CopyHeader overwrites the frame count and index. They are put back below when
    // frames are not transferred.
    const long frames = m_numFrames;
    const long frame = m_frame;
    CopyHeader(from);
    m_bits = std::move(from.m_bits);
    m_temps = std::move(from.m_temps);
    m_quva = std::move(from.m_quva);
    m_tsetup = std::move(from.m_tsetup);
    m_exif = std::move(from.m_exif);
    m_voice = std::move(from.m_voice);
    m_fff = std::move(from.m_fff);
    m_nec = std::move(from.m_nec);
    m_visibleJpeg = std::move(from.m_visibleJpeg);
    m_signal = from.m_signal;
    m_calcEmissivity = from.m_calcEmissivity;
    m_calcBackground = from.m_calcBackground;
    m_thermalKind = from.m_thermalKind;
    m_typeFile = from.m_typeFile;
    m_rois = std::move(from.m_rois);
    m_selection = std::move(from.m_selection);
    if (!transferFrames) {
        m_numFrames = frames;
        m_frame = frame;
    }
    // The source is left empty, not merely moved-from, so it never reports a header without
    // pixels.
    from.Destroy();
    return true;
}

bool CxImage::Destroy() {
    m_bits.clear();
    // shrink_to_fit returns the memory instead of keeping capacity.
    m_bits.shrink_to_fit();
    m_palette.clear();
    m_width = m_height = m_bpp = m_effWidth = 0;
    m_transIndex = -1;
    ClearThermal();
    m_rois.DestroyROI();
    m_selection.Resize(0, 0);
    return true;
}

// Returns nullptr for an empty image or a row past the bottom. Otherwise the row's start is row
// times the padded stride m_effWidth.
std::uint8_t* CxImage::GetBits(std::uint32_t row) {
    if (m_bits.empty() || row >= m_height) {
        return nullptr;
    }
    return m_bits.data() + static_cast<std::size_t>(row) * m_effWidth;
}

const std::uint8_t* CxImage::GetBits(std::uint32_t row) const {
    return const_cast<CxImage*>(this)->GetBits(row);
}

bool CxImage::IsInside(long x, long y) const {
    // The unsigned casts come only after the sign tests, so negative coordinates cannot wrap into
    // range.
    return x >= 0 && y >= 0 && static_cast<std::uint64_t>(x) < m_width &&
           static_cast<std::uint64_t>(y) < m_height;
}

std::uint8_t CxImage::GetPixelIndex(long x, long y) const {
    if (!IsInside(x, y) || m_bpp > 8) {
        return 0;
    }
    const std::uint8_t* row = GetBits(static_cast<std::uint32_t>(y));
    switch (m_bpp) {
    case 8:
        return row[x];
    case 4:
        // At 4 bpp the even pixel is the high nibble. Example: x = 5 reads byte 2, low nibble.
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
        // At 1 bpp the leftmost pixel is the top bit. Example: x = 10 reads byte 1, bit 7-2 = 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

void CxImage::SetPixelIndex(long x, long y, std::uint8_t i) {
    if (!IsInside(x, y) || m_bpp > 8) {
        return;
    }
    std::uint8_t* row = GetBits(static_cast<std::uint32_t>(y));
    switch (m_bpp) {
    case 8:
        row[x] = i;
        break;
    case 4: {
        std::uint8_t& b = row[x >> 1];
        // Only this pixel's nibble changes; the shift drops any bits of i above four.
        b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (i & 0x0F))
                    : static_cast<std::uint8_t>((b & 0x0F) | (i << 4));
        break;
    }
    default: {
        std::uint8_t& b = row[x >> 3];
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
        b = (i & 1) ? (b | mask) : (b & ~mask);
        break;
    }
    }
}

RGBQUAD CxImage::GetPixelColor(long x, long y) const {
    if (!IsInside(x, y)) {
        return RGBQUAD{};
    }
    if (m_bpp <= 8) {
        return GetPaletteColor(GetPixelIndex(x, y));
    }
    // Colour pixels are stored blue, green, red and, at 32 bpp, alpha; 24 bpp reads alpha as 0.
    const std::uint8_t* p = GetBits(static_cast<std::uint32_t>(y)) + x * (m_bpp / 8);
    RGBQUAD c;
    c.rgbBlue = p[0];
    c.rgbGreen = p[1];
    c.rgbRed = p[2];
    c.rgbReserved = m_bpp == 32 ? p[3] : 0;
    return c;
}

// Bilinear blend of the four neighbours. Neighbours outside the image read as all zeros from
// GetPixelColor, so edges blend toward black. Example: fx 0.25 between 100 and 200 gives 125 on
// that row.
RGBQUAD CxImage::GetPixelColorInterpolated(double x, double y) const {
    const long x0 = static_cast<long>(std::floor(x)), y0 = static_cast<long>(std::floor(y));
    const double fx = x - double(x0), fy = y - double(y0);
    const RGBQUAD a = GetPixelColor(x0, y0), b = GetPixelColor(x0 + 1, y0),
                  c = GetPixelColor(x0, y0 + 1), d = GetPixelColor(x0 + 1, y0 + 1);
    auto mix = [&](std::uint8_t va, std::uint8_t vb, std::uint8_t vc, std::uint8_t vd) {
        const double top = va + (vb - va) * fx;
        const double bottom = vc + (vd - vc) * fx;
        return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
    };
    RGBQUAD out;
    out.rgbBlue = mix(a.rgbBlue, b.rgbBlue, c.rgbBlue, d.rgbBlue);
    out.rgbGreen = mix(a.rgbGreen, b.rgbGreen, c.rgbGreen, d.rgbGreen);
    out.rgbRed = mix(a.rgbRed, b.rgbRed, c.rgbRed, d.rgbRed);
    out.rgbReserved = mix(a.rgbReserved, b.rgbReserved, c.rgbReserved, d.rgbReserved);
    return out;
}

void CxImage::SetPixelColor(long x, long y, RGBQUAD c) {
    if (!IsInside(x, y)) {
        return;
    }
    if (m_bpp <= 8) {
        // Indexed: the nearest palette entry.
        std::uint8_t best = 0;
        long bestDist = -1;
        for (std::size_t i = 0; i < m_palette.size(); ++i) {
            const RGBQUAD& p = m_palette[i];
            // At most 3*255*255 = 195075, well within long.
            const long d = (p.rgbRed - c.rgbRed) * (p.rgbRed - c.rgbRed) +
                           (p.rgbGreen - c.rgbGreen) * (p.rgbGreen - c.rgbGreen) +
                           (p.rgbBlue - c.rgbBlue) * (p.rgbBlue - c.rgbBlue);
            if (bestDist < 0 || d < bestDist) {
                bestDist = d;
                best = static_cast<std::uint8_t>(i);
            }
        }
        SetPixelIndex(x, y, best);
        return;
    }
    std::uint8_t* p = GetBits(static_cast<std::uint32_t>(y)) + x * (m_bpp / 8);
    p[0] = c.rgbBlue;
    p[1] = c.rgbGreen;
    p[2] = c.rgbRed;
    if (m_bpp == 32) {
        p[3] = c.rgbReserved;
    }
}

RGBQUAD CxImage::GetPaletteColor(std::uint8_t index) const {
    // An index past the palette gives a zeroed colour rather than failing.
    return index < m_palette.size() ? m_palette[index] : RGBQUAD{};
}

bool CxImage::SetPaletteColor(std::uint8_t index, RGBQUAD c) {
    if (index >= m_palette.size()) {
        return false;
    }
    m_palette[index] = c;
    return true;
}

// Never resizes the palette: it copies min(count, size) entries and leaves the rest as they were.
void CxImage::SetPalette(const RGBQUAD* colors, std::uint32_t count) {
    if (colors == nullptr || m_palette.empty()) {
        return;
    }
    const std::size_t n = std::min<std::size_t>(count, m_palette.size());
    std::copy(colors, colors + n, m_palette.begin());
}

// Evenly spaced grey ramp. Example: 16 entries give 0, 17, 34 … 255; a palette of fewer than 2
// entries is left unchanged.
void CxImage::SetGrayPalette() {
    const std::size_t n = m_palette.size();
    if (n < 2) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
        m_palette[i] = RGBQUAD{v, v, v, 0};
    }
}

// True only for exactly the ramp SetGrayPalette writes; the reserved bytes are not compared.
bool CxImage::IsGrayScale() const {
    const std::size_t n = m_palette.size();
    if (n < 2) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
        const RGBQUAD& p = m_palette[i];
        if (p.rgbRed != v || p.rgbGreen != v || p.rgbBlue != v) {
            return false;
        }
    }
    return true;
}

bool CxImage::SetCodecOption(std::uint32_t option, int imageType) {
    // Type 0 and anything at or past kFormatCount are rejected, so the index stays inside
    // m_codecOptions.
    if (imageType <= 0 || imageType >= kFormatCount) {
        return false;
    }
    m_codecOptions[static_cast<std::size_t>(imageType)] = option;
    return true;
}

std::uint32_t CxImage::GetCodecOption(int imageType) const {
    if (imageType <= 0 || imageType >= kFormatCount) {
        return 0;
    }
    return m_codecOptions[static_cast<std::size_t>(imageType)];
}

bool CxImage::Step(std::uint64_t done, std::uint64_t total) {
    CxImage& target = m_progressOwner != nullptr ? *m_progressOwner : *this;
    if (total > 0) {
        // Capped at 99 so only a finished operation shows 100. Example: 50 of 200 reports 25.
        target.SetProgress(static_cast<long>(std::min<std::uint64_t>(done * 100 / total, 99)));
    }
    // Escape is read from the same image that shows progress, so a stop asked on the loading image
    // ends a codec working on a temporary.
    if (target.GetEscape() != 0) {
        return Fail("operation cancelled");
    }
    return true;
}

// Every call takes a new serial, even one that fails. Formats with a source reader decode from the
// windowed file; anything else falls through to reading the whole file.
bool CxImage::Load(const std::string& path, int imageType) {
    m_serial = NextSerial();
    const codecs::Codec* codec = nullptr;
    if (const std::unique_ptr<codecs::FileSource> source = OpenSource(path, imageType, codec)) {
        return ReadPicture([&] {
            if (GetEscape() != 0) {
                return Fail("operation cancelled");
            }
            return DecodeWith(*codec, [&](CxImage& decoded) {
                return codecs::DecodeFrom(decoded, *source, codec->type);
            });
        });
    }
    FileBytes bytes;
    if (!ReadImageFile(path, bytes)) {
        Destroy();
        return false;
    }
    return Decode(bytes.data(), bytes.size(), imageType);
}

// Maps the reader's statuses to messages; any other failure names the path and the reader's
// reason.
bool CxImage::ReadImageFile(const std::string& path, FileBytes& bytes) {
    // A stop asked while a large file is read ends the reading too.
    const CxImage& owner = m_progressOwner != nullptr ? *m_progressOwner : *this;
    const regular_file::Result r = regular_file::Read(path, kMaxFileBytes, bytes, true,
                                                      [&owner] { return owner.GetEscape() != 0; });
    if (r.status == regular_file::Status::Stopped)
        return Fail("operation cancelled");
    if (r.status == regular_file::Status::TooLarge)
        return Fail("file too large");
    if (r.status == regular_file::Status::CannotRead)
        return Fail("cannot read the file");
    if (!r)
        return Fail("cannot open " + path + ": " + r.Reason());
    return true;
}

// Returns nullptr, which sends Load to the whole-file path, when the file is empty or unopenable.
// It does the same when no codec matches its head or the matching codec cannot read from a source.
std::unique_ptr<codecs::FileSource> CxImage::OpenSource(const std::string& path, int imageType,
                                                        const codecs::Codec*& codec) {
    // Far more than any format's magic bytes take.
    constexpr std::size_t kHead = 4096;
    // Only the head is read until the format is known: any other file is
    // then read whole, once.
    std::unique_ptr<codecs::FileSource> source =
        codecs::FileSource::Open(path, kMaxFileBytes, kHead);
    if (source == nullptr || source->Size() == 0) {
        return nullptr;
    }
    // Files shorter than kHead are identified from all their bytes.
    const std::size_t n = std::min(source->Size(), kHead);
    const std::uint8_t* head = source->At(0, n);
    codec = head != nullptr ? codecs::FindForFile(head, n, imageType) : nullptr;
    if (codec == nullptr || codecs::SourceReaderOf(codec->type) == nullptr) {
        return nullptr;
    }
    // The small head window is widened only once a streaming codec is chosen.
    source->SetWindowBytes(codecs::FileSource::kWindowBytes);
    return source;
}

bool CxImage::ReadPicture(const std::function<bool()>& read) {
    // A failed load leaves no image: callers test IsValid() after Load. The
    // visible layer and mosaic of a former picture go with it.
    m_fusion.Clear();
    m_mosaic.Clear();
    // Fusion and mosaic are already cleared, so even a failed load loses them.
    if (!read()) {
        Destroy();
        return false;
    }
    return true;
}

bool CxImage::Decode(std::FILE* fp, int imageType) {
    CxIOFile file(fp);
    return Decode(&file, imageType);
}

bool CxImage::Decode(CxFile* file, int imageType) {
    if (file == nullptr) {
        return Fail("no file to read");
    }
    FileBytes bytes;
    std::string error;
    if (!ReadAll(file, bytes, error)) {
        Destroy();
        return Fail(error);
    }
    return Decode(bytes.data(), bytes.size(), imageType);
}

bool CxImage::Decode(const std::uint8_t* data, std::size_t size, int imageType) {
    return ReadPicture([&] { return DecodeInto(data, size, imageType); });
}

// Checks in order: empty input, a stop already asked, then a codec that matches the bytes and can
// decode them.
bool CxImage::DecodeInto(const std::uint8_t* data, std::size_t size, int imageType) {
    if (data == nullptr || size == 0) {
        return Fail("the file is empty");
    }
    if (GetEscape() != 0) {
        return Fail("operation cancelled");
    }
    const codecs::Codec* codec = codecs::FindForFile(data, size, imageType);
    if (codec == nullptr || codec->decode == nullptr) {
        return Fail("unknown or unsupported image format");
    }
    return DecodeWith(*codec, [&](CxImage& decoded) { return codec->decode(decoded, data, size); });
}

// Decodes into a temporary that inherits the frame index, pixel limit, JPEG quality and codec
// options. Its DPI starts at 0. Only a successful result is transferred in.
bool CxImage::DecodeWith(const codecs::Codec& codec, const std::function<bool(CxImage&)>& decode) {
    SetProgress(0);
    const long frame = m_frame;
    const std::uint64_t maxPixels = m_maxPixels;
    CxImage decoded(codec.type);
    decoded.m_frame = frame;
    decoded.m_maxPixels = maxPixels;
    decoded.m_jpegQuality = m_jpegQuality;
    decoded.m_codecOptions = m_codecOptions;
    // Resolution is what the file says, unknown (0) when it says nothing.
    decoded.m_xDpi = decoded.m_yDpi = 0;
    // The codec reports progress and watches escape on this image.
    decoded.m_progressOwner = this;
    if (!decode(decoded)) {
        // Uses the codec's own message when it left one, else a generic one naming the codec.
        return Fail(decoded.m_lastError.empty() ? std::string(codec.name) + ": cannot decode"
                                                : decoded.m_lastError);
    }
    decoded.m_type = codec.type;
    decoded.m_progressOwner = nullptr;
    // A codec that decoded past damage leaves its warning as the error detail.
    std::string warning = std::move(decoded.m_lastError);
    Transfer(decoded);
    m_lastError = std::move(warning);
    SetProgress(100);
    return true;
}

bool CxImage::Encode(std::FILE* fp, int imageType) {
    CxIOFile file(fp);
    return Encode(&file, imageType);
}

// Encodes into memory first, so a codec failure writes nothing to file. A codec's own error is
// kept; otherwise a generic one naming it is set.
bool CxImage::Encode(CxFile* file, int imageType) {
    if (file == nullptr) {
        return Fail("no file to write");
    }
    if (!IsValid()) {
        return Fail("no image to write");
    }
    const codecs::Codec* codec = codecs::FindByType(imageType);
    if (codec == nullptr || codec->encode == nullptr) {
        return Fail("this library cannot write images of type " + std::to_string(imageType));
    }
    codecs::Bytes out;
    SetProgress(0);
    if (!codec->encode(*this, out)) {
        if (m_lastError.empty()) {
            m_lastError = std::string(codec->name) + ": cannot encode";
        }
        return false;
    }
    if (!out.empty() && file->Write(out.data(), 1, out.size()) != out.size()) {
        return Fail("cannot write the file");
    }
    // Success clears any earlier error, so m_lastError reflects this call.
    m_lastError.clear();
    SetProgress(100);
    return true;
}

// Errors go to the error argument, not m_lastError. An unsupported format is reported before the
// inputs are checked, and image numbers in messages count from 1.
bool CxImage::EncodeFrames(CxFile* file, CxImage* const* images, int count, int imageType,
                           std::string& error) {
    const codecs::Codec* codec = codecs::FindByType(imageType);
    if (codec == nullptr || codec->encodeFrames == nullptr) {
        error = "this format holds one image per file";
        return false;
    }
    if (file == nullptr || images == nullptr || count <= 0) {
        error = "no images to write";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (images[i] == nullptr || !images[i]->IsValid()) {
            error = "image " + std::to_string(i + 1) + " is empty";
            return false;
        }
    }
    codecs::Bytes out;
    if (!codec->encodeFrames(images, count, out, error)) {
        return false;
    }
    if (file->Write(out.data(), 1, out.size()) != out.size()) {
        error = "cannot write the file";
        return false;
    }
    return true;
}

// Encoding happens in memory before the file is touched, so a failed encode leaves any existing
// file at path unchanged.
bool CxImage::Save(const std::string& path, int imageType) {
    CxMemFile mem;
    mem.Open();
    if (!Encode(&mem, imageType)) {
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(path, mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), error)) {
        return Fail(error);
    }
    return true;
}

bool CxImage::CopyToDIB(std::vector<std::uint8_t>& out) const {
    return IsValid() && codecs::EncodeDib(*this, out);
}

// The limit on pixels is this image's own. The result has type kFormatUnknown, not bitmap, and
// replaces this image only on success.
bool CxImage::CreateFromDIB(const std::uint8_t* data, std::size_t size) {
    CxImage decoded(kFormatBmp);
    decoded.m_maxPixels = m_maxPixels;
    if (data == nullptr || !codecs::DecodeDib(decoded, data, size)) {
        return Fail(decoded.m_lastError.empty() ? "no bitmap data" : decoded.m_lastError);
    }
    decoded.m_type = kFormatUnknown;
    Transfer(decoded);
    m_lastError.clear();
    return true;
}
