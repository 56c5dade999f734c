#include "document/ImageToQImage.h"

#include "platform/thalix/CxImage.h"

QImage ImageToQImage(const CxImage& image) {
    if (!image.IsValid())
        return {};
    const int w = static_cast<int>(image.GetWidth());
    const int h = static_cast<int>(image.GetHeight());
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const std::uint32_t bpp = image.GetBpp();
    for (int y = 0; y < h; ++y) {
        // The library stores rows from the bottom.
        const std::uint8_t* row = image.GetBits(image.GetYFlip(static_cast<std::uint32_t>(y)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (bpp == 24 || bpp == 32) {
                const std::uint8_t* p = row + x * (bpp / 8);
                line[x] = qRgb(p[2], p[1], p[0]);
            } else {
                const RGBQUAD c = image.GetPixelColor(x, h - 1 - y);
                line[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
            }
        }
    }
    return out;
}
