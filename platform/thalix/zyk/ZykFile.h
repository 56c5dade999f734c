#pragma once

#include "app/imaging/Fusion.h"
#include "app/imaging/ThermPal.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/roi/RoiList.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The analysis file beside an image (extension .zyk): ROIs, palette and
// isotherms, display settings and metre scale (the QUVA_DATA block), the
// linked visible (mix) file, the thermal file type and the audit fields.
// Layout in docs/formats/zyk.md.
// How the visible photograph is blended: placement, range, colouring and
// reference points. Files without it read as absent.
struct ZykMix {
    bool present = false;
    Fusion::Geometry geometry;
    double low = 0;
    double high = 0;
    std::int32_t type = 2;
    COL points;
};

struct ZykData {
    static constexpr std::uint16_t kVersion = 1;
    std::int32_t imageWidth = 0;
    std::int32_t imageHeight = 0;
    std::int32_t thermalFileType = 0;
    std::string mixFile; // UTF-8
    bool hasQuva = false;
    QUVA_DATA quva;
    bool hasPalette = false;
    ThermPal palette;
    RoiList rois;
    ZykMix mix;
};

// Parses a whole file; on failure out is untouched and error says why.
bool ParseZyk(std::span<const std::uint8_t> bytes, ZykData& out, std::string& error);
std::vector<std::uint8_t> SerializeZyk(const ZykData& data);

// The analysis file of an image: the path with its extension replaced by
// ".zyk" (a path that already ends in .zyk, in any case, stays).
std::string ZykPathFor(const std::string& imagePath);

// An image's analysis state as LoadZYK and SaveZYK see it. Null members are
// neither read nor written.
struct ZykTarget {
    long width = 0; // the image's size
    long height = 0;
    QUVA_DATA* quva = nullptr;
    ThermPal* palette = nullptr;
    RoiList* rois = nullptr;
    std::int32_t* thermalFileType = nullptr;
    std::string* mixFile = nullptr;
    ZykMix* mix = nullptr;
};

// Reads the analysis file of path into the target. analysisOnly takes the data
// as stored whatever the image's size (a placeholder image may read them);
// otherwise a file made for another image size is refused. keepPalette leaves
// the target's palette as it is. A missing, damaged or newer-version file
// gives false with the text why, and the target is left unchanged.
bool LoadZYK(const std::string& path, bool analysisOnly, bool keepPalette, ZykTarget& target,
             std::string& error);
// The analysis file of path, whole; false with the reason when it cannot be read.
bool ReadZykFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);
// LoadZYK of an analysis file's bytes already read.
bool LoadZYK(std::span<const std::uint8_t> bytes, bool analysisOnly, bool keepPalette,
             ZykTarget& target, std::string& error);
// The bytes SaveZYK writes for the target; false with the reason when it
// cannot be written.
bool ZykBytes(const ZykTarget& target, std::vector<std::uint8_t>& bytes, std::string& error);
// Writes the analysis file of path atomically; a failed write leaves the old file.
bool SaveZYK(const std::string& path, const ZykTarget& target, std::string& error);
