/*
 * Decodes IR container files, FLIR FFF files, SAT files and JPEGs that may carry FLIR or NEC
 * radiometric data into a CxImage, and encodes the IR container back from one. FLIR input goes
 * through FromFlir, which turns the camera's raw values into the thermal layer, copies the
 * camera's parameters into the QUVA and TSETUP records and draws an 8-bit picture over the
 * automatic range. IR containers store their picture and temperatures top-down while the image
 * keeps rows bottom-up, so decoding and encoding both pass rows through GetYFlip. SAT files are a
 * 24-byte little-endian header followed by float temperatures. Both FLIR decoders share one
 * thread-local FlirImage.
 */
#include "app/imaging/ByteOrder.h"
#include "app/imaging/IrExif.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/codecs/Codecs.h"
#include "platform/thalix/flir/FlirFile.h"
#include "platform/thalix/flir/FlirRadiometry.h"
#include "platform/thalix/ir/IrContainer.h"
#include "platform/thalix/ir/MosaicBlock.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace codecs {
namespace {

// True only when at least n bytes exist and they equal magic; memcmp compares all n bytes, so a
// magic with an embedded NUL such as "FFF\0" works.
bool Starts(const std::uint8_t* head, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(head, magic, n) == 0;
}

// Pictures of the IR file run top-down without padding; the image's rows
// run bottom-up, padded to four bytes.
void RowsFromTop(CxImage& image, const std::vector<std::uint8_t>& pixels, int bpp) {
    // Unpadded row bytes, e.g. width 320 gives 320 at 8 bpp and 960 at 24 bpp; the image's
    // four-byte padding is left untouched, and height times this many bytes are read from pixels.
    const std::size_t row = std::size_t{image.GetWidth()} * static_cast<std::size_t>(bpp) / 8;
    for (std::uint32_t y = 0; y < image.GetHeight(); ++y) {
        std::memcpy(image.GetBits(image.GetYFlip(y)), pixels.data() + y * row, row);
    }
}

// The picture through the automatic range of the statistics just stored.
bool RenderAutomatic(CxImage& image) {
    const QUVA_DATA& q = *image.GetQUVAData();
    const double mn = q.GetTempMin(), mx = q.GetTempMax();
    // A flat image, e.g. min and max both 25.0, gets the range 25 to 26 so MakeTDib never receives
    // an empty span.
    if (!image.MakeTDib(mn, mx > mn ? mx : mn + 1.0, true)) {
        return false;
    }
    // Set only after a successful draw; a failed MakeTDib leaves the gain mode as it was.
    image.GetQUVAData()->SetGainMode(1);
    return true;
}

// Thermal files that carry a picture of their own start from an 8-bit one
// through the automatic range; the program renders its own range afterwards.
bool Render(CxImage& image) {
    // When no statistics can be computed, the error is cleared and the decode still succeeds with
    // the picture Create produced.
    if (!image.CalcThermalStat()) {
        // An image of pixels without values still opens, with a flat picture.
        image.SetLastError("");
        return true;
    }
    return RenderAutomatic(image);
}

// Read without temperatures: they are computed straight into the image's rows.
constexpr FlirReadOptions kRawOnly{.temperatures = false};

// The order matters: the size is checked before the radiometry model is set up, the raw count is
// checked before the image is created, and the thermal layer is filled before any record is
// written. what prefixes every error message.
bool FromFlir(CxImage& image, FlirImage& fi, int type, const char* what) {
    if (!image.CheckSize(static_cast<std::uint64_t>(fi.width),
                         static_cast<std::uint64_t>(fi.height), "FLIR")) {
        return false;
    }
    FlirRadiometry model;
    if (const FlirStatus st = model.Init(fi.camera); !st.ok()) {
        return image.Fail(std::string(what) + st.message);
    }
    const std::size_t w = std::size_t(fi.width), h = std::size_t(fi.height);
    // Exactly one raw value per pixel is required, e.g. 640 x 480 needs 307200.
    if (fi.raw.size() != w * h) {
        return image.Fail(std::string(what) + "raw data does not match the image size");
    }
    // The picture alone: the thermal layer is written once, from the raw values.
    if (!image.Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8,
                      kFormatUnknown)) {
        return false;
    }
    image.SetType(type);
    // The conversion table is built from this frame's own raw values.
    const FlirRadiometry::Table table = model.TableFor(fi.raw);
    bool anyValue = false;
    // The camera's rows run from the top, the layer's from the bottom.
    if (!image.FillThermalLayer(
            [&](std::uint32_t y, float* row) {
                // Layer row y is bottom-based, so it reads camera row h-1-y; for h = 480, row 0
                // reads from offset 479 * w.
                table.Convert(fi.raw.data() + (h - 1 - y) * w, row, w);
            },
            anyValue)) {
        return false;
    }
    image.SetThermalKind(CxImage::kThermalFLR);
    const FlirCameraParams& c = fi.camera;
    image.SetThermalSignal({c.planckR1, c.planckB, c.planckF, c.planckO, c.planckR2});
    // Values up to 2.0 are taken as fractions and scaled, e.g. 0.45 becomes 45, while 55 stays 55.
    const double rh = c.relativeHumidity > 2.0 ? c.relativeHumidity : c.relativeHumidity * 100.0;
    QUVA_DATA& q = *image.GetQUVAData();
    q.SetEmissivity(c.emissivity);
    q.SetAmbientTemp(c.reflectedTemp);
    q.SetAirTemp(c.atmosphericTemp);
    q.SetHumidity(static_cast<int>(std::lround(rh)));
    // Capped at 32767 before rounding, e.g. 50000.0 becomes 32767 and 3.6 becomes 4.
    q.SetDistance(static_cast<int>(std::lround(std::min(c.objectDistance, 32767.0))));
    // Records the emissivity and reflected temperature that the stored temperatures were computed
    // with.
    image.SetComputedWith(c.emissivity, c.reflectedTemp);
    TSETUP_DATA& t = *image.GetTSETUPData();
    t.SetControllerName(c.cameraModel);
    t.SetSensorName("FLIR");
    t.SetEmissivity(c.emissivity);
    t.SetAmbientTemp(static_cast<int>(std::lround(c.reflectedTemp)));
    t.SetHumidity(static_cast<int>(std::lround(rh)));
    t.SetDistance(static_cast<int>(std::lround(std::min(c.objectDistance, 32767.0))));
    if (c.shotLocalTime) {
        // The record keeps two digits of the year, as the camera's own files do.
        const std::time_t when = static_cast<std::time_t>(*c.shotLocalTime);
        std::tm f{};
        if (gmtime_r(&when, &f)) {
            char date[40], time[40]; // room for any three ints
            // Gives YYMMDD from the year modulo 100, the 1-based month and the day, each as two
            // digits; the time below is HHMMSS.
            std::snprintf(date, sizeof date, "%02d%02d%02d", (f.tm_year + 1900) % 100, f.tm_mon + 1,
                          f.tm_mday);
            std::snprintf(time, sizeof time, "%02d%02d%02d", f.tm_hour, f.tm_min, f.tm_sec);
            t.SetShotDate(date);
            t.SetShotTime(time);
        }
    }
    // The range is stored only when both bounds exist; with one bound missing, neither is written.
    if (c.tempRangeMin && c.tempRangeMax) {
        t.SetRangeMin(*c.tempRangeMin);
        t.SetRangeMax(*c.tempRangeMax);
    }
    // The flag follows any visual bytes at all, but the JPEG is kept only when it is longer than
    // two bytes and begins with the FF D8 start marker.
    t.SetVisibleFlag(!fi.visual.empty());
    if (fi.visual.size() > 2 && fi.visual[0] == 0xFF && fi.visual[1] == 0xD8) {
        image.SetVisibleJpeg(std::move(fi.visual));
    }
    if (!fi.fff.empty()) {
        image.SetFFFData(std::move(fi.fff));
    }
    // An image of pixels without values still opens, with a flat picture.
    if (!anyValue)
        return true;
    // The display range is taken from the statistics only after a successful draw; an image with
    // no values skipped this step above.
    if (!RenderAutomatic(image))
        return false;
    // The camera's file gives no display range: the set-up record takes the
    // image's own, the range the picture and its scale open with.
    const QUVA_DATA& drawn = *image.GetQUVAData();
    image.GetTSETUPData()->SetDisplayMin(drawn.GetTempMin());
    image.GetTSETUPData()->SetDisplayMax(drawn.GetTempMax());
    return true;
}

