#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"

#include <Magick++.h>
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
