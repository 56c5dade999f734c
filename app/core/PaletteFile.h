#pragma once

#include "app/imaging/ImagingTypes.h"
#include "app/imaging/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Palette files (.pal). One reader takes the three forms found in the wild:
// JASC text, RIFF "PAL data" and a raw block of 256 entries; the program writes
// RIFF, and a plain text listing beside it for people to read.
inline constexpr int kPaletteMaxColors = 256;
// Larger files are no palettes and are not read.
inline constexpr std::uint64_t kMaxPaletteFileSize = 1u << 20;
// The raw form's colour block starts here.
inline constexpr std::size_t kRawPaletteOffset = 5120;

enum class PaletteForm { Jasc, Riff, Raw };

enum class PaletteStatus {
    Ok,
    CannotRead,    // missing, unreadable, or too short / malformed for its form
    TooManyColors, // the file declares more than 256 colours
};

// The result of a decode, with what it found in the file.
struct PaletteDecodeResult : Result<PaletteStatus> {
    PaletteForm form = PaletteForm::Raw;
    int count = 0;              // entries written into the palette
    bool countMismatch = false; // the file's count differs from the requested one
};

// Decodes the bytes of a palette file into palette. On failure the palette is
// left exactly as it was. Shows nothing.
PaletteDecodeResult DecodePaletteData(std::span<const std::uint8_t> data, int requestedCount,
                                      std::span<RGBQUAD, kPaletteMaxColors> palette);

// Reads a palette file into palette and tells the user about failures and
// count mismatches (strings 103, 104 and 105). True when a palette was read;
// a file too short for its form, or a JASC file without a count or with fewer
// colours than it says, is refused like an unreadable one. The requested
// count is taken in 1..256.
// detail, when given, receives what the decoder found.
bool LoadPaletteFile(const std::string& path, int requestedCount,
                     std::span<RGBQUAD, kPaletteMaxColors> palette,
                     PaletteDecodeResult* detail = nullptr);

// The RIFF form of the first count entries.
std::string EncodePaletteRiff(std::span<const RGBQUAD> entries);
// The text listing: "Palette", the count, then "r,g,b" per entry, CR LF lines.
std::string EncodePaletteText(std::span<const RGBQUAD> entries);

// Write the first count entries of palette; the file is replaced atomically,
// so a failed write leaves an old file as it was. A failure shows string 107.
bool SavePaletteRiff(const std::string& path, int count, std::span<const RGBQUAD> palette);
bool SavePaletteText(const std::string& path, int count, std::span<const RGBQUAD> palette);

// The file titles of the "*.pal" files of a folder (extension in any case),
// in name order; empty when the folder cannot be read.
std::vector<std::string> ListPaletteFiles(const std::string& folder);