// Each thread keeps its reader's pixel buffers from one file to the next:
// files of one camera are read one after the other without clearing them.
FlirImage& Reader() {
    // One object per thread, living as long as the thread; each decode on that thread overwrites
    // the previous file's contents, and FromFlir moves the visual and FFF buffers out of it.
    thread_local FlirImage fi;
    return fi;
}

} // namespace

bool IsIrFile(const std::uint8_t* h, std::size_t n) {
    // The header test is left entirely to IsIrContainer.
    return IsIrContainer(std::span<const std::uint8_t>(h, n));
}

bool IsFffFile(const std::uint8_t* h, std::size_t n) {
    return Starts(h, n, "FFF\0", 4);
}

bool IsSatFile(const std::uint8_t* h, std::size_t n) {
    // The same eight bytes are checked again by DecodeSat.
    return Starts(h, n, "ORXSAT\r\n", 8);
}

bool DecodeIr(CxImage& image, const std::uint8_t* data, std::size_t size) {
    IrContainer c;
    const IrResult r = ReadIrContainer(std::span<const std::uint8_t>(data, size), c);
    if (!r.ok()) {
        return image.Fail("IR file: " + r.message);
    }
    if (!image.CheckSize(c.width, c.height, "IR file")) {
        return false;
    }
    // A container without temperatures is decoded as a plain picture and returns right after its
    // pixels are copied.
    const bool thermal = !c.temperatures.empty();
    if (!image.Create(c.width, c.height, static_cast<std::uint32_t>(c.bpp),
                      thermal ? kFormatIr : kFormatUnknown)) {
        return false;
    }
    image.SetType(kFormatIr);
    // Only 8-bit pictures take the file's palette; any other bpp is created without one.
    if (c.bpp == 8) {
        image.SetPalette(c.palette.data(), static_cast<std::uint32_t>(c.palette.size()));
    }
    RowsFromTop(image, c.pixels, c.bpp);
    if (!thermal) {
        return true;
    }
    image.SetThermalKind(CxImage::kThermalSIT);
    image.SetTypeFile(c.fileKind);
    // A failure here returns after the pixels are already in the image.
    if (!image.SetThermalRowsFromTop(c.temperatures)) {
        return false;
    }
    if (c.quva) {
        image.SetQUVAData(*c.quva);
    }
    if (c.setup) {
        image.SetTSETUPData(*c.setup);
    }
    if (c.thermPal) {
        image.SetThermPal(*c.thermPal);
    }
    if (c.exif) {
        image.SetEXIFData(*c.exif);
    }
    if (c.voice) {
        image.SetVoiceData(*c.voice);
    }
    // Moved even when empty, so the image's visible JPEG is replaced in every thermal decode.
    image.SetVisibleJpeg(std::move(c.visibleJpeg));
    if (!c.mosaic.empty()) {
        Mosaic mosaic;
        std::string error;
        // A mosaic block that cannot be parsed fails the whole decode, although every other record
        // has already been set.
        if (!ParseMosaic(c.mosaic, mosaic, error)) {
            return image.Fail("IR file: " + error);
        }
        image.RestoreMOSAIC_DATA(&mosaic);
    }
    return true;
}

