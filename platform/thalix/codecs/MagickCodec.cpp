#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"

#include <Magick++.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace codecs {
namespace {

using MagickCore::ExceptionInfo;
using MagickCore::Image;
using MagickCore::ImageInfo;

void Initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // Hard caps inside ImageMagick too, whatever a header claims.
        Magick::ResourceLimits::width(CxImage::kMaxDimension);
        Magick::ResourceLimits::height(CxImage::kMaxDimension);
        Magick::ResourceLimits::listLength(4096);
        Magick::ResourceLimits::memory(1ull << 30);
        Magick::ResourceLimits::disk(0);
        Magick::ResourceLimits::thread(1);
    });
}

const char* MagickName(int type) {
    switch (type) {
    case kFormatGif:
        return "GIF";
    case kFormatTga:
        return "TGA";
    case kFormatPcx:
        return "PCX";
    case kFormatWbmp:
        return "WBMP";
    case kFormatJp2:
        return "JP2";
    case kFormatJpc:
        return "J2K";
    case kFormatPgx:
        return "PGX";
    case kFormatRas:
        return "SUN";
    case kFormatPnm:
        return "PNM";
    default:
        return nullptr;
    }
}

struct InfoDeleter {
    void operator()(ImageInfo* p) const { MagickCore::DestroyImageInfo(p); }
};
struct ListDeleter {
    void operator()(Image* p) const { MagickCore::DestroyImageList(p); }
};
struct ExceptionDeleter {
    void operator()(ExceptionInfo* p) const { MagickCore::DestroyExceptionInfo(p); }
};
using InfoPtr = std::unique_ptr<ImageInfo, InfoDeleter>;
using ListPtr = std::unique_ptr<Image, ListDeleter>;
using ExceptionPtr = std::unique_ptr<ExceptionInfo, ExceptionDeleter>;

std::string Reason(const ExceptionInfo* e, const char* fallback) {
    if (e != nullptr && e->severity >= MagickCore::ErrorException && e->reason != nullptr) {
        std::string text = e->reason;
        if (e->description != nullptr) {
            text += std::string(" (") + e->description + ")";
        }
        return text;
    }
    return fallback;
}

std::uint64_t Ceil(std::uint64_t n, std::uint64_t d) {
    return (n + d - 1) / d;
}

// Where a PNM header's last number ends, or 0 when the header cannot be read.
std::size_t PnmDataStart(const std::uint8_t* data, std::size_t size, int numbers,
                         std::uint64_t& maxValue) {
    std::size_t pos = 2;
    for (int i = 0; i < numbers; ++i) {
        while (pos < size && (std::isspace(data[pos]) != 0 || data[pos] == '#')) {
            if (data[pos] == '#') {
                while (pos < size && data[pos] != '\n') {
                    ++pos;
                }
            } else {
                ++pos;
            }
        }
        if (pos >= size || std::isdigit(data[pos]) == 0) {
            return 0;
        }
        std::uint64_t value = 0;
        while (pos < size && std::isdigit(data[pos]) != 0 && value < (1ull << 32)) {
            value = value * 10 + (data[pos++] - '0');
        }
        maxValue = value;
    }
    // One blank ends the header.
    return pos < size ? pos + 1 : size;
}

