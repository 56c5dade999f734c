#include "platform/thalix/CxImage.h"

#include "platform/thalix/codecs/Codecs.h"

#include <Magick++.h>
#include <mutex>
#include <unordered_set>

namespace codecs {
namespace {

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
    default:
        return nullptr;
    }
}

// Top-down BGR(A) rows for ImageMagick's importer. With a clear index the
// alpha is that of the palette entry, see-through or opaque; otherwise it is
// the pixel's own.
std::vector<std::uint8_t> TopDownPixels(const CxImage& image, bool alpha, long clear) {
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
            if (alpha && clear < 0) {
                dst[x * step + 3] = c.rgbReserved;
            } else if (alpha) {
                // Parenthesised: ImageMagick's headers define a macro of that name.
                dst[x * step + 3] = (image.GetPixelIndex)(x, row) == clear ? 0 : 255;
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
    const long clear = type == kFormatGif ? KeptTransIndex(image) : -1;
    const bool alpha =
        clear >= 0 || (image.GetBpp() == 32 && type != kFormatGif && type != kFormatPcx);
    if (type == kFormatGif && !FitsPalette(image)) {
        return image.Fail("GIF: the image has more than 256 colours; reduce it to 8 bits per "
                          "pixel before saving as GIF");
    }
    const std::vector<std::uint8_t> px = TopDownPixels(image, alpha, clear);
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
        // Few enough colours: the palette reduction keeps every one of them,
        // the see-through pixels as one more.
        out.quantizeDither(false);
        out.type(clear >= 0 ? Magick::PaletteMatteType : Magick::PaletteType);
        if (clear >= 0) {
            // The GIF writer gives its transparent entry this colour.
            const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(clear));
            out.modifyImage();
            out.image()->transparent_color =
                Magick::ColorRGB(c.rgbRed / 255.0, c.rgbGreen / 255.0, c.rgbBlue / 255.0);
        }
    }
    return true;
}

// The picture's transparent colour as its GIF frame is to keep it.
GifClear ClearOf(const CxImage& image) {
    const long clear = KeptTransIndex(image);
    if (clear < 0) {
        return {};
    }
    const RGBQUAD c = image.GetPaletteColor(static_cast<std::uint8_t>(clear));
    return {true, c.rgbRed, c.rgbGreen, c.rgbBlue};
}

} // namespace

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
    std::string error;
    if (type == kFormatGif && !KeepGifClearEntries(out, {ClearOf(image)}, error)) {
        return image.Fail(error);
    }
    return true;
}

bool EncodeGifFrames(CxImage* const* images, int count, Bytes& out, std::string& error) {
    Initialise();
    std::vector<GifClear> kept(static_cast<std::size_t>(count));
    try {
        std::vector<Magick::Image> frames(static_cast<std::size_t>(count));
        bool clear = false;
        for (int i = 0; i < count; ++i) {
            if (!ToMagick(*images[i], kFormatGif, frames[static_cast<std::size_t>(i)])) {
                error = images[i]->GetLastError();
                return false;
            }
            kept[static_cast<std::size_t>(i)] = ClearOf(*images[i]);
            clear = clear || kept[static_cast<std::size_t>(i)].wanted;
        }
        // Each frame is a whole picture: where one is see-through, the frame
        // before it is not to show through, so each is cleared after its turn.
        // PIL clears a frame away to see-through only where it names a
        // transparent entry (else to the screen's opaque background), and
        // shows no frame see-through when the first names none: a frame
        // without one gets an entry no pixel holds.
        if (clear) {
            for (Magick::Image& frame : frames) {
                frame.gifDisposeMethod(MagickCore::BackgroundDispose);
            }
            for (GifClear& k : kept) {
                k.wanted = true;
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
    return KeepGifClearEntries(out, kept, error);
}

} // namespace codecs