bool EncodeIr(CxImage& image, Bytes& out) {
    IrContainer c;
    c.width = image.GetWidth();
    c.height = image.GetHeight();
    c.fileKind = image.GetTypeFile();
    const std::uint32_t bpp = image.GetBpp();
    // Up to 8 bpp is stored as 8-bit indexes and anything else as 24-bit, e.g. 1 bpp becomes 8 and
    // 32 bpp becomes 24 without its alpha.
    c.bpp = bpp <= 8 ? 8 : 24;
    const std::size_t row = std::size_t{c.width} * static_cast<std::size_t>(c.bpp) / 8;
    c.pixels.resize(row * c.height);
    for (std::uint32_t y = 0; y < c.height; ++y) {
        const long by = static_cast<long>(image.GetYFlip(y));
        std::uint8_t* dst = c.pixels.data() + y * row;
        // 8 and 24-bit rows already have the stored layout and are copied directly; other depths
        // are converted pixel by pixel.
        if (bpp == 8 || bpp == 24) {
            std::memcpy(dst, image.GetBits(static_cast<std::uint32_t>(by)), row);
            continue;
        }
        for (std::uint32_t x = 0; x < c.width; ++x) {
            if (bpp < 8) {
                // Packed indexes are widened to one byte each, and other depths are written as
                // blue, green, red to match the 24-bit layout.
                dst[x] = image.GetPixelIndex(static_cast<long>(x), by);
            } else {
                const RGBQUAD q = image.GetPixelColor(static_cast<long>(x), by);
                dst[3 * x] = q.rgbBlue;
                dst[3 * x + 1] = q.rgbGreen;
                dst[3 * x + 2] = q.rgbRed;
            }
        }
    }
    if (c.bpp == 8) {
        // GetNumColors entries are copied, so the stored palette is as long as the image's own.
        c.palette.assign(image.GetPalette(), image.GetPalette() + image.GetNumColors());
    }
    if (image.IsThermalImage()) {
        const float* t = image.GetThermalData();
        c.temperatures.resize(std::size_t{c.width} * c.height);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            // Temperature rows are flipped to top-down the same way as the pixel rows.
            std::memcpy(c.temperatures.data() + std::size_t{y} * c.width,
                        t + std::size_t{image.GetYFlip(y)} * c.width, c.width * sizeof(float));
        }
        // The thermal records and palette are written only for thermal images, while EXIF, voice,
        // the visible JPEG and the mosaic are written for any image.
        c.quva = *image.GetQUVAData();
        c.setup = *image.GetTSETUPData();
        c.thermPal = image.GetThermPal();
    }
    if (image.GetEXIFData()) {
        c.exif = *image.GetEXIFData();
    }
    if (image.GetVoiceData()) {
        c.voice = *image.GetVoiceData();
    }
    c.visibleJpeg = image.GetVisibleJpeg();
    if (image.IsMosaic()) {
        c.mosaic = SerializeMosaic(*image.GetMOSAICData());
    }
    const IrResult r = WriteIrContainer(c, out);
    if (!r.ok()) {
        return image.Fail("IR file: " + r.message);
    }
    return true;
}