// The least a JPEG 2000 codestream needs for its size: a tile-part of each
// tile (its two markers and one empty packet). What it holds is counted from
// the first tile-part on.
void Jpeg2000Data(const std::uint8_t* data, std::size_t size, std::uint64_t& held,
                  std::uint64_t& least) {
    std::size_t cs = 0;
    std::size_t end = size;
    if (size >= 12 && data[4] == 'j' && data[5] == 'P') {
        cs = size;
        for (std::size_t pos = 0; InRange(size, pos, 8);) {
            std::uint64_t length = LoadBE<std::uint32_t>(data + pos);
            std::size_t head = 8;
            if (length == 1 && InRange(size, pos, 16)) {
                length = LoadBE<std::uint64_t>(data + pos + 8);
                head = 16;
            } else if (length == 0) {
                length = size - pos;
            }
            if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) {
                cs = pos + head;
                end = static_cast<std::size_t>(std::min<std::uint64_t>(size, pos + length));
                break;
            }
            if (length < head || length > size - pos) {
                break;
            }
            pos += static_cast<std::size_t>(length);
        }
    }
    if (!InRange(end, cs, 40) || data[cs] != 0xFF || data[cs + 1] != 0x4F || data[cs + 3] != 0x51) {
        return;
    }
    const std::uint8_t* siz = data + cs + 4;
    const std::uint64_t w = LoadBE<std::uint32_t>(siz + 4), h = LoadBE<std::uint32_t>(siz + 8);
    const std::uint64_t tw = LoadBE<std::uint32_t>(siz + 20), th = LoadBE<std::uint32_t>(siz + 24);
    const std::uint64_t tx = LoadBE<std::uint32_t>(siz + 28), ty = LoadBE<std::uint32_t>(siz + 32);
    if (tw == 0 || th == 0 || tx >= w || ty >= h) {
        return;
    }
    least = Ceil(w - tx, tw) * Ceil(h - ty, th) * 15;
    for (std::size_t pos = cs + 2; InRange(end, pos, 4);) {
        if (data[pos] == 0xFF && data[pos + 1] == 0x90) {
            held = end - pos;
            return;
        }
        pos += 2 + LoadBE<std::uint16_t>(data + pos + 2);
    }
}

// Whether the file's bytes can fill the frames the header declares, before
// ImageMagick allocates them: plain layouts need every byte, run-length and
// code-packed ones their least (a TGA packet gives 128 pixels, a PCX run 63
// bytes, a Sun raster run 256, a GIF code of three bits or more 4096 pixels).
bool DataCanFill(CxImage& image, int type, const std::uint8_t* data, std::size_t size,
                 const Image* pinged) {
    const std::uint64_t w = pinged->columns, h = pinged->rows;
    const std::uint64_t pixels = w * h;
    std::uint64_t held = size;
    std::uint64_t least = 0;
    const auto from = [&](std::uint64_t start) { held = start < size ? size - start : 0; };
    switch (type) {
    case kFormatTga: {
        if (size < 18) {
            return true;
        }
        const std::uint64_t entry = (data[7] + 7u) / 8u;
        from(18u + data[0] + (data[1] == 1 ? LoadLE<std::uint16_t>(data + 5) * entry : 0));
        const std::uint64_t px = std::max(1u, (data[16] + 7u) / 8u);
        least = data[2] >= 9 ? Ceil(pixels, 128) * (1 + px) : pixels * px;
        break;
    }
    case kFormatPcx:
        if (size < 128) {
            return true;
        }
        from(128);
        least = Ceil(Ceil(w * data[3], 8) * data[65] * h, 63) * 2;
        break;
    case kFormatPnm: {
        const char kind = static_cast<char>(data[1]);
        std::uint64_t maxValue = 1;
        const std::size_t start =
            PnmDataStart(data, size, kind == '1' || kind == '4' ? 2 : 3, maxValue);
        if (start == 0) {
            return true;
        }
        from(start);
        const std::uint64_t samples = pixels * (kind == '3' || kind == '6' ? 3 : 1);
        const std::uint64_t sample = maxValue > 255 ? 2 : 1;
        least = kind == '4'   ? Ceil(w, 8) * h
                : kind == '1' ? pixels
                : kind <= '3' ? 2 * samples - 1
                              : samples * sample;
        break;
    }
    case kFormatRas: {
        if (size < 32) {
            return true;
        }
        from(32u + std::uint64_t{LoadBE<std::uint32_t>(data + 28)});
        const std::uint64_t bytes = Ceil(w * LoadBE<std::uint32_t>(data + 12), 16) * 2 * h;
        least = LoadBE<std::uint32_t>(data + 20) == 2 ? Ceil(bytes, 256) * 3 : bytes;
        break;
    }
    case kFormatWbmp:
        least = Ceil(w, 8) * h;
        held = size > 4 ? size - 4 : 0; // at least four header bytes
        break;
    case kFormatGif:
        for (const Image* f = pinged; f != nullptr; f = f->next) {
            least += Ceil(3 * Ceil(std::uint64_t{f->columns} * f->rows, 4096), 8);
        }
        break;
    case kFormatJp2:
    case kFormatJpc:
        held = 0;
        least = 1;
        Jpeg2000Data(data, size, held, least);
        break;
    default:
        return true;
    }
    return DataCanHold(image, MagickName(type), held, least, w, h);
}

