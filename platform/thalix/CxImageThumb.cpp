/*
 * Makes thumbnails by separable resampling. AxisTaps gives each target column and row a run of
 * source pixels with weights. Each picture is first scaled across into a float buffer of full
 * height, then scaled down from that buffer. ThumbSmart writes the result into a 24-bit box filled
 * with 255, either stretched to the box (mode 0) or fitted by ThumbFit and centred. 32-bit
 * pictures go through ShrinkWeighted and indexed ones through their palette. LoadForThumb asks a
 * codec for an already reduced decode where one exists, and otherwise decodes the whole file.
 */
#include "app/imaging/IrExif.h"
#include "platform/thalix/CxExifInfo.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/CxImageJPG.h"
#include "platform/thalix/codecs/ByteSource.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// The source pixels one target pixel takes along one axis, with their shares.
struct Taps {
    // Index of the source pixel the first weight applies to; the other weights follow it one pixel
    // apart.
    long first = 0;
    // When shrinking they sum to 1 up to float rounding, so a weighted sum of bytes stays near
    // 0..255.
    std::vector<float> weights;
};

// Shrinking: every source pixel the target pixel covers, by the covered
// length. Enlarging: the two nearest, linearly.
std::vector<Taps> AxisTaps(long from, long to) {
    std::vector<Taps> taps(static_cast<std::size_t>(to));
    const double scale = static_cast<double>(from) / static_cast<double>(to);
    for (long d = 0; d < to; ++d) {
        Taps& t = taps[static_cast<std::size_t>(d)];
        // Shrinking 5 to 2: scale is 2.5, so target 0 covers [0, 2.5) and pixels 0, 1, 2 get
        // covers 1, 1, 0.5 divided by 2.5, that is 0.4, 0.4, 0.2; target 1 covers [2.5, 5) and
        // gets 0.2, 0.4, 0.4.
        if (scale >= 1.0) {
            const double a = d * scale;
            const double b = std::min(static_cast<double>(from), (d + 1) * scale);
            const long i0 = static_cast<long>(std::floor(a));
            const long i1 = std::min(from, static_cast<long>(std::ceil(b)));
            t.first = i0;
            for (long i = i0; i < i1; ++i) {
                const double cover = std::min(b, i + 1.0) - std::max(a, static_cast<double>(i));
                t.weights.push_back(static_cast<float>(cover / scale));
            }
        } else {
            // Target centres are mapped onto source centres and clamped to the edges. Enlarging 2
            // to 4 (scale 0.5), target 1 gives c = 0.25 and weights 0.75, 0.25, while targets 0
            // and 3 clamp onto one source pixel.
            const double c = std::clamp((d + 0.5) * scale - 0.5, 0.0, from - 1.0);
            const long i0 = static_cast<long>(std::floor(c));
            const double f = c - i0;
            t.first = i0;
            t.weights.push_back(static_cast<float>(1.0 - f));
            // At the last source pixel only one weight is pushed, so reading never goes past the
            // end of a row.
            if (i0 + 1 < from)
                t.weights.push_back(static_cast<float>(f));
        }
    }
    return taps;
}