bool DecodeFff(CxImage& image, const std::uint8_t* data, std::size_t size) {
    FlirImage& fi = Reader();
    // Temperatures are not read here because FromFlir computes them straight into the image's
    // rows.
    const FlirStatus st =
        FlirFile::ReadFff(std::span<const std::uint8_t>(data, size), fi, kRawOnly);
    if (!st.ok()) {
        return image.Fail("FFF file: " + st.message);
    }
    return FromFlir(image, fi, kFormatFff, "FFF file: ");
}

bool DecodeSat(CxImage& image, const std::uint8_t* data, std::size_t size) {
    // The header layout is: magic at 0 to 7, u16 version at 8, width at 10 and height at 12, float
    // emissivity at 16 and float background at 20; bytes 14 and 15 are not read.
    constexpr std::size_t kHead = 24;
    if (size < kHead || !IsSatFile(data, size)) {
        return image.Fail("SAT file: header is truncated");
    }
    // All fields are loaded before any is checked, which is possible because the size check above
    // guarantees all 24 bytes exist.
    const auto version = LoadLE<std::uint16_t>(data + 8);
    const std::uint32_t w = LoadLE<std::uint16_t>(data + 10);
    const std::uint32_t h = LoadLE<std::uint16_t>(data + 12);
    const double emissivity = LoadLE<float>(data + 16);
    const double background = LoadLE<float>(data + 20);
    if (version != 1) {
        return image.Fail("SAT file: unknown version " + std::to_string(version));
    }
    if (!image.CheckSize(w, h, "SAT file")) {
        return false;
    }
    // The size must match exactly, e.g. 320 x 240 needs 24 + 307200 = 307224 bytes. Since w and h
    // are at most 65535, the product cannot overflow.
    if (size != kHead + std::size_t{w} * h * 4) {
        // Because size is at least kHead here, size - kHead cannot wrap.
        return image.Fail("SAT file: " + std::to_string(size - kHead) +
                          " bytes of temperatures for a " + std::to_string(w) + "x" +
                          std::to_string(h) + " image");
    }
    // The negated form rejects NaN as well as values outside the range.
    if (!(emissivity > 0.0 && emissivity <= 1.0)) {
        return image.Fail("SAT file: emissivity must lie in (0, 1]");
    }
    // Anything not finite, or at or below -273.15, is refused.
    if (!std::isfinite(background) || background <= -273.15) {
        return image.Fail("SAT file: background temperature is not usable");
    }
    if (!image.Create(w, h, 8, kFormatSat)) {
        return false;
    }
    std::vector<float> temps(std::size_t{w} * h);
    for (std::size_t i = 0; i < temps.size(); ++i) {
        // The temperatures are little-endian floats in top-down row order, and the value at index
        // i lies at offset 24 + 4i.
        temps[i] = LoadLE<float>(data + kHead + 4 * i);
    }
    image.SetThermalRowsFromTop(temps);
    image.GetQUVAData()->SetEmissivity(emissivity);
    image.GetQUVAData()->SetAmbientTemp(background);
    image.SetComputedWith(emissivity, background);
    image.GetTSETUPData()->SetEmissivity(emissivity);
    image.GetTSETUPData()->SetAmbientTemp(static_cast<int>(std::lround(background)));
    image.GetTSETUPData()->SetSensorName("SAT");
    // Render computes the statistics and draws the picture.
    return Render(image);
}

bool DecodeJpegThermal(CxImage& image, const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // A FLIR JPEG is built from its raw radiometric data alone, so the JPEG picture itself is
    // never decoded through DecodeJpeg.
    if (FlirFile::IsFlirJpeg(bytes)) {
        FlirImage& fi = Reader();
        const FlirStatus st = FlirFile::ReadJpeg(bytes, fi, kRawOnly);
        if (!st.ok()) {
            return image.Fail("FLIR radiometric JPEG: " + st.message);
        }
        return FromFlir(image, fi, kFormatJpg, "FLIR radiometric JPEG: ");
    }
    if (!DecodeJpeg(image, data, size)) {
        return false;
    }
    // The NEC block is looked for only after a successful plain decode.
    if (irexif::Detect(bytes) == irexif::kNec) {
        std::vector<std::uint8_t> block;
        std::string error;
        if (!irexif::ExtractNec(bytes, block, error)) {
            return image.Fail("NEC radiometric JPEG: " + error);
        }
        // The flag is the block's first byte, or 0 when the block is empty.
        const std::uint8_t flag = block.empty() ? 0 : block[0];
        image.SetNECData(flag, std::move(block));
    }
    return true;
}

} // namespace codecs
