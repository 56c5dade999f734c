/*
 * Checks that ReadPictureInfo takes a negative BMP height, marking rows stored top down, as its
 * size, and refuses 0, INT32_MIN and -65537 with an error and a height of 0. BmpHeader fills only
 * the signature and the width and height at offsets 18 and 22.
 */
#include "platform/office/PictureInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A 54-byte BMP header with the given width and height.
std::string BmpHeader(std::int32_t w, std::int32_t h) {
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    auto put = [&b](std::size_t at, std::int32_t v) {
        // Bytes go little-endian from the unsigned value, so -30 is written as E2 FF FF FF.
        const auto u = static_cast<std::uint32_t>(v);
        for (std::size_t i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    };
    put(18, w);
    put(22, h);
    return b;
}

TEST(PictureInfo, BmpHeightsOfTopDownPicturesAreTakenAsTheirSize) {
    struct Case {
        std::int32_t w, h;
        bool ok;
        int height;
    };
    const Case cases[] = {
        {40, 30, true, 30},        {40, -30, true, 30},            // rows stored from the top
        {40, INT32_MIN, false, 0},                                 // no positive counterpart
        {40, 0, false, 0},         {40, -(1 << 16) - 1, false, 0}, // beyond the largest side
    };
    for (const Case& c : cases) {
        PictureInfo info;
        std::string error;
        EXPECT_EQ(ReadPictureInfo(BmpHeader(c.w, c.h), info, error), c.ok) << c.h;
        EXPECT_EQ(info.height, c.height) << c.h;
        EXPECT_EQ(error.empty(), c.ok) << c.h;
    }
}

} // namespace