// Copies one ImageMagick frame into the image: palette frames keep their
// indexes, grey frames become 8-bit grey, the rest 24 or 32 bits. Readers
// such as TGA's keep the rows and columns as stored and report the corner
// they start from; the picture is turned the right way up here.
bool CopyFrame(CxImage& image, Image* frame, int type, ExceptionInfo* e) {
    const std::size_t w = frame->columns;
    const std::size_t h = frame->rows;
    const MagickCore::OrientationType corner = frame->orientation;
    const bool fromBottom =
        corner == MagickCore::BottomLeftOrientation || corner == MagickCore::BottomRightOrientation;
    const bool fromRight =
        corner == MagickCore::TopRightOrientation || corner == MagickCore::BottomRightOrientation;
    if (!image.CheckSize(w, h, MagickName(type))) {
        return false;
    }
    const bool indexed = frame->storage_class == MagickCore::PseudoClass && frame->colors > 0 &&
                         frame->colors <= 256 && frame->colormap != nullptr;
    const bool alpha = frame->matte != MagickCore::MagickFalse;
    bool gray = !indexed && !alpha;
    if (gray) {
        for (std::size_t y = 0; y < h && gray; ++y) {
            const MagickCore::PixelPacket* p =
                MagickCore::GetVirtualPixels(frame, 0, static_cast<ssize_t>(y), w, 1, e);
            if (p == nullptr) {
                return image.Fail(std::string(MagickName(type)) + ": " +
                                  Reason(e, "cannot read the pixels"));
            }
            for (std::size_t x = 0; x < w; ++x) {
                if (p[x].red != p[x].green || p[x].green != p[x].blue) {
                    gray = false;
                    break;
                }
            }
        }
    }
    const std::uint32_t bpp = indexed || gray ? 8 : (alpha ? 32 : 24);
    if (!image.Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), bpp, type)) {
        return false;
    }
    if (indexed) {
        for (std::size_t i = 0; i < frame->colors; ++i) {
            const MagickCore::PixelPacket& c = frame->colormap[i];
            image.SetPaletteColor(static_cast<std::uint8_t>(i),
                                  RGBQUAD{MagickCore::ScaleQuantumToChar(c.blue),
                                          MagickCore::ScaleQuantumToChar(c.green),
                                          MagickCore::ScaleQuantumToChar(c.red), 0});
            if (alpha && MagickCore::ScaleQuantumToChar(c.opacity) == 255 &&
                image.GetTransIndex() < 0) {
                image.SetTransIndex(static_cast<long>(i));
            }
        }
    }
    for (std::size_t y = 0; y < h; ++y) {
        const MagickCore::PixelPacket* p =
            MagickCore::GetVirtualPixels(frame, 0, static_cast<ssize_t>(y), w, 1, e);
        const MagickCore::IndexPacket* idx =
            indexed ? MagickCore::GetVirtualIndexQueue(frame) : nullptr;
        if (p == nullptr || (indexed && idx == nullptr)) {
            return image.Fail(std::string(MagickName(type)) + ": " +
                              Reason(e, "cannot read the pixels"));
        }
        const std::size_t topY = fromBottom ? h - 1 - y : y;
        std::uint8_t* row = image.GetBits(image.GetYFlip(static_cast<std::uint32_t>(topY)));
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t to = fromRight ? w - 1 - x : x;
            if (indexed) {
                const std::size_t i = static_cast<std::size_t>(idx[x]);
                row[to] = static_cast<std::uint8_t>(i < frame->colors ? i : 0);
            } else if (gray) {
                row[to] = MagickCore::ScaleQuantumToChar(p[x].red);
            } else {
                std::uint8_t* q = row + to * (bpp / 8);
                q[0] = MagickCore::ScaleQuantumToChar(p[x].blue);
                q[1] = MagickCore::ScaleQuantumToChar(p[x].green);
                q[2] = MagickCore::ScaleQuantumToChar(p[x].red);
                if (alpha) {
                    q[3] = static_cast<std::uint8_t>(255 -
                                                     MagickCore::ScaleQuantumToChar(p[x].opacity));
                }
            }
        }
        if ((y & 63) == 0 && !image.Step(y, h)) {
            return false;
        }
    }
    return true;
}

