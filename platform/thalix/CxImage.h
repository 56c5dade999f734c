#pragma once

#include "app/imaging/CxFile.h"
#include "app/imaging/Fusion.h"
#include "app/imaging/ImagingTypes.h"
#include "app/imaging/Mosaic.h"
#include "app/imaging/ThermPal.h"
#include "platform/thalix/HeapPolicy.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/ThermalSignal.h"
#include "platform/thalix/records/QUVA_DATA.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "platform/thalix/records/TVOICE_DATA.h"
#include "platform/thalix/records/tag_ExifInfo.h"
#include "platform/thalix/roi/PictureView.h"
#include "platform/thalix/roi/RoiList.h"
#include "platform/thalix/roi/Selection.h"
#include "platform/thalix/roi/ThermalView.h"
#include "platform/thalix/text/CxTextInfo.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace codecs {
struct Codec;
class FileSource;
} // namespace codecs

// The FFF stream of a radiometric JPEG, as found in it, with a read position
// for callers that walk its index.
struct FFFfile {
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
};

// The radiometric block of a NEC-kind JPEG (our own layout, see
// docs/formats/thermal-jpeg.md): the flag byte and the block as stored.
struct type_NECfile {
    std::uint8_t flag = 0;
    std::vector<std::uint8_t> bytes;
};

// An image of the library: pixels at 1, 4, 8, 24 or 32 bits, a palette for
// the indexed depths, resolution, format and codec settings.
// Rows count from the bottom: row 0 is the bottom row, and each row is
// padded to four bytes, as a device-independent bitmap stores them.
// Colour pixels are blue, green, red (and alpha at 32 bits).
class CxImage {
public:
    // Checked against every header before pixels are allocated.
    static constexpr std::uint32_t kMaxDimension = 65535;
    static constexpr std::uint64_t kDefaultMaxPixels = 256ull * 1024 * 1024;
    // Files larger than this are refused before they are read into memory.
    static constexpr std::uint64_t kMaxFileBytes = 1ull << 30;
    // A file's bytes, read into a buffer that is not cleared first.
    using FileBytes = std::vector<std::uint8_t, UninitAllocator<std::uint8_t>>;

    explicit CxImage(int imageType = kFormatUnknown);
    CxImage(const CxImage& src, bool copyPixels = true, bool copySelection = true,
            bool copyAlpha = true);
    CxImage& operator=(const CxImage& src);
    virtual ~CxImage();