std::uint8_t ToByte(float v) {
    // Adding 0.5 rounds to nearest; the clamp catches sums that float rounding pushes just outside
    // 0..255.
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// Shrinks a 32-bit picture with its colours weighted by their alpha, so the
// colour a transparent pixel hides stays out of the thumbnail. Where the
// pixels a thumbnail pixel takes are all transparent, their plain mean, as
// the picture shows them.
void ShrinkWeighted(const CxImage& src, const std::vector<Taps>& xs, const std::vector<Taps>& ys,
                    CxImage& thumb, long left, long top) {
    const long h = static_cast<long>(src.GetHeight());
    const long fitx = static_cast<long>(xs.size()), fity = static_cast<long>(ys.size());
    // Rows from the top, scaled across: weighted blue, green, red, and alpha.
    std::vector<float> across(static_cast<std::size_t>(h * fitx * 4));
    // The first pass multiplies each colour by its pixel's alpha and sums alpha alongside, so the
    // second pass can divide it back out.
    for (long y = 0; y < h; ++y) {
        // y counts from the top; GetYFlip gives the stored row for it, and thumbnail rows are
        // addressed the same way.
        const std::uint8_t* row = src.GetBits(src.GetYFlip(static_cast<std::uint32_t>(y)));
        float* out = &across[static_cast<std::size_t>(y * fitx * 4)];
        for (long x = 0; x < fitx; ++x) {
            const Taps& t = xs[static_cast<std::size_t>(x)];
            float b = 0, g = 0, r = 0, a = 0;
            // Source pixels are 4 bytes each: blue, green, red, alpha.
            const std::uint8_t* p = row + 4 * static_cast<std::size_t>(t.first);
            for (const float wgt : t.weights) {
                const float wa = wgt * p[3];
                b += wa * p[0];
                g += wa * p[1];
                r += wa * p[2];
                a += wa;
                p += 4;
            }
            out[4 * x] = b;
            out[4 * x + 1] = g;
            out[4 * x + 2] = r;
            out[4 * x + 3] = a;
        }
    }
    // The second pass combines, for each thumbnail row, the scaled rows its vertical taps name.
    for (long y = 0; y < fity; ++y) {
        const Taps& t = ys[static_cast<std::size_t>(y)];
        std::uint8_t* dstRow =
            thumb.GetBits(thumb.GetYFlip(static_cast<std::uint32_t>(top + y))) + 3 * left;
        for (long x = 0; x < fitx; ++x) {
            float b = 0, g = 0, r = 0, a = 0;
            long sy = t.first;
            for (const float wgt : t.weights) {
                const float* p = &across[static_cast<std::size_t>((sy * fitx + x) * 4)];
                b += wgt * p[0];
                g += wgt * p[1];
                r += wgt * p[2];
                a += wgt * p[3];
                ++sy;
            }
            // Dividing by the summed alpha weight undoes the premultiplication. With two taps of
            // 0.5, an opaque pixel with red 200 and a fully transparent one give r = 0.5*255*200
            // and a = 0.5*255, so 200 is written and the hidden colour adds nothing. Alpha itself
            // is not written.
            if (a > 0) {
                dstRow[3 * x] = ToByte(b / a);
                dstRow[3 * x + 1] = ToByte(g / a);
                dstRow[3 * x + 2] = ToByte(r / a);
                continue;
            }
            // With no alpha at all, the colours are summed again straight from the source over
            // both axes' taps, without alpha.
            const Taps& tx = xs[static_cast<std::size_t>(x)];
            b = g = r = 0;
            sy = t.first;
            for (const float wy : t.weights) {
                const std::uint8_t* p = src.GetBits(src.GetYFlip(static_cast<std::uint32_t>(sy))) +
                                        4 * static_cast<std::size_t>(tx.first);
                for (const float wx : tx.weights) {
                    b += wy * wx * p[0];
                    g += wy * wx * p[1];
                    r += wy * wx * p[2];
                    p += 4;
                }
                ++sy;
            }
            dstRow[3 * x] = ToByte(b);
            dstRow[3 * x + 1] = ToByte(g);
            dstRow[3 * x + 2] = ToByte(r);
        }
    }
}

} // namespace

void CxImage::ThumbFit(long w, long h, long newx, long newy, long& fitx, long& fity) {
    fitx = newx;
    fity = newy;
    // Without a positive size on both sides the box is returned as given. For 400 by 300 into 100
    // by 100, 400*100 >= 300*100, so fitx stays 100 and fity = round(100*300/400) = 75. The floor
    // of 1 keeps one row for 10000 by 1.
    if (w <= 0 || h <= 0 || newx <= 0 || newy <= 0)
        return;
    // Compare w/h with newx/newy without rounding.
    if (w * newy >= h * newx)
        fity = std::max(1L, std::lround(static_cast<double>(newx) * h / w));
    else
        fitx = std::max(1L, std::lround(static_cast<double>(newy) * w / h));
}

