#pragma once

#include "app/imaging/ImagingTypes.h"
#include "app/imaging/Result.h"
#include "app/imaging/ThermPal.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "platform/thalix/records/TVOICE_DATA.h"
#include "platform/thalix/records/tag_ExifInfo.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Everything an IR file (.eir, .sit, .six) holds: the picture as shown, the
// temperature of every pixel, the records of the shot and the companions
// stored inside it. Layout in docs/formats/ir-file.md.
struct IrContainer {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int fileKind = 0; // 0 plain, 2 dishomogeneous, 3 mirror

    // The picture: 8 bits with a palette, or 24 bits blue-green-red; rows from
    // the top, each width * bpp / 8 bytes without padding.
    int bpp = 8;
    std::vector<RGBQUAD> palette;
    std::vector<std::uint8_t> pixels;

    // Degrees Celsius, rows from the top; empty for an image without a
    // thermal layer.
    std::vector<float> temperatures;

    std::optional<QUVA_DATA> quva;
    std::optional<TSETUP_DATA> setup;
    std::optional<ThermPal> thermPal;
    std::optional<tag_ExifInfo> exif;
    std::optional<TVOICE_DATA> voice;
    std::vector<std::uint8_t> visibleJpeg;
    std::vector<std::uint8_t> mosaic; // the imaging library's own blocks, stored as given
    std::vector<std::uint8_t> fusion;
};

enum class IrStatus { Ok, NotIrFile, UnsupportedVersion, Truncated, Corrupt, BadValue, TooLarge };

using IrResult = Result<IrStatus>;

inline constexpr std::uint32_t kIrMaxSide = 32768;
inline constexpr std::uint64_t kIrMaxPixels = 1ull << 27;

// Reads a whole IR file; on failure out is left as it was.
IrResult ReadIrContainer(std::span<const std::uint8_t> bytes, IrContainer& out);
// The bytes of an IR file; fails for an image whose parts do not agree with
// its size.
IrResult WriteIrContainer(const IrContainer& image, std::vector<std::uint8_t>& out);
// True when the bytes start like an IR file.
bool IsIrContainer(std::span<const std::uint8_t> bytes);