    // Image life.
    // Without zeroPixels only the row padding is cleared: for readers that
    // write every pixel anyway.
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t bpp,
                int imageType = kFormatUnknown, bool zeroPixels = true);
    // Takes header and palette from src, its pixels only when asked. Selection
    // and alpha layers join when the image has them.
    bool Copy(const CxImage& src, bool copyPixels = true, bool copySelection = true,
              bool copyAlpha = true);
    // Takes src's pixels and settings over and leaves src empty.
    bool Transfer(CxImage& from, bool transferFrames = true);
    bool Destroy();
    bool IsValid() const { return !m_bits.empty(); }
    // Tells images apart over time: every image object gets a new number, and
    // so does every load, so a window that remembers what it showed is not
    // fooled by a new image at a reused address.
    std::uint64_t GetSerial() const { return m_serial; }

    // Files by type id; the decoder follows the file's magic bytes, the type
    // is used where a format has none.
    bool Load(const std::string& path, int imageType = kFormatUnknown);
    bool Save(const std::string& path, int imageType);
    bool Decode(CxFile* file, int imageType = kFormatUnknown);
    bool Decode(std::FILE* fp, int imageType = kFormatUnknown);
    bool Decode(const std::uint8_t* data, std::size_t size, int imageType = kFormatUnknown);
    bool Encode(CxFile* file, int imageType);
    bool Encode(std::FILE* fp, int imageType);
    // Several images into one file (GIF and TIFF).
    static bool EncodeFrames(CxFile* file, CxImage* const* images, int count, int imageType,
                             std::string& error);

    // Packed device-independent bitmap (header, colour table, pixels) as the
    // clipboard carries it.
    bool CopyToDIB(std::vector<std::uint8_t>& out) const;
    bool CreateFromDIB(const std::uint8_t* data, std::size_t size);
    // A video frame grabbed as a packed DIB; a palette, when given, replaces
    // the DIB's own colours of an indexed frame.
    bool CreateFromHBITMAP(const std::uint8_t* dib, std::size_t size,
                           const RGBQUAD* palette = nullptr);

    // Geometry and pixels.
    std::uint32_t GetWidth() const { return m_width; }
    std::uint32_t GetHeight() const { return m_height; }
    std::uint32_t GetBpp() const { return m_bpp; }
    std::uint32_t GetEffWidth() const { return m_effWidth; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_bits.size()); }
    // row counts from the bottom; without a row, the first byte.
    std::uint8_t* GetBits(std::uint32_t row = 0);
    const std::uint8_t* GetBits(std::uint32_t row = 0) const;
    // The row that holds top-based line y.
    std::uint32_t GetYFlip(std::uint32_t y) const { return m_height - 1 - y; }
    bool IsInside(long x, long y) const;
    RGBQUAD GetPixelColor(long x, long y) const;
    // Bilinear between the four pixels around (x, y); outside the image
    // counts as black.
    RGBQUAD GetPixelColorInterpolated(double x, double y) const;
    void SetPixelColor(long x, long y, RGBQUAD c);
    std::uint8_t GetPixelIndex(long x, long y) const;
    void SetPixelIndex(long x, long y, std::uint8_t i);

    // Palette (indexed depths only).
    std::uint32_t GetNumColors() const { return static_cast<std::uint32_t>(m_palette.size()); }
    const RGBQUAD* GetPalette() const { return m_palette.empty() ? nullptr : m_palette.data(); }
    RGBQUAD GetPaletteColor(std::uint8_t index) const;
    bool SetPaletteColor(std::uint8_t index, RGBQUAD c);
    void SetPalette(const RGBQUAD* colors, std::uint32_t count);
    void SetGrayPalette();
    bool IsGrayScale() const;
    long GetTransIndex() const { return m_transIndex; }
    void SetTransIndex(long index) { m_transIndex = index; }
    RGBQUAD GetTransColor() const { return m_transColor; }
    void SetTransColor(RGBQUAD c) { m_transColor = c; }

    // Format and settings.
    int GetType() const { return m_type; }
    // The format the picture was read from or last saved as.
    bool IsJPGImage() const { return m_type == kFormatJpg; }
    bool IsBMPImage() const { return m_type == kFormatBmp; }
    bool IsGIFImage() const { return m_type == kFormatGif; }
    bool IsTIFImage() const { return m_type == kFormatTif; }
    void SetType(int type) { m_type = type; }
    long GetXDPI() const { return m_xDpi; }
    long GetYDPI() const { return m_yDpi; }
    // 0 means unknown: files are then written without a resolution.
    void SetXDPI(long dpi) { m_xDpi = dpi > 0 ? dpi : 0; }
    void SetYDPI(long dpi) { m_yDpi = dpi > 0 ? dpi : 0; }
    std::uint8_t GetJpegQuality() const { return m_jpegQuality; }
    void SetJpegQuality(std::uint8_t q) { m_jpegQuality = q != 0 ? q : 1; }
    // Per format: TIFF compression tag (0 automatic), GIF 0 LZW, JPEG bits
    // (16 progressive, 8 optimised), PNG 1 interlaced.
    bool SetCodecOption(std::uint32_t option, int imageType);
    std::uint32_t GetCodecOption(int imageType) const;
    // Multi-frame files: choose the frame before Load/Decode.
    long GetNumFrames() const { return m_numFrames; }
    long GetFrame() const { return m_frame; }
    void SetFrame(long frame) { m_frame = frame >= 0 ? frame : 0; }
    void SetNumFrames(long n) { m_numFrames = n; }
    // Largest pixel count a decoder may allocate for this image.
    void SetMaxPixels(std::uint64_t n) { m_maxPixels = n; }
    std::uint64_t GetMaxPixels() const { return m_maxPixels; }

    // Text of the last failure of an operation on this image.
    const char* GetLastError() const { return m_lastError.c_str(); }
    void SetLastError(std::string text) { m_lastError = std::move(text); }
    bool Fail(std::string text);

    // Another thread may read progress and ask a running operation to stop.
    long GetProgress() const { return m_progress.load(std::memory_order_relaxed); }
    void SetProgress(long p) { m_progress.store(p, std::memory_order_relaxed); }
    long GetEscape() const { return m_escape.load(std::memory_order_relaxed); }
    void SetEscape(long e) { m_escape.store(e, std::memory_order_relaxed); }
    // For codecs: records the progress and tells whether to stop.
    bool Step(std::uint64_t done, std::uint64_t total);

    // Thermal layer: one temperature (degrees Celsius) per pixel, rows from
    // the bottom like the pixels, and the records of the shot. Files of the
    // thermal types (1 to 3) and radiometric JPEGs fill it; Create with a
    // thermal type makes an empty one. Implemented in CxImageThermal.cpp.
    static constexpr float kNoValue = -1000.0f;
    // Values at or below this carry no temperature.
    static constexpr double kNoValueLimit = -300.0;
    enum ThermalKind { kThermalNone = 0, kThermalSIT = 1, kThermalSAT = 2, kThermalFLR = 3 };

    bool IsThermalImage() const { return !m_temps.empty(); }
    // kNoValue outside the image.
    float GetThermalValue(long x, long y) const;
    bool SetThermalValue(long x, long y, double celsius);
    // The value under a point of the view: the thermal layer's.
    float GetLayerThermalValue(long x, long y) const;
    const float* GetThermalData() const { return m_temps.empty() ? nullptr : m_temps.data(); }
    float* GetThermalData() { return m_temps.empty() ? nullptr : m_temps.data(); }
    // How many values GetThermalData holds: one a pixel, rows from the bottom.
    std::size_t GetThermalSize() const { return m_temps.size(); }
    // Maximum, minimum, mean and deviation over the pixels that have a value;
    // false when none has.
    bool GetThermalStat(double* max, double* min, double* mean, double* dev);
    // The same over the given pixels (rows from the bottom; points outside skipped).
    bool GetThermalStat(std::span<const POINT> pixels, double* max, double* min, double* mean,
                        double* dev) const;
    // Stores the image's statistics into its QUVA_DATA.
    bool CalcThermalStat();
    // Renders the picture for a range mode: 0 the user range of QUVA_DATA,
    // 1 the image's own minimum to maximum, 2 the camera's display range, 3
    // the camera's measuring range. A mode whose range is missing or empty
    // falls back to 1. keep stores the mode and range in QUVA_DATA.
    bool MakeThermalGain(int mode, bool keep);
    // Mode 1 with the extremes GetThermalStat gives already at hand, for
    // callers that took them while the values were fresh.
    bool MakeThermalGainOwn(double max, double min, bool keep);
    // Temperatures tmin..tmax through the thermal palette (zones, reverse)
    // into the 8-bit picture, whole whether or not a blend shows (the blend
    // is a drawing's: MarkMixSeeThrough); keep stores the range in QUVA_DATA.
    bool MakeTDib(double tmin, double tmax, bool keep);
    // The thermal palette takes the image's colours and palette name.
    bool ThermPal_Recovery();
    // The palette the user chose (colours, name, reverse, isotherms): the
    // display record's palette name and colours follow it, so whoever reads
    // either later finds the same palette. The picture is not redrawn.
    void SetChosenThermPal(const ThermPal& pal);
    // The palette the image's own data carry, once the display record holds
    // colours: the thermal palette's when it holds a named one (it is what
    // the palette bar names), else the record's; the other follows, and the
    // picture's colour table takes the base colours until it is redrawn.
    // False, and nothing changed, when the record holds none.
    bool TakeOwnPalette();
    void SetPaletteName(const std::string& name);
    // 0 Celsius, 1 Fahrenheit: the unit text of QUVA_DATA; values stay Celsius.
    bool SetThermalUnit(int unit);

    // Shot parameters: the ones the temperatures are computed with, and the
    // ones the camera recorded.
    double GetEmissivity() const { return m_quva ? m_quva->GetEmissivity() : 0.0; }
    double GetTBackGround() const { return m_quva ? m_quva->GetAmbientTemp() : 0.0; }
    double GetSetupEmissivity() const { return m_tsetup ? m_tsetup->GetEmissivity() : 0.0; }
    double GetSetupTBackGround() const;
    // Recomputes every temperature for another emissivity and background
    // (Celsius); recordsOnly declares the pixels already computed with them.
    bool MakeTempC(double emissivity, double background, bool recordsOnly = false);
    // The emissivity and background the temperatures were computed with;
    // readers set them from the file, MakeTempC keeps them.
    void SetComputedWith(double emissivity, double background) {
        m_calcEmissivity = emissivity;
        m_calcBackground = background;
    }
    // After QUVA_DATA was replaced (an analysis file read over the image):
    // recomputes the temperatures when its emissivity or background differ
    // from the ones they were computed with.
    bool CheckRecalcEmiss();
    // What a temperature becomes under another emissivity and background;
    // a background of -1000 keeps the image's. kNoValue when it has none.
    double Temp2NewTemp_ET(double t, double emissivity, double background) const;
    const ThermalSignal& GetThermalSignal() const { return m_signal; }
    void SetThermalSignal(const ThermalSignal& s) { m_signal = s; }

    // Makes this image src at twice its width and height, temperatures
    // interpolated, with src's records and palettes.
    bool ThermalUpSampling2(const CxImage& src);

    // Where the thermal data came from.
    int GetThermalKind() const { return m_thermalKind; }
    void SetThermalKind(int kind) { m_thermalKind = kind; }
    bool IsFormatSIT() const { return m_thermalKind == kThermalSIT; }
    bool IsFormatSAT() const { return m_thermalKind == kThermalSAT; }
    bool IsFormatFLR() const { return m_thermalKind == kThermalFLR; }
    // A camera's own file as it was read (SAT, FLIR).
    bool IsStandard() const { return IsThermalImage() && (IsFormatSAT() || IsFormatFLR()); }
    // Temperatures held as floats by this library's own IR file.
    bool IsFloatDataIR() const { return IsThermalImage() && IsFormatSIT(); }
    // File kind: 0 or 1 plain, 2 dishomogeneity result, 3 mirror result.
    int GetTypeFile() const { return m_typeFile; }
    void SetTypeFile(int kind) { m_typeFile = kind; }

    // Records of the shot; owned by the image, null when it has none.
    QUVA_DATA* GetQUVAData() { return m_quva.get(); }
    const QUVA_DATA* GetQUVAData() const { return m_quva.get(); }
    TSETUP_DATA* GetTSETUPData() { return m_tsetup.get(); }
    const TSETUP_DATA* GetTSETUPData() const { return m_tsetup.get(); }
    tag_ExifInfo* GetEXIFData() { return m_exif.get(); }
    const tag_ExifInfo* GetEXIFData() const { return m_exif.get(); }
    void SetEXIFData(const tag_ExifInfo& e) { m_exif = std::make_unique<tag_ExifInfo>(e); }
    TVOICE_DATA* GetVoiceData() { return m_voice.get(); }
    const TVOICE_DATA* GetVoiceData() const { return m_voice.get(); }
    void SetVoiceData(const TVOICE_DATA& v) { m_voice = std::make_unique<TVOICE_DATA>(v); }
    // The visible photograph stored with the image (JPEG bytes), empty when none.
    const std::vector<std::uint8_t>& GetVisibleJpeg() const { return m_visibleJpeg; }
    void SetVisibleJpeg(std::vector<std::uint8_t> jpeg) {
        m_visibleJpeg = std::move(jpeg);
        m_fusion.ForgetStoredPicture();
    }
    bool IsWithJpg() const { return !m_visibleJpeg.empty(); }
    // A photograph embedded or linked as the blend base.
    bool IsWithVisible() const { return IsWithJpg() || IsWithMixBase(); }
    bool IsWithAudio() const { return m_voice && m_voice->GetCount() > 0; }
    // The recorded voice note; null without one.
    const TVOICE_DATA* GetAudioTrack() const { return IsWithAudio() ? m_voice.get() : nullptr; }

    // Radiometric JPEGs: 0 plain, 1 FFF kind, 2 NEC kind.
    int IsWithIR_Exif() const { return m_fff ? 1 : (m_nec ? 2 : 0); }
    bool IsWithFFF_DATA() const { return m_fff && !m_fff->bytes.empty(); }
    FFFfile* GetFFFData() { return m_fff.get(); }
    bool IsWithNEC_DATA() const { return m_nec && m_nec->flag != 0; }
    type_NECfile* GetNECData() { return m_nec.get(); }
    // Writes the NEC block as an IR file.
    bool write_jpgNEC2EIR(const std::string& path);

    ThermPal& GetThermPal() { return m_thermPal; }
    const ThermPal& GetThermPal() const { return m_thermPal; }
    void SetThermPal(const ThermPal& pal) { m_thermPal = pal; }

    // Sequence frames: a 1,024-byte frame header, then one 16-bit value per
    // pixel of the image's size (made with Create first), rows from the top;
    // layout in docs/formats/sequence-frame.md. mode 1 also renders the
    // picture with the image's range mode, 0 only fills the temperatures.
    // centiKelvin 1 reads the values as hundredths of a kelvin instead of
    // through the header's scale. The ROIs, palette and records stay.
    bool DecodeRT(const std::uint8_t* frame, std::size_t size, int mode, int centiKelvin);
    // The same from a file's bytes.
    bool DecodeRT(CxFile* file, int mode, int centiKelvin);

    // For the thermal codecs: a thermal layer of the image's size, every
    // value kNoValue, with new records.
    bool CreateThermalLayer();
    // For codecs that compute every temperature themselves: makes the layer
    // (new records) without clearing it when the image has none, has fill
    // write each row (row 0 at the bottom, GetWidth() values), and stores the
    // statistics CalcThermalStat would store, taken while each row is fresh.
    // anyValue tells whether a pixel has a temperature (else nothing is stored).
    bool FillThermalLayer(const std::function<void(std::uint32_t row, float* values)>& fill,
                          bool& anyValue);
    // Takes a top-down temperature matrix of the image's size.
    bool SetThermalRowsFromTop(std::span<const float> topDown);
    void SetFFFData(std::vector<std::uint8_t> bytes);
    void SetNECData(std::uint8_t flag, std::vector<std::uint8_t> bytes);
    // Replaces the record; the temperatures count as computed with its values.
    void SetQUVAData(const QUVA_DATA& q) {
        m_quva = std::make_unique<QUVA_DATA>(q);
        SetComputedWith(q.GetEmissivity(), q.GetAmbientTemp());
    }
    void SetTSETUPData(const TSETUP_DATA& t) { m_tsetup = std::make_unique<TSETUP_DATA>(t); }

    // ROIs, pixel selection, metre scale, drawing into the picture and the
    // .zyk analysis file. Implemented in CxImageRoi.cpp over the RoiList,
    // Selection, GeoRef, RoiDraw, TextDraw, ZykFile and ThermoExport modules.
    // ROI points and text positions count rows from the top; selection
    // pixels and line, ellipse and frame drawing count them from the bottom.
    // Calls with a kind (1..7) count within it, 0 meaning every kind.
    long GetNumROI(int kind = 0, bool onlyActive = false) const {
        return m_rois.GetNumROI(kind, onlyActive);
    }
    ROI_ELEM* GetROI(long index, long kind = 0, bool onlyActive = false) {
        return m_rois.GetROI(index, kind, onlyActive);
    }
    const ROI_ELEM* GetROI(long index, long kind = 0, bool onlyActive = false) const {
        return m_rois.GetROI(index, kind, onlyActive);
    }
    ROI_ELEM* GetROINext(const ROI_ELEM* prev) { return m_rois.GetROINext(prev); }
    // New ROIs go last and are measured (statistics, length and area); each
    // gives the new index or -1.
    long AddROI(long n, const POINT* points);
    long AddROI(const RECT& box, bool ellipse, double emissivity);
    long AddROI(const RECT& box, bool ellipse, int kind, double emissivity);
    long AddROI(const ROI_ELEM& roi);
    bool DelROI(long index) { return m_rois.DelROI(index); }
    void FreeROI() { m_rois.FreeROI(); }
    void DestroyROI() { m_rois.DestroyROI(); }
    bool SetROIEmiss(long index, double emissivity) {
        return m_rois.SetROIEmiss(index, emissivity);
    }
    bool SetROINote(long index, const char* note) { return m_rois.SetROINote(index, note); }
    bool SetROIColor(long index, std::uint32_t colour) { return m_rois.SetROIColor(index, colour); }
    bool SetROIActive(long index, short active) { return m_rois.SetROIActive(index, active); }
    bool SetROIText(long index, const ROI_TEXT* text) { return m_rois.SetROIText(index, text); }
    bool SetROITextAttr(long index, const ROI_TEXT* text) {
        return m_rois.SetROITextAttr(index, text);
    }
    bool SetRoiCaptured(long index, short captured) {
        return m_rois.SetRoiCaptured(index, captured);
    }
    short GetROICaptured(long index) const { return m_rois.GetROICaptured(index); }
    long GetNumROICaptured() const { return m_rois.GetNumROICaptured(); }
    void SetROICaptOff() { m_rois.SetROICaptOff(); }
    std::string GetStrROICaptured() const { return m_rois.GetStrROICaptured(); }
    // Readies a perspective record for this image: one without two lines
    // each way gets the middle half of the image (corners a quarter of the
    // width and height in from the edges, rows from the bottom) as its two
    // horizontal and two vertical lines; one with its lines keeps them.
    void InitArc(ASF& asf) const;
    bool MoveROI_relXY(long index, long dx, long dy) { return m_rois.MoveROI_relXY(index, dx, dy); }
    bool MoveROIPtXY(long index, long x, long y) { return m_rois.MoveROIPtXY(index, x, y); }
    long FindROINear(long x, long y) const { return m_rois.FindROINear(x, y); }
    void MirrorROI(bool vertical = false);
    // Mirrors ROI index alone left to right and measures it again. Taking an
    // int, not a long, keeps an index from ever reaching the bool overload:
    // a long index does not compile.
    bool MirrorROI(int index);
    // The ROI list becomes a copy of src's (the old list is dropped, not added to).
    void CopyROI(const CxImage& src) { m_rois = src.m_rois; }
    // Statistics and line profiles from the temperatures, each ROI with its
    // own emissivity; false without a thermal layer.
    bool ReCalcROI();
    bool ReCalcROI(ROI_ELEM* roi);
    // After a new sequence frame was decoded into the image: the statistics
    // and every ROI follow the new temperatures.
    bool ReCalcRTROI();
    // Length and area in metres; -1 when the image has no metre scale.
    bool CalcROI_LenArea(long index) { return m_rois.CalcROI_LenArea(index, m_quva.get()); }
    // A point ROI's note becomes its temperature with the display decimals.
    bool UpdateROINoteTemp(long index);
    // The captured ROIs become the selection; gives the selected pixel count.
    long ROICaptured2Select(bool add);

    bool SelectionClear(std::uint8_t level = 0);
    bool SelectionDelete();
    bool SelectionIsValid() const { return m_selection.SelectionIsValid(); }
    bool SelectionAddPolygon(const POINT* points, long n, std::uint8_t level = 255);
    bool SelectionAddEllipse(RECT box, std::uint8_t level = 255);
    bool SelectionAddPixel(long x, long y, std::uint8_t level = 255);
    bool SelectionIsInside(long x, long y) const { return m_selection.IsInside(x, y); }
    // Statistics of the selected pixels; count (optional) gets their number.
    // False when nothing selected has a temperature.
    bool GetThermalStatSel(double* max, double* min, double* mean, double* dev,
                           double* count = nullptr) const;
    // The hottest and coldest pixel, and the pixel whose temperature is
    // nearest t (in the selection), with y from the top; ties go to the pixel
    // nearest the top left. False when no pixel (of the selection) has a
    // temperature.
    bool GetXYMaxTemp(long* x, long* y) const;
    bool GetXYMinTemp(long* x, long* y) const;
    bool GetXYTemp(double t, long* x, long* y) const;
    bool GetXYTempSelect(double t, long* x, long* y) const;

    // Metre scale of QUVA_DATA: on when its flag is set with a positive
    // pixels-per-metre value; GetScaleZoom gives that value, 0 when off.
    bool IsGeorefOn() const;
    double GetScaleZoom() const;
    void SetZero_GeoRef();
    // Energy-audit role of the image: an outside-wall or an inside-wall shot.
    bool Is_ORX_ExtImage() const;
    bool Is_ORX_IntImage() const;
    // Pixel (x, y from the top) in metres from the axis origin; without a
    // metre scale false and the pixel with its row from the bottom.
    bool Pix2Pos(double x, double y, double& px, double& py) const;

    // Drawing into the pixels (8, 24 or 32 bits); colours are COLORREF.
    bool DrawPixSelect(std::uint32_t colour);
    bool DrawLine(long x0, long x1, long y0, long y1, std::uint32_t colour);
    bool DrawEllipse(long x0, long x1, long y0, long y1, std::uint32_t colour);
    bool DrawFrame(std::uint32_t colour, RECT box, int thickness = 1);
    // ROI index at the scale factor of the picture.
    bool DrawROI(long index, double factor = 1.0);
    // The active test areas, or with taIndex >= 0 only that test area.
    bool DrawTAROI_Only(long taIndex = -1, double factor = 1.0);
    static void InitTextInfo(tagCxTextInfo* info);
    // (x, y) from the top; false with the reason in GetLastError.
    bool DrawStringEx(long x, long y, const tagCxTextInfo* info);

    // The analysis file beside path. analysisOnly reads it whatever the
    // image's size; keepPalette keeps the thermal palette. On failure the
    // reason is in GetLastError and the image is unchanged; on success the
    // temperatures follow the file's emissivity and background.
    bool LoadZYK(const std::string& path, bool analysisOnly = false, bool keepPalette = false);
    // The rule LoadZYK reads an analysis file by: whether these bytes of one
    // are this image's analysis (not damaged or newer, made for this size,
    // with an emissivity and background the temperatures can follow); why
    // says otherwise.
    bool ReadsAsAnalysis(std::span<const std::uint8_t> bytes, std::string& why) const;
    bool SaveZYK(const std::string& path);
    // What SaveZYK would write now, for telling whether the analysis changed.
    bool GetZYKBytes(std::vector<std::uint8_t>& bytes);
    // Temperature text exports: 2 matrix, 4 table, 5 parameters.
    bool ExportThermo(const std::string& path, int mode);

    // Visible layer and mixing, in CxImageMix.cpp. The mix base is a visible
    // picture linked to a thermal image; the background is that picture laid
    // over the image's grid. With the mixed display on, the thermal picture
    // is drawn over the background and its transparent index lets it through.
    // Attach the picture of path as the mix base; AddMixFile starts a new
    // layer (display off), SetExtMixFile only swaps the picture. A file that
    // cannot be read leaves the layer as it was and gives false.
    bool SetExtMixFile(const std::string& path);
    bool AddMixFile(const std::string& path);
    const std::string& GetMixFilename() const { return m_fusion.GetMixFile(); }
    // Remakes the background from the mix base for the image's current size;
    // false when there is no base.
    bool RefreshLayerCMap();
    bool IsWithMixBase() const { return m_fusion.IsWithBase(); }
    bool IsWithMixBaseOrJpg() const { return m_fusion.IsWithBase() || !m_visibleJpeg.empty(); }
    // The background comes from the linked photograph, else from the stored one.
    bool IsWithBackGround() const { return IsValid() && IsWithMixBaseOrJpg(); }
    void SetMixDisplayOn(bool on) { m_fusion.SetDisplayOn(on); }
    // The palette entry through which a drawn blend lets the photograph show.
    // Only drawings see through it: it is never the image's transparent colour.
    static constexpr long kMixSeeThroughIndex = 0;
    // A shown blend covers the photograph where the temperature lies inside
    // its range (GetMixRange, both ends included); a pixel without a value
    // lets it through.
    static bool MixCovers(float celsius, float low, float high) {
        // Both sides always: a loop over pixels without a branch runs on vectors.
        return (celsius >= low) & (celsius <= high);
    }
    // For a copy about to be drawn over its background, never for the
    // picture a document keeps: the pixels the blend lets through take
    // entry kMixSeeThroughIndex, the others an entry above it, and that entry
    // becomes the transparent one. A picture without temperatures, or not of
    // 8 bits, keeps its indices. False for an invalid image.
    bool MarkMixSeeThrough();
    bool IsMixDisplayOn() const { return m_fusion.IsDisplayOn(); }
    // target becomes a 24-bit picture of the mix base, or of the background
    // at the image's size (made now when it is due); false, target
    // untouched, when there is none.
    bool GetImgMixBase(CxImage& target) const;
    bool GetImgBackGround(CxImage& target) const;

    // Blend geometry (see Fusion::Geometry): scale of the photograph on the
    // grid, X/Y stretch, rotation (radians, counter-clockwise), offset and
    // start point (grid pixels). Setting any of them makes the background due.
    double GetMixScale() const { return m_fusion.GetGeometry().scale; }
    void SetMixScale(double scale);
    double GetMixDefXY() const { return m_fusion.GetGeometry().ratio; }
    void SetMixDefXY(double ratio);
    float GetMixRot() const { return m_fusion.GetGeometry().rotation; }
    void SetMixRot(float radians);
    POINT GetMixOffset() const;
    void SetMixOffset(POINT offset);
    POINT GetMixPInit() const;
    void SetMixPInit(POINT start);
    // The photograph's own rectangle (0, 0, width, height); empty without one.
    RECT GetMixRectOrg() const;
    // Blend range in Celsius: with the mixed display on, the thermal picture
    // covers the photograph only at these temperatures. Until one is set the
    // image's own range stands for it (QUVA_DATA's minimum and maximum, else
    // its display range), so that nothing is see-through.
    void GetMixRange(double& low, double& high) const;
    void SetMixRange(double low, double high);
    // 1 grey, 2 colour.
    int GetMixType() const { return m_fusion.GetType(); }
    // Lays the photograph on the grid now, grey for type 1 and colour for 2
    // (the type is kept); false without a photograph.
    bool RenderMix(int type);
    // Drops the linked photograph and resets the blend (the stored one stays).
    void DestroyMix();
    // Reference points, in photograph pixels.
    void SetMixCOL(const COL* points);
    void GetMixCOL(COL* points) const;
    // A grid point to the photograph's pixel under it, and back.
    POINT PBack2PMix(POINT grid) const;
    POINT PMix2PBack(POINT photo) const;
    // Grows with every change of the blended picture.
    std::uint64_t GetMixChanges() const { return m_fusion.GetChanges(); }
    // Copy with the visible layer and its blend data (Copy carries them too;
    // the name says what the caller relies on).
    bool CopyWithMix(const CxImage& src, bool copyPixels = true, bool copySelection = true,
                     bool copyAlpha = true);
    // Takes src's visible layer and blend data over (same grid size); false
    // when src has none or the sizes differ.
    bool CopyLayerROI(const CxImage& src);
    // The visible photograph of the image into target: the one stored in the
    // image, else the mix base, else (given the image's path) the companion
    // file by the naming rules of CxFileName::GetVisibleCompanion. False with
    // the reason in GetLastError when there is none.
    bool GetVisible(CxImage& target);
    bool GetVisible(const std::string& path, CxImage& target);
    Fusion* GetFusionData() { return &m_fusion; }
    const Fusion* GetFusionData() const { return &m_fusion; }

    // Pixel combination; rows count from the bottom. Mix combines every
    // pixel (x, y) of this image with the source pixel (x + xOffset,
    // y + yOffset), where the source has one. Operation kMixDstCopy (6) puts
    // the source pixel in; mixAlpha takes its alpha too on 32-bit pictures.
    // Other operation codes are refused.
    enum MixOperation { kMixDstCopy = 6 };
    bool Mix(const CxImage& src, int operation, long xOffset, long yOffset, bool mixAlpha = false);
    // Lays src with its bottom-left pixel at (x, y) of this image; pixels of
    // src's transparent index are left out.
    bool MixOver(const CxImage& src, long x, long y);
    // The same, with the background's pixel where src is transparent
    // (background and src share their grid).
    bool MixOverWithBackGround(const CxImage& src, const CxImage& background, long x, long y);
    // This image takes src's EXIF record; false when src has none.
    bool CopyEXIFINFO(const CxImage& src);
    // The profile scale (pixels per degree) for a display range of delta
    // degrees; 0 for an empty or unusable range.
    static float Delta2Fatt(double delta);
    // Draws a line ROI's temperature profile into this picture, each sample
    // lifted off the line by (temperature - ROI minimum) x fatt x f pixels
    // towards the top; ROI points are scaled by f. False without a profile.
    bool DrawProfile(const ROI_ELEM* roi, float fatt, std::uint32_t colour, double f);

    // Mosaic data: an image whose mosaic has tiles is a mosaic.
    bool IsMosaic() const { return m_mosaic.GetNumFile() > 0; }
    Mosaic* GetMOSAICData() { return &m_mosaic; }
    const Mosaic* GetMOSAICData() const { return &m_mosaic; }
    void SaveMOSAIC_DATA(Mosaic* copy) const {
        if (copy)
            *copy = m_mosaic;
    }
    void RestoreMOSAIC_DATA(const Mosaic* copy) {
        if (copy)
            m_mosaic = *copy;
    }
    // Records set aside over a Transfer that must not replace them: ZeroSave
    // moves the image's record into copy and leaves the image without one
    // (false when it had no analysis record); ZeroRestore moves it back,
    // replacing whatever came meanwhile.
    bool ZeroSaveQUVA_DATA(QUVA_DATA* copy) {
        if (!copy || !m_quva)
            return false;
        *copy = *m_quva;
        m_quva.reset();
        return true;
    }
    void ZeroRestoreQUVA_DATA(const QUVA_DATA* copy) {
        if (copy)
            SetQUVAData(*copy);
    }
    void ZeroSaveMOSAIC_DATA(Mosaic* copy) {
        if (!copy)
            return;
        *copy = std::move(m_mosaic);
        m_mosaic = Mosaic();
    }
    void ZeroRestoreMOSAIC_DATA(Mosaic* copy) {
        if (!copy)
            return;
        m_mosaic = std::move(*copy);
        *copy = Mosaic();
    }
    // Composes the mosaic data's components into this image (CxImageMosaic.cpp):
    // each component file is read with its analysis data, cropped, scaled and
    // rotated (bilinear; pixels without a temperature stay without one) and
    // laid at its offset, from the back to the front, into one thermal image
    // covering every frame. The mosaic's transparency mixes a component's
    // temperatures with those below it; edge 0 also feathers them along the
    // upper component's border (1: hard edges). kind is kept in the mosaic
    // data. Records and palette are the image's when it has them, else the
    // front component's; the picture is rendered by the gain mode. A missing
    // component or a picture past the size limits gives false with the
    // reason in GetLastError and leaves the image as it was.
    bool CreateMosaic(int edge, int kind);
    // Results the program made: dishomogeneity (file kind 2) and mirror (3).
    bool IsDOFile() const { return m_typeFile == 2; }
    bool IsMIRFile() const { return m_typeFile == 3; }

    // Derived images (CxImageMix.cpp). The Copy...WithMix calls make this
    // image a transformed copy of src: picture, temperatures, records, the
    // stored photograph and the visible (mix) layer turn together, and the
    // blend geometry follows so that every pixel keeps the photograph under
    // it; ROIs and mosaic data stay behind, since their positions would no
    // longer match.
    // The rectangle of CopyRectWithMix counts rows from the top, right and
    // bottom excluded; the visible layer is cut at the same proportions.
    bool CopyMirrorWithMix(const CxImage& src);
    bool CopyFlipWithMix(const CxImage& src);
    // left 1 turns counter-clockwise, 0 clockwise.
    bool CopyRotateWithMix(const CxImage& src, int left);
    bool CopyRectWithMix(const CxImage& src, const RECT& rect);
    // The picture and temperatures of src mirrored left to right into this
    // image, which must have src's size and depth; records and ROIs stay.
    bool MirrorThermal(const CxImage& src);
    // Dishomogeneity over rect (rows from the top, right and bottom
    // excluded): every pixel's temperature of src minus the mean of its grid
    // cell, cells of cell x cell pixels counted from the rectangle's top-left
    // corner (those at the right and bottom edges are partial). Pixels
    // without a value count in no mean and stay without one. This image must
    // have src's size; outside rect it keeps its temperatures.
    bool MixThermalOmogOver(const CxImage& src, const RECT& rect, int cell);
    // The whole image: (0, 0, width, height).
    void GetRectDim(RECT* rect) const {
        *rect = RECT{0, 0, static_cast<long>(m_width), static_cast<long>(m_height)};
    }
    // Takes the image out of the energy audit: wall side and wall id cleared.
    void SetZero_ORX();

    // Shot date and time of a thermal image: SetDateTime stamps the current
    // local time into its set-up record; GetDateLog ("dd/mm/yyyy") and
    // GetTimeLog ("hh:mm:ss") read the set-up record, else the EXIF record,
    // and give an empty text when neither holds a date.
    bool SetDateTime();
    std::string GetDateLog() const;
    std::string GetTimeLog() const;

    // Processing, in CxImageProcess.cpp. Each works in place, or into dst
    // when one is given; the thermal layer follows every change of geometry.
    // A stop request (escape) leaves the image as it was.
    enum InterpolationMethod {
        IM_NEAREST_NEIGHBOUR = 1,
        IM_BILINEAR = 2,
        IM_BSPLINE = 3,
        IM_BICUBIC = 4,
        IM_BICUBIC2 = 5,
        IM_LANCZOS = 6,
        IM_HERMITE = 8
    };
    // What a sample outside the image takes.
    enum OverflowMethod {
        OM_COLOR = 1,
        OM_BACKGROUND = 2,
        OM_TRANSPARENT = 3,
        OM_WRAP = 4,
        OM_REPEAT = 5,
        OM_MIRROR = 6
    };
    bool Mirror();
    bool Flip();
    bool Negative();
    // To 8 bits with a grey palette.
    bool GrayScale();
    bool RotateLeft(CxImage* dst = nullptr);
    bool RotateRight(CxImage* dst = nullptr);
    // Counter-clockwise by angle degrees. replColor is the background of the
    // overflow methods that need one (black when null).
    bool Rotate2(float angle, CxImage* dst = nullptr, InterpolationMethod im = IM_BILINEAR,
                 OverflowMethod om = OM_BACKGROUND, const RGBQUAD* replColor = nullptr,
                 bool optimizeRightAngles = true, bool keepOriginalSize = false);
    // mode 0 bilinear (pixel corners), 1 nearest neighbour, 2 bicubic.
    bool Resample(long newx, long newy, int mode = 1, CxImage* dst = nullptr);
    // Pixel centres map onto pixel centres; shrinking averages the covered
    // pixels unless disableAveraging.
    bool Resample2(long newx, long newy, InterpolationMethod im = IM_BICUBIC2,
                   OverflowMethod om = OM_REPEAT, CxImage* dst = nullptr,
                   bool disableAveraging = false);
    // Indexed images to 4, 8 or 24 bits.
    bool IncreaseBpp(std::uint32_t nbit);
    // To 1, 4 or 8 bits: with ppal the first clrImportant entries of it (all
    // 2^nbit when 0), else a standard palette (grey for grey images).
    bool DecreaseBpp(std::uint32_t nbit, bool errorDiffusion, const RGBQUAD* ppal = nullptr,
                     std::uint32_t clrImportant = 0);
    // Counts of 256 levels per channel (and of the luminance); returns the
    // largest count, 0 for an empty image. Arrays may be null.
    long Histogram(long* red, long* green = nullptr, long* blue = nullptr, long* gray = nullptr);
    // Perspective correction into result of the quadrilateral the record's
    // line sets give (see ASF), DH/DL = ratio; the record keeps the homography.
    // False, with the reason as the last error, for a degenerate outline or
    // an output over four times the source's pixels.
    bool AutoCalcRAD(ASF* record, CxImage* result, double ratio, bool selection);
    // A point of the corrected image back onto this one (rows from the bottom).
    static void omo_i(const ASF* record, const DPoint& in, DPoint& out);
    // Keeps columns left..right-1 and top-based lines top..bottom-1.
    bool Crop(long left, long top, long right, long bottom, CxImage* dst = nullptr);

    // Checks a header's size against the limits before allocating.
    bool CheckSize(std::uint64_t width, std::uint64_t height, const char* format);
    // The same question, asked without failing: whether a picture of this
    // size has pixels and stays within the limits.
    bool SizeAllowed(std::uint64_t width, std::uint64_t height) const;

    // Thumbnails (CxImageThumb.cpp).
    // Turns the picture into a newx x newy 24-bit thumbnail: mode 1 fits the
    // whole picture with its aspect kept, centred on white; mode 0 stretches
    // it. Shrinking averages the covered pixels. An empty picture gives a
    // white thumbnail and false.
    bool ThumbSmart(long newx, long newy, int mode = 1, CxImage* dst = nullptr);
    // The size a w x h picture takes inside a newx x newy thumbnail of mode 1.
    static void ThumbFit(long w, long h, long newx, long newy, long& fitx, long& fity);
    // Reads a file for a newx x newy thumbnail of mode 1 (or a preview of
    // that size): a plain JPEG at the smallest DCT scale that still covers
    // it, a TIFF or PNG shrunk by a whole factor while its rows are read (an
    // uncompressed TGA, Sun raster or PNM as they come from the file), a
    // JPEG 2000 picture at the smallest resolution it holds that covers it,
    // anything else (a radiometric JPEG included) as Load does, within the
    // same limits. The picture's size in the file goes to fullWidth and
    // fullHeight when given.
    bool LoadForThumb(const std::string& path, int imageType, long newx, long newy,
                      std::uint32_t* fullWidth = nullptr, std::uint32_t* fullHeight = nullptr);
    // A slide: the picture scaled down, aspect kept, to fit size x size
    // (averaging the covered pixels); smaller pictures stay as they are.
    // mode is kept for callers and has one meaning, 0.
    bool ThumbDia(long size, int mode = 0, CxImage* dst = nullptr);
    // Every pixel byte takes level (a grey for 24 and 32 bits, an index below).
    bool Clear(std::uint8_t level = 0);