bool CxImage::ThumbSmart(long newx, long newy, int mode, CxImage* dst) {
    // A bad size fails before anything changes, leaving this image and dst as they were.
    if (newx <= 0 || newy <= 0 || newx > kMaxDimension || newy > kMaxDimension)
        return Fail("ThumbSmart: bad thumbnail size");
    // The thumbnail is built aside and moved in only at the end.
    CxImage thumb(m_type);
    if (!thumb.Create(static_cast<std::uint32_t>(newx), static_cast<std::uint32_t>(newy), 24,
                      m_type))
        return Fail(thumb.GetLastError());
    // Every byte is 255, so the parts of the box a fitted picture leaves free stay white.
    std::fill(thumb.m_bits.begin(), thumb.m_bits.end(), std::uint8_t{255});
    const bool hadPicture = IsValid();
    if (hadPicture && m_bpp == 32) {
        const long w = static_cast<long>(m_width), h = static_cast<long>(m_height);
        long fitx = newx, fity = newy;
        // Mode 0 stretches the picture over the whole box; any other mode keeps its aspect.
        if (mode != 0)
            ThumbFit(w, h, newx, newy, fitx, fity);
        // An odd leftover puts the extra pixel on the right or bottom: 25 free rows give 12 above
        // and 13 below.
        ShrinkWeighted(*this, AxisTaps(w, fitx), AxisTaps(h, fity), thumb, (newx - fitx) / 2,
                       (newy - fity) / 2);
    } else if (hadPicture) {
        const long w = static_cast<long>(m_width), h = static_cast<long>(m_height);
        long fitx = newx, fity = newy;
        if (mode != 0)
            ThumbFit(w, h, newx, newy, fitx, fity);
        const std::vector<Taps> xs = AxisTaps(w, fitx);
        const std::vector<Taps> ys = AxisTaps(h, fity);

        // Rows from the top, scaled across, as blue, green, red.
        std::vector<float> across(static_cast<std::size_t>(h * fitx * 3));
        std::vector<std::uint8_t> line(
            m_bpp == 24 || m_bpp == 32 ? 0 : static_cast<std::size_t>(w * 3));
        for (long y = 0; y < h; ++y) {
            const std::uint32_t row = GetYFlip(static_cast<std::uint32_t>(y));
            // Colour rows are read in place; indexed ones through the palette.
            const std::uint8_t* src = GetBits(row);
            // 24-bit pictures step 3 bytes a pixel; the palette path switches to its own 3-byte
            // row.
            std::size_t step = m_bpp / 8;
            if (m_bpp != 24 && m_bpp != 32) {
                for (long x = 0; x < w; ++x) {
                    const RGBQUAD c = GetPaletteColor(GetPixelIndex(x, static_cast<long>(row)));
                    line[static_cast<std::size_t>(3 * x)] = c.rgbBlue;
                    line[static_cast<std::size_t>(3 * x + 1)] = c.rgbGreen;
                    line[static_cast<std::size_t>(3 * x + 2)] = c.rgbRed;
                }
                src = line.data();
                step = 3;
            }
            float* out = &across[static_cast<std::size_t>(y * fitx * 3)];
            for (long x = 0; x < fitx; ++x) {
                const Taps& t = xs[static_cast<std::size_t>(x)];
                float b = 0, g = 0, r = 0;
                const std::uint8_t* p = src + step * static_cast<std::size_t>(t.first);
                for (const float wgt : t.weights) {
                    b += wgt * p[0];
                    g += wgt * p[1];
                    r += wgt * p[2];
                    p += step;
                }
                out[3 * x] = b;
                out[3 * x + 1] = g;
                out[3 * x + 2] = r;
            }
        }
        // Centred as in the 32-bit path.
        const long left = (newx - fitx) / 2, top = (newy - fity) / 2;
        for (long y = 0; y < fity; ++y) {
            const Taps& t = ys[static_cast<std::size_t>(y)];
            std::uint8_t* dstRow =
                thumb.GetBits(thumb.GetYFlip(static_cast<std::uint32_t>(top + y))) + 3 * left;
            for (long x = 0; x < fitx; ++x) {
                float b = 0, g = 0, r = 0;
                long sy = t.first;
                for (const float wgt : t.weights) {
                    const float* p = &across[static_cast<std::size_t>((sy * fitx + x) * 3)];
                    b += wgt * p[0];
                    g += wgt * p[1];
                    r += wgt * p[2];
                    ++sy;
                }
                dstRow[3 * x] = ToByte(b);
                dstRow[3 * x + 1] = ToByte(g);
                dstRow[3 * x + 2] = ToByte(r);
            }
        }
    }
    // Without dst, the thumbnail replaces this image itself.
    CxImage* target = dst ? dst : this;
    target->m_serial = NextSerial();
    // The blank box is moved in even when there was no picture, so the target holds a white
    // thumbnail before the failure is reported.
    target->Transfer(thumb);
    if (!hadPicture)
        return Fail("ThumbSmart: no picture");
    return true;
}