// Top-down BGR(A) rows for ImageMagick's importer.
std::vector<std::uint8_t> TopDownPixels(const CxImage& image, bool alpha) {
    const std::uint32_t w = image.GetWidth();
    const std::uint32_t h = image.GetHeight();
    const std::uint32_t step = alpha ? 4 : 3;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * step);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* dst = px.data() + static_cast<std::size_t>(y) * w * step;
        const long row = static_cast<long>(image.GetYFlip(y));
        for (std::uint32_t x = 0; x < w; ++x) {
            const RGBQUAD c = image.GetPixelColor(x, row);
            dst[x * step] = c.rgbBlue;
            dst[x * step + 1] = c.rgbGreen;
            dst[x * step + 2] = c.rgbRed;
            if (alpha) {
                dst[x * step + 3] = c.rgbReserved;
            }
        }
    }
    return px;
}

// GIF holds 256 colours: a picture with more is refused rather than dithered.
bool FitsPalette(const CxImage& image) {
    if (image.GetBpp() <= 8) {
        return true;
    }
    std::unordered_set<std::uint32_t> colors;
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            colors.insert(static_cast<std::uint32_t>(c.rgbRed << 16 | c.rgbGreen << 8 | c.rgbBlue));
            if (colors.size() > 256) {
                return false;
            }
        }
    }
    return true;
}

bool ToMagick(CxImage& image, int type, Magick::Image& out) {
    const bool alpha = image.GetBpp() == 32 && type != kFormatGif && type != kFormatPcx;
    if (type == kFormatGif && !FitsPalette(image)) {
        return image.Fail("GIF: the image has more than 256 colours; reduce it to 8 bits per "
                          "pixel before saving as GIF");
    }
    const std::vector<std::uint8_t> px = TopDownPixels(image, alpha);
    out = Magick::Image(image.GetWidth(), image.GetHeight(), alpha ? "BGRA" : "BGR",
                        Magick::CharPixel, px.data());
    out.quiet(true);
    out.magick(MagickName(type));
    // Rows go out top first; without the corner said, the TGA writer marks
    // them as starting at the bottom and every reader shows them upside down.
    out.orientation(Magick::TopLeftOrientation);
    if (image.GetXDPI() > 0 && image.GetYDPI() > 0) {
        out.resolutionUnits(Magick::PixelsPerInchResolution);
        out.density(Magick::Geometry(static_cast<std::size_t>(image.GetXDPI()),
                                     static_cast<std::size_t>(image.GetYDPI())));
    }
    if (type == kFormatGif) {
        // Few enough colours: the palette reduction keeps every one of them.
        out.quantizeDither(false);
        out.type(Magick::PaletteType);
    }
    return true;
}

} // namespace

