#include "platform/thalix/CxImage.h"

#include "app/imaging/ByteOrder.h"
#include "platform/thalix/codecs/Codecs.h"

#include <algorithm>
#include <string>

namespace codecs {
namespace {

constexpr std::size_t kHeader = 18;
constexpr std::uint8_t kGray = 3;
constexpr std::uint8_t kGrayRle = 11;

// Grey with alpha, two bytes a pixel, plain or run-length, rows from the
// corner the descriptor names. ImageMagick takes these pixels for 15-bit
// colour, so they are read here.
bool DecodeGrayAlpha(CxImage& image, const std::uint8_t* data, std::size_t size) {
    const std::uint8_t idLength = data[0];
    const std::uint8_t mapType = data[1];
    const bool rle = data[2] == kGrayRle;
    const std::size_t mapBytes =
        mapType == 1 ? std::size_t{LoadLE<std::uint16_t>(data + 5)} * ((data[7] + 7u) / 8u) : 0;
    const std::uint32_t width = LoadLE<std::uint16_t>(data + 12);
    const std::uint32_t height = LoadLE<std::uint16_t>(data + 14);
    const bool fromRight = (data[17] & 0x10) != 0;
    const bool fromTop = (data[17] & 0x20) != 0;
    if (image.GetFrame() > 0) {
        return image.Fail("TGA: the file has 1 images, image " +
                          std::to_string(image.GetFrame() + 1) + " asked");
    }
    if (!image.CheckSize(width, height, "TGA")) {
        return false;
    }
    std::size_t pos = kHeader + idLength + mapBytes;
    if (pos > size) {
        return image.Fail("TGA: truncated header");
    }
    const std::uint64_t total = std::uint64_t{width} * height;
    // A run-length packet gives at most 128 pixels for its three bytes.
    if (!DataCanHold(image, "TGA", size - pos, rle ? (total + 127) / 128 * 3 : 2 * total, width,
                     height) ||
        !image.Create(width, height, 32, kFormatTga)) {
        return false;
    }
    const auto put = [&](std::uint64_t i, std::uint8_t gray, std::uint8_t alpha) {
        const std::uint32_t x = static_cast<std::uint32_t>(i % width);
        const std::uint32_t y = static_cast<std::uint32_t>(i / width);
        std::uint8_t* p = image.GetBits(fromTop ? image.GetYFlip(y) : y) +
                          4 * static_cast<std::size_t>(fromRight ? width - 1 - x : x);
        p[0] = p[1] = p[2] = gray;
        p[3] = alpha;
    };
    const std::string truncated =
        "TGA: pixel data truncated (" + std::to_string(total) + " grey and alpha pixels needed)";
    std::uint64_t nextStep = 0;
    for (std::uint64_t i = 0; i < total;) {
        if (i >= nextStep) {
            if (!image.Step(i / width, height)) {
                return false;
            }
            nextStep = i + 64ull * width;
        }
        // A plain file is read a row at a time; a run-length packet may cross rows.
        std::uint64_t count = std::min<std::uint64_t>(width, total - i);
        bool repeat = false;
        if (rle) {
            if (pos >= size) {
                return image.Fail(truncated);
            }
            repeat = (data[pos] & 0x80) != 0;
            count = std::min<std::uint64_t>((data[pos] & 0x7F) + 1u, total - i);
            ++pos;
        }
        if (!InRange(size, pos, repeat ? 2 : 2 * count)) {
            return image.Fail(truncated);
        }
        for (std::uint64_t k = 0; k < count; ++k) {
            put(i + k, data[pos], data[pos + 1]);
            if (!repeat) {
                pos += 2;
            }
        }
        if (repeat) {
            pos += 2;
        }
        i += count;
    }
    image.SetNumFrames(1);
    return true;
}

} // namespace

bool DecodeTga(CxImage& image, const std::uint8_t* data, std::size_t size) {
    if (size >= kHeader && (data[2] == kGray || data[2] == kGrayRle) && data[16] == 16) {
        return DecodeGrayAlpha(image, data, size);
    }
    return DecodeMagick(image, data, size, kFormatTga);
}

} // namespace codecs
