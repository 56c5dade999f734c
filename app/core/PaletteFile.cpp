/*
 * Reads and writes colour palettes of up to kPaletteMaxColors entries. DecodePaletteData picks the
 * form by the first bytes: JASC text, RIFF, or otherwise a raw block at kRawPaletteOffset. It
 * decodes into a work copy that replaces the caller's palette only on success. LoadPaletteFile
 * reads the file, decodes it and reports problems through message boxes. The Save functions encode
 * the first count entries as RIFF or as text lines and write them with WriteFileAtomically, while
 * ListPaletteFiles gives the names of a folder's .pal files.
 */
#include "app/core/PaletteFile.h"

#include "app/imaging/RegularFile.h"

#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

namespace {
// Far beyond any palette file; a bigger file is not read into memory.
constexpr std::size_t kRiffHeaderSize = 24;

using Palette = std::array<RGBQUAD, kPaletteMaxColors>;

// Only form, status and message are set; count keeps its default.
PaletteDecodeResult Fail(PaletteForm form, PaletteStatus status, std::string error) {
    PaletteDecodeResult r;
    r.form = form;
    r.code = status;
    r.message = std::move(error);
    return r;
}

std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    // Little-endian: the bytes 0x10 0x01 give 0x0110, which is 272.
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

void PutU16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t v) {
    // The low half goes first, keeping the file little-endian.
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Entries stored red, green, blue, flags become RGBQUAD (blue first).
RGBQUAD FromRgbx(const std::uint8_t* p) {
    RGBQUAD q;
    // The reserved byte is copied as stored.
    q.rgbRed = p[0];
    q.rgbGreen = p[1];
    q.rgbBlue = p[2];
    q.rgbReserved = p[3];
    return q;
}

bool IsJascSpace(char c) {
    // CR counts as space, so files with CRLF line ends split the same way as LF ones.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::vector<std::string_view> SplitTokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        // Runs of spaces give no empty tokens, and text with no token at all gives an empty list.
        while (i < text.size() && IsJascSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsJascSpace(text[i]))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

bool ParseDecimal(std::string_view token, long long& value) {
    // from_chars accepts no leading '+', so it is removed first. The whole token must parse, so
    // "12a" fails, while "-1" passes and later keeps its low byte, 255.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    return ec == std::errc() && end == token.data() + token.size();
}

int EffectiveCount(int fileCount, int requested, bool& mismatch) {
    // Example: a file of 16 colours asked for 256 reads 16 and marks the mismatch; asked for 8, it
    // reads only 8.
    mismatch = fileCount != requested;
    return std::min(fileCount, requested);
}

PaletteDecodeResult DecodeJasc(std::span<const std::uint8_t> data, int requested, Palette& out) {
    const PaletteForm form = PaletteForm::Jasc;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // The signature line may go on ("JASC-PAL"); the numbers start on the next line.
    const std::size_t eol = text.find('\n');
    // A file with no line break has no numbers, so it fails the count check.
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    // tokens[0] is the first item after the signature line and is not checked; tokens[1] is the
    // count, and the colours follow as three numbers each.
    const std::vector<std::string_view> tokens = SplitTokens(text);
    if (tokens.size() < 2)
        return Fail(form, PaletteStatus::CannotRead, "JASC palette without a colour count");
    long long fileCount = 0;
    if (!ParseDecimal(tokens[1], fileCount) || fileCount <= 0)
        return Fail(form, PaletteStatus::CannotRead, "JASC colour count is not a positive number");
    if (fileCount > kPaletteMaxColors)
        return Fail(form, PaletteStatus::TooManyColors, "JASC palette with more than 256 colours");
    PaletteDecodeResult r;
    r.form = form;
    r.count = EffectiveCount(static_cast<int>(fileCount), requested, r.countMismatch);
    // Example: 2 colours need 2 + 6 = 8 tokens.
    if (tokens.size() < 2 + 3 * static_cast<std::size_t>(r.count))
        return Fail(form, PaletteStatus::CannotRead, "JASC palette ends before its last colour");
    for (int i = 0; i < r.count; ++i) {
        long long rgb[3];
        for (int c = 0; c < 3; ++c)
            if (!ParseDecimal(tokens[2 + 3 * i + c], rgb[c]))
                return Fail(form, PaletteStatus::CannotRead, "JASC colour value is not a number");
        // Values beyond a byte keep their low byte, as the format has always been read.
        out[i].rgbRed = static_cast<std::uint8_t>(rgb[0] & 0xFF);
        out[i].rgbGreen = static_cast<std::uint8_t>(rgb[1] & 0xFF);
        out[i].rgbBlue = static_cast<std::uint8_t>(rgb[2] & 0xFF);
    }
    r.code = PaletteStatus::Ok;
    return r;
}

PaletteDecodeResult DecodeRiff(std::span<const std::uint8_t> data, int requested, Palette& out) {
    const PaletteForm form = PaletteForm::Riff;
    if (data.size() < kRiffHeaderSize)
        return Fail(form, PaletteStatus::CannotRead, "RIFF palette shorter than its header");
    // The 16-bit count at byte 22 ends the 24-byte header, and the entries follow it at four bytes
    // each.
    const int fileCount = U16(data, 22);
    if (fileCount > kPaletteMaxColors)
        return Fail(form, PaletteStatus::TooManyColors, "RIFF palette with more than 256 colours");
    PaletteDecodeResult r;
    r.form = form;
    r.count = EffectiveCount(fileCount, requested, r.countMismatch);
    // Example: 16 colours need 24 + 64 = 88 bytes.
    if (data.size() < kRiffHeaderSize + 4 * static_cast<std::size_t>(r.count))
        return Fail(form, PaletteStatus::CannotRead, "RIFF palette shorter than its colour count");
    for (int i = 0; i < r.count; ++i)
        out[i] = FromRgbx(data.data() + kRiffHeaderSize + 4 * i);
    r.code = PaletteStatus::Ok;
    return r;
}

PaletteDecodeResult DecodeRaw(std::span<const std::uint8_t> data, Palette& out) {
    const PaletteForm form = PaletteForm::Raw;
    // Always reads all kPaletteMaxColors entries; the requested count does not apply here.
    if (data.size() < kRawPaletteOffset + 4 * kPaletteMaxColors)
        return Fail(form, PaletteStatus::CannotRead, "raw palette shorter than its colour block");
    for (int i = 0; i < kPaletteMaxColors; ++i)
        out[i] = FromRgbx(data.data() + kRawPaletteOffset + 4 * i);
    PaletteDecodeResult r;
    r.form = form;
    r.count = kPaletteMaxColors;
    r.code = PaletteStatus::Ok;
    return r;
}

bool StartsWith(std::span<const std::uint8_t> data, std::string_view tag) {
    // Compares only the leading bytes, so "RIFF" at the start is enough to choose that form.
    return data.size() >= tag.size() && std::equal(tag.begin(), tag.end(), data.begin());
}

void ShowSaveError(const std::string& path) {
    ShowMessageBox(LoadUiString(107) + "\n" + path, MB_OK);
}

bool CheckedCount(int count, std::size_t available) {
    // Refuses negative counts, counts beyond the 16-bit field and counts past the entries given; 0
    // passes and writes an empty palette.
    return count >= 0 && count <= 0xFFFF && static_cast<std::size_t>(count) <= available;
}
} // namespace

PaletteDecodeResult DecodePaletteData(std::span<const std::uint8_t> data, int requestedCount,
                                      std::span<RGBQUAD, kPaletteMaxColors> palette) {
    // Work on a copy: the caller's palette changes only when the whole read succeeded.
    Palette work;
    std::copy(palette.begin(), palette.end(), work.begin());
    // Example: 0 or a negative request becomes 1, and 300 becomes 256.
    const int requested = std::clamp(requestedCount, 1, kPaletteMaxColors);
    PaletteDecodeResult r;
    // Anything that starts with neither tag is taken as raw.
    if (StartsWith(data, "JASC"))
        r = DecodeJasc(data, requested, work);
    else if (StartsWith(data, "RIFF"))
        r = DecodeRiff(data, requested, work);
    else
        r = DecodeRaw(data, work);
    if (r.code == PaletteStatus::Ok)
        std::copy(work.begin(), work.end(), palette.begin());
    return r;
}

bool LoadPaletteFile(const std::string& path, int requestedCount,
                     std::span<RGBQUAD, kPaletteMaxColors> palette, PaletteDecodeResult* detail) {
    // Stays a CannotRead result when the file cannot be read.
    PaletteDecodeResult r = Fail(PaletteForm::Raw, PaletteStatus::CannotRead, "cannot open");
    std::vector<std::uint8_t> bytes;
    if (regular_file::Read(path, kMaxPaletteFileSize, bytes))
        r = DecodePaletteData(bytes, requestedCount, palette);
    if (detail)
        *detail = r;
    switch (r.code) {
    case PaletteStatus::Ok:
        // A count mismatch is only reported; the palette has been loaded and true is returned.
        if (r.countMismatch)
            ShowMessageBox(
                FormatUiText(LoadUiString(105),
                             {std::to_string(r.count),
                              std::to_string(std::clamp(requestedCount, 1, kPaletteMaxColors))}),
                MB_OK);
        return true;
    case PaletteStatus::TooManyColors:
        ShowMessageBox(LoadUiString(104), MB_OK);
        return false;
    case PaletteStatus::CannotRead:
        break;
    }
    // Both read failures and decoding failures end here, with the path.
    ShowMessageBox(LoadUiString(103) + "\n" + path, MB_OK);
    return false;
}

std::string EncodePaletteRiff(std::span<const RGBQUAD> entries) {
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::string out;
    out.reserve(28 + 4 * entries.size());
    out += "RIFF";
    // Example with 16 colours: the RIFF size is 84, the bytes after the first eight; the data size
    // is 72; the whole file is 92 bytes, as reserved.
    PutU32(out, 4 * count + 20);
    out += "PAL data";
    PutU32(out, 4 * count + 8);
    PutU16(out, 0x0300);
    // Only the low 16 bits of the count fit here; CheckedCount keeps save counts within them.
    PutU16(out, count & 0xFFFF);
    for (const RGBQUAD& q : entries) {
        out += static_cast<char>(q.rgbRed);
        out += static_cast<char>(q.rgbGreen);
        out += static_cast<char>(q.rgbBlue);
        out += static_cast<char>(q.rgbReserved);
    }
    // Four zero bytes close the file.
    PutU32(out, 0);
    return out;
}

std::string EncodePaletteText(std::span<const RGBQUAD> entries) {
    // Lines end with CRLF, and each colour is written as red,green,blue in decimal.
    std::string out = "Palette\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const RGBQUAD& q : entries)
        out += std::to_string(q.rgbRed) + "," + std::to_string(q.rgbGreen) + "," +
               std::to_string(q.rgbBlue) + "\r\n";
    return out;
}

bool SavePaletteRiff(const std::string& path, int count, std::span<const RGBQUAD> palette) {
    // A refused count and a failed write both show the same save error.
    if (!CheckedCount(count, palette.size()) ||
        !WriteFileAtomically(path, EncodePaletteRiff(palette.first(count)))) {
        ShowSaveError(path);
        return false;
    }
    return true;
}

bool SavePaletteText(const std::string& path, int count, std::span<const RGBQUAD> palette) {
    // Same checks and message as the RIFF save, with the text encoding.
    if (!CheckedCount(count, palette.size()) ||
        !WriteFileAtomically(path, EncodePaletteText(palette.first(count)))) {
        ShowSaveError(path);
        return false;
    }
    return true;
}

std::vector<std::string> ListPaletteFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> titles;
    std::error_code ec;
    // The error_code overloads never throw: an unreadable folder gives an empty list, and an error
    // while iterating ends the loop with what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        std::string ext = p.extension().string();
        // Lower-cased so that ".PAL" and ".Pal" count too.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // A separate error code, so an entry whose kind cannot be read is skipped without ending
        // the loop.
        std::error_code kindError;
        if (ext == ".pal" && it->is_regular_file(kindError))
            titles.push_back(p.stem().string());
    }
    // Titles are stems without the extension, sorted byte by byte rather than by locale.
    std::sort(titles.begin(), titles.end());
    return titles;
}