private:
    // An analysis file's data as this image would take them.
    struct ZykRead;
    bool ReadZYK(std::span<const std::uint8_t> bytes, bool analysisOnly, bool keepPalette,
                 ZykRead& read, std::string& why) const;
    // The bytes of a regular file within kMaxFileBytes, or false with the error set.
    bool ReadImageFile(const std::string& path, FileBytes& bytes);
    // The file at path opened for a reader that takes its bytes as it goes,
    // with its codec, when its format has one: an uncompressed picture is as
    // large as its file. Null for any other file, unreadable ones included,
    // which are read whole.
    static std::unique_ptr<codecs::FileSource> OpenSource(const std::string& path, int imageType,
                                                          const codecs::Codec*& codec);
    // This image's picture replaced by the one read makes, or none when it fails.
    bool ReadPicture(const std::function<bool()>& read);
    void CopyHeader(const CxImage& src);
    // Settings and records of src with new pixels (and a thermal layer of
    // kNoValue when src has one). Without zeroPixels only the row padding is
    // cleared: for callers that write every pixel anyway.
    bool PrepareLike(const CxImage& src, std::uint32_t w, std::uint32_t h, std::uint32_t bpp,
                     bool zeroPixels = true);
    bool Commit(CxImage& result, CxImage* dst);
    bool MakeThermalLayer(bool clear);
    void CopyThermal(const CxImage& src);
    void ClearThermal();
    bool RenderIndices(float tmin, float tmax);
    // The photograph the background is made from: the linked one, else the
    // stored one (decoded once); null without either.
    const Fusion::Picture* MixSource() const;
    // The thermal grid's picture of the photograph for the current geometry.
    bool MakeBackground(Fusion::Picture& out) const;
    bool DecodeInto(const std::uint8_t* data, std::size_t size, int imageType);
    // The picture decode makes of a fresh image with this one's settings, or
    // false with its reason.
    bool DecodeWith(const codecs::Codec& codec, const std::function<bool(CxImage&)>& decode);
    ThermalView MakeThermalView() const;
    PictureView MakePictureView();
    // The selection follows the image's size.
    void FitSelection();

    static std::uint64_t NextSerial();
    std::uint64_t m_serial = NextSerial();
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_bpp = 0;
    std::uint32_t m_effWidth = 0;
    std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> m_bits;
    std::vector<RGBQUAD> m_palette;
    long m_transIndex = -1;
    RGBQUAD m_transColor;
    int m_type = kFormatUnknown;
    long m_xDpi = 96;
    long m_yDpi = 96;
    std::uint8_t m_jpegQuality = 90;
    std::array<std::uint32_t, kFormatCount> m_codecOptions{};
    long m_numFrames = 0;
    long m_frame = 0;
    std::uint64_t m_maxPixels = kDefaultMaxPixels;
    std::string m_lastError;
    std::atomic<long> m_progress{0};
    std::atomic<long> m_escape{0};
    // While a decoder fills a scratch image, progress and escape are the caller's.
    CxImage* m_progressOwner = nullptr;

    // The thermal layer; decoders that write every value skip the clearing.
    std::vector<float, UninitAllocator<float>> m_temps;
    std::unique_ptr<QUVA_DATA> m_quva;
    std::unique_ptr<TSETUP_DATA> m_tsetup;
    std::unique_ptr<tag_ExifInfo> m_exif;
    std::unique_ptr<TVOICE_DATA> m_voice;
    std::unique_ptr<FFFfile> m_fff;
    std::unique_ptr<type_NECfile> m_nec;
    std::vector<std::uint8_t> m_visibleJpeg;
    ThermalSignal m_signal;
    double m_calcEmissivity = 1.0;
    double m_calcBackground = 20.0;
    int m_thermalKind = kThermalNone;
    int m_typeFile = 0;

    // Destroyed in this order after the pixels: selection, ROIs, palette,
    // fusion, mosaic.
    Mosaic m_mosaic;
    // Mutable: the decoded stored photograph is a cache.
    mutable Fusion m_fusion;
    ThermPal m_thermPal;
    RoiList m_rois;
    Selection m_selection;
};