bool DecodeMagick(CxImage& image, const std::uint8_t* data, std::size_t size, int type) {
    const char* name = MagickName(type);
    if (name == nullptr) {
        return image.Fail("no ImageMagick reader for this format");
    }
    Initialise();
    InfoPtr info(MagickCore::AcquireImageInfo());
    ExceptionPtr e(MagickCore::AcquireExceptionInfo());
    // Naming the format stops ImageMagick from picking a decoder by itself.
    MagickCore::CopyMagickString(info->magick, name, MaxTextExtent);
    ListPtr pinged(MagickCore::PingBlob(info.get(), data, size, e.get()));
    if (!pinged) {
        return image.Fail(std::string(name) + ": " + Reason(e.get(), "not a readable file"));
    }
    const std::size_t frames = MagickCore::GetImageListLength(pinged.get());
    for (Image* f = pinged.get(); f != nullptr; f = f->next) {
        if (!image.CheckSize(f->columns, f->rows, name)) {
            return false;
        }
    }
    if (!DataCanFill(image, type, data, size, pinged.get())) {
        return false;
    }
    // A GIF frame lies on the file's logical screen, which may be larger.
    const MagickCore::RectangleInfo canvas = pinged->page;
    const bool onCanvas = type == kFormatGif && canvas.x >= 0 && canvas.y >= 0 &&
                          canvas.width >= pinged->columns + static_cast<std::size_t>(canvas.x) &&
                          canvas.height >= pinged->rows + static_cast<std::size_t>(canvas.y) &&
                          (canvas.width > pinged->columns || canvas.height > pinged->rows);
    // Frames that may cover part of the screen are given as whole screens.
    const bool coalesce = type == kFormatGif && (frames > 1 || onCanvas);
    if (coalesce && canvas.width > 0 && canvas.height > 0 &&
        !image.CheckSize(canvas.width, canvas.height, name)) {
        return false;
    }
    pinged.reset();
    const long frame = image.GetFrame();
    if (frame >= static_cast<long>(frames)) {
        return image.Fail(std::string(name) + ": the file has " + std::to_string(frames) +
                          " images, image " + std::to_string(frame + 1) + " asked");
    }
    MagickCore::ClearMagickException(e.get());
    ListPtr list(MagickCore::BlobToImage(info.get(), data, size, e.get()));
    if (!list || e->severity >= MagickCore::ErrorException) {
        return image.Fail(std::string(name) + ": " + Reason(e.get(), "cannot decode the file"));
    }
    if (coalesce) {
        ListPtr whole(MagickCore::CoalesceImages(list.get(), e.get()));
        if (!whole) {
            return image.Fail(std::string(name) + ": " + Reason(e.get(), "cannot decode frames"));
        }
        list = std::move(whole);
    }
    Image* chosen = MagickCore::GetImageFromList(list.get(), frame);
    if (chosen == nullptr) {
        return image.Fail(std::string(name) + ": image " + std::to_string(frame + 1) + " missing");
    }
    if (!CopyFrame(image, chosen, type, e.get())) {
        return false;
    }
    if (chosen->x_resolution > 0 && chosen->x_resolution < 1e6 &&
        chosen->units == MagickCore::PixelsPerInchResolution) {
        image.SetXDPI(static_cast<long>(chosen->x_resolution + 0.5));
        image.SetYDPI(static_cast<long>(chosen->y_resolution + 0.5));
    }
    image.SetNumFrames(static_cast<long>(frames));
    image.SetFrame(frame);
    return true;
}

bool EncodeMagick(CxImage& image, Bytes& out, int type) {
    const char* name = MagickName(type);
    if (name == nullptr) {
        return image.Fail("no ImageMagick writer for this format");
    }
    Initialise();
    try {
        Magick::Image picture;
        if (!ToMagick(image, type, picture)) {
            return false;
        }
        Magick::Blob blob;
        picture.write(&blob);
        const auto* bytes = static_cast<const std::uint8_t*>(blob.data());
        out.assign(bytes, bytes + blob.length());
    } catch (const Magick::Exception& ex) {
        return image.Fail(std::string(name) + ": " + ex.what());
    }
    if (out.empty()) {
        return image.Fail(std::string(name) + ": nothing was written");
    }
    return true;
}

bool EncodeGifFrames(CxImage* const* images, int count, Bytes& out, std::string& error) {
    Initialise();
    try {
        std::vector<Magick::Image> frames(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            if (!ToMagick(*images[i], kFormatGif, frames[static_cast<std::size_t>(i)])) {
                error = images[i]->GetLastError();
                return false;
            }
        }
        Magick::Blob blob;
        Magick::writeImages(frames.begin(), frames.end(), &blob, true);
        const auto* bytes = static_cast<const std::uint8_t*>(blob.data());
        out.assign(bytes, bytes + blob.length());
    } catch (const Magick::Exception& ex) {
        error = std::string("GIF: ") + ex.what();
        return false;
    }
    return true;
}

} // namespace codecs