bool CxImage::LoadForThumb(const std::string& path, int imageType, long newx, long newy,
                           std::uint32_t* fullWidth, std::uint32_t* fullHeight) {
    // An uncompressed picture is read from its file as its rows are shrunk;
    // any other file is read whole first.
    const codecs::Codec* codec = nullptr;
    // OpenSource gives a source to read rows from and sets codec. When it gives none, the whole
    // file is read and the codec is found from its bytes.
    const std::unique_ptr<codecs::FileSource> source = OpenSource(path, imageType, codec);
    FileBytes bytes;
    if (source == nullptr) {
        if (!ReadImageFile(path, bytes)) {
            // A file that cannot be read leaves this image empty.
            Destroy();
            return false;
        }
        codec = codecs::FindForFile(bytes.data(), bytes.size(), imageType);
    }
    // Either size pointer may be null.
    const auto tellSize = [&](std::uint32_t w, std::uint32_t h) {
        if (fullWidth != nullptr)
            *fullWidth = w;
        if (fullHeight != nullptr)
            *fullHeight = h;
    };
    const std::span<const std::uint8_t> file(bytes.data(), bytes.size());
    // Only a JPEG that irexif::Detect reports as plain takes the reduced JPEG decoder.
    const bool plainJpeg =
        codec != nullptr && codec->type == kFormatJpg && irexif::Detect(file) == irexif::kPlain;
    const int type = codec != nullptr ? codec->type : kFormatUnknown;
    const bool byRows = codecs::RowReaderOf(type) != nullptr;
    const bool jpeg2000 = type == kFormatJp2 || type == kFormatJpc;
    const bool shrinks = type == kFormatTif || type == kFormatPng || jpeg2000 || byRows;
    if (!plainJpeg && !shrinks) {
        const bool ok = Decode(bytes.data(), bytes.size(), imageType);
        // Here the full size is that of the decoded picture, or 0 by 0 after a failure.
        tellSize(ok ? m_width : 0, ok ? m_height : 0);
        return ok;
    }

    m_serial = NextSerial();
    CxImage decoded(codec->type);
    // The reader works under the same pixel limit and frame choice as this image; its resolution
    // starts at 0.
    decoded.m_maxPixels = m_maxPixels;
    decoded.m_frame = m_frame;
    decoded.m_xDpi = decoded.m_yDpi = 0;
    // A stop asked of this image reaches the reader.
    decoded.m_progressOwner = this;
    codecs::FullSize full;
    // Covering the whole box, not only the fitted part, keeps at least one
    // source pixel per thumbnail pixel whatever the aspect: the averages then
    // match those of the full picture within a few levels.
    bool ok = false;
    // Each decoder is given the whole box, newx by newy, and reports the picture's full size in
    // full.
    if (plainJpeg)
        ok = codecs::DecodeJpegReduced(decoded, bytes.data(), bytes.size(), newx, newy, &full);
    else if (codec->type == kFormatTif)
        ok = codecs::DecodeTiffReduced(decoded, bytes.data(), bytes.size(), newx, newy, &full);
    else if (jpeg2000)
        ok = codecs::DecodeJpeg2000Reduced(decoded, bytes.data(), bytes.size(), newx, newy, &full);
    else if (source != nullptr)
        ok = codecs::DecodeRowsReduced(decoded, *source, type, newx, newy, &full);
    else if (byRows)
        ok =
            codecs::DecodeRowsReduced(decoded, bytes.data(), bytes.size(), type, newx, newy, &full);
    else
        ok = codecs::DecodePngReduced(decoded, bytes.data(), bytes.size(), newx, newy, &full);
    // Cleared once decoding ends, before decoded goes out of scope.
    decoded.m_progressOwner = nullptr;
    if (!ok) {
        // On failure this image is emptied and both sizes are reported as 0.
        Destroy();
        tellSize(0, 0);
        // The decoder's own message is used when it gave one; otherwise the codec's name is used.
        return Fail(decoded.m_lastError.empty() ? std::string(codec->name) + ": cannot decode"
                                                : decoded.m_lastError);
    }
    decoded.m_type = codec->type;
    // A successful decode can still leave a message. It is taken before Transfer and set again
    // afterwards, so this image reports it.
    std::string warning = std::move(decoded.m_lastError);
    Transfer(decoded);
    // The shot's date and time travel with a photograph too.
    if (plainJpeg) {
        CxImageJPG::CxExifInfo exif;
        // EXIF is read from the file bytes; when it cannot be decoded, the thumbnail is kept
        // without it.
        if (exif.DecodeExif(file).ok())
            SetEXIFData(exif.GetExifInfo());
    }
    m_lastError = std::move(warning);
    // The sizes reported are the original picture's, not the thumbnail's.
    tellSize(full.width, full.height);
    return true;
}
