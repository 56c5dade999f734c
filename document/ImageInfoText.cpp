/*
 * Builds the information-page text by appending lines to one string: the active document's path
 * first, then one branch chosen by the image's kind. Thermal images get the sensor window, the
 * camera's setup record (TSETUP_DATA) and the program's own values (QUVA_DATA). Each of these has
 * a FLIR variant that leaves out fields that camera does not fill. JPEGs get their EXIF and GPS
 * tags, and BMP, GIF and TIF get only their size. Labels and formats come from the application's
 * string table through S and F, and temperatures go through U or UDiff into the display unit
 * before they are printed.
 */
#include "document/ImageInfoText.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatText.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Looks up a label by id in the application's string table; every numeric id in this file goes
// through here.
std::string S(unsigned id) {
    return theApp.LoadResString(id);
}

// A format from the string table filled like printf.
template <typename... Args> std::string F(unsigned id, Args... args) {
    // Loads the format for id and fills it with args through FormatChecked, so each call site
    // passes its values in the order that id's format reads them.
    return FormatChecked(S(id), args...);
}

// Turns an absolute reading from Celsius into the displayed unit; used for every range, display
// bound, statistic and scale limit below.
double U(double celsius) {
    return theApp.CelsiusToUnit(celsius);
}

// Used only for the standard deviation, which is a difference of temperatures rather than one
// reading, so it takes the application's difference conversion instead of U.
double UDiff(double celsius) {
    return theApp.CelsiusDiffToUnit(celsius);
}

// The ambient line: whole degrees of the display unit, rounded as the header
// and the palette bar round them (19.999 is 20, not 19).
std::string AmbientLine(double celsius, const char* unit, int humidity, int distance) {
    // lround rounds to nearest with halves away from zero, so -0.6 prints as -1 and 2.5 as 3.
    // Humidity and distance go into format 483 as they are, after the unit.
    return F(483, static_cast<int>(std::lround(U(celsius))), unit, humidity, distance) + "\n";
}

// Types 1 and 2 also depend on whether the sensor model is 7100. Any type outside 0..4 falls back
// to the label that type 2 gets with a 7100 sensor.
std::string LensName(int cameraType, int model) {
    switch (cameraType) {
    case 0:
        return S(456);
    case 1:
        return S(model == 7100 ? 457 : 458);
    case 2:
        return S(model == 7100 ? 459 : 460);
    case 3:
        return S(461);
    case 4:
        return S(462);
    default:
        return S(459);
    }
}

// atoi skips leading blanks, reads the leading digits and gives 0 for a name that does not start
// with a number, which LensName treats as not 7100.
int SensorModel(const std::string& sensor) {
    return std::atoi(sensor.c_str());
}

// Any nonzero flag counts as on.
std::string OnOff(int on) {
    return S(on ? 477 : 478);
}

// A missing setup or program record is replaced by a value-initialised one, so the whole text
// still comes out with default values instead of being skipped.
void ThermalText(const CxImage& image, std::string& t) {
    const TSETUP_DATA setup = image.GetTSETUPData() ? *image.GetTSETUPData() : TSETUP_DATA{};
    const QUVA_DATA quva = image.GetQUVAData() ? *image.GetQUVAData() : QUVA_DATA{};
    const bool flir = image.IsFormatFLR();
    const std::string unitText = quva.GetUnitText();
    // unit points into unitText, which lives until the function returns, so it stays valid for
    // every format call below.
    const char* unit = unitText.c_str();

    // The window's bounds are inclusive, hence the +1: columns 0..319 and rows 0..239 print as 320
    // x 240.
    const SensorRect w = setup.GetSensorWindow();
    t += FormatPrintf("%s (DX x DY): %d x %d pixel", S(439).c_str(), w.lastCol - w.firstCol + 1,
                      w.lastRow - w.firstRow + 1);
    t += "\n";

    // Only one of the standard, mosaic, DO and mirror branches runs. Inside the standard branch
    // the IR type, SAT and FLIR are tested separately, so one image can add several lines.
    if (image.IsStandard()) {
        if (image.GetType() == kFormatIr)
            t += S(447) + "\n";
        if (image.IsFormatSAT())
            t += "Standard SAT\n";
        if (flir)
            t += "Standard Flir\n";
    } else if (image.IsMosaic()) {
        Mosaic mosaic;
        // The mosaic description is copied out of the image into a local, which is then checked
        // and listed.
        image.SaveMOSAIC_DATA(&mosaic);
        if (mosaic.CheckIsValid())
            t += S(444) + "\n";
        else
            t += S(444) + S(445) + "\n" + S(446) + "\n";
        // Files are numbered from 1, each with its origin in the mosaic and its path.
        for (long i = 0; i < mosaic.GetNumFile(); ++i) {
            std::string path, name;
            mosaic.GetFile(i, path, name);
            const POS_DATA* pos = mosaic.GetFilePOSData(i);
            t += FormatPrintf("File(%d) Pos(%d,%d) [%s]", static_cast<int>(i + 1),
                              static_cast<int>(pos->ptOrigin.x), static_cast<int>(pos->ptOrigin.y),
                              path.c_str()) +
                 "\n";
        }
    } else if (image.IsDOFile()) {
        t += "File Disomogenetà termiche\n";
    } else if (image.IsMIRFile()) {
        t += "File Mirror\n";
    }

    // Tested apart from the branches above, so a float IR image of any kind adds this line.
    if (image.IsFloatDataIR())
        t += "ORX - Float IR data Format\n";

    const std::string controller = setup.GetControllerName();
    const std::string sensor = setup.GetSensorName();
    t += S(448) + "\n";
    // FLIR names the sensor first with a plain format; the other cameras go through format 449
    // with the controller first.
    if (flir)
        t += FormatPrintf("%s - %s", sensor.c_str(), controller.c_str());
    else
        t += F(449, controller.c_str(), sensor.c_str());
    t += "\n";

    t += S(450) + "\n";
    // FLIR gets only the measuring range. The other cameras also get range number, sensitivity
    // bounds, filter position, camera type, lens, data level and sensitivity.
    if (flir) {
        t += F(452, unit, U(setup.GetRangeMin()), U(setup.GetRangeMax())) + "\n";
    } else {
        t += F(451, setup.GetRangeNumber()) + "\n";
        t += F(452, unit, U(setup.GetRangeMin()), U(setup.GetRangeMax())) + "\n";
        t += F(453, setup.GetSensMin(), setup.GetSensMax()) + "\n";
        t += F(454, setup.GetFilterPosition(), setup.GetCameraType()) + "\n";
        // The lens label depends on the camera type and on the model number read from the sensor
        // name.
        t += S(455) + " " + LensName(setup.GetCameraType(), SensorModel(sensor)) + "\n";
        t += F(463, setup.GetDataLevel(), setup.GetSensitivity()) + "\n";
    }

    t += S(464) + "\n";
    if (flir) {
        t += F(470, unit, U(setup.GetDisplayMin()), U(setup.GetDisplayMax())) + "\n";
        t += F(472, setup.GetEmissivity()) + "\n";
    } else {
        t += S(465) + " ";
        // Image modes reuse two labels: codes 0, 2 and 4 take 466, codes 1, 3 and 5 take 467, and
        // codes from 2 on add x 2 or x 4. Any other code gets label 468.
        switch (setup.GetImageMode()) {
        case 0:
            t += S(466);
            break;
        case 1:
            t += S(467);
            break;
        case 2:
            t += S(466) + " x 2 ";
            break;
        case 3:
            t += S(467) + " x 2 ";
            break;
        case 4:
            t += S(466) + " x 4 ";
            break;
        case 5:
            t += S(467) + " x 4 ";
            break;
        default:
            t += S(468);
            break;
        }
        t += F(469, setup.GetFrameTime()) + "\n";
        t += F(470, unit, U(setup.GetDisplayMin()), U(setup.GetDisplayMax()));
        t += F(471, setup.GetDisplayLevel(), setup.GetDisplaySens()) + "\n";
        t += F(472, setup.GetEmissivity()) + "\n";
        t += F(473, setup.GetFocalPoint()) + "\n";
    }

    // Date and time from the image's log share one line, followed by an empty line.
    t += S(226) + FormatPrintf(" %s ", image.GetDateLog().c_str());
    t += S(227) + FormatPrintf(" %s\n", image.GetTimeLog().c_str());
    t += "\n";

    // FLIR ends the setup section with ambient, free text and memo. The other cameras first list
    // block points, corrections, filter and boxes.
    if (flir) {
        t += AmbientLine(setup.GetAmbientTemp(), unit, setup.GetHumidity(), setup.GetDistance());
        t += S(487) + "\n" + setup.GetFreeText() + "\n";
        t += S(491) + "\n" + setup.GetMemo() + "\n";
    } else {
        // The record holds 10 points and 5 boxes whatever its counts say.
        const int points = std::clamp(setup.GetNumBlockPoints(), 0, TSETUP_DATA::kBlockPoints);
        const int boxes = std::clamp(setup.GetNumBoxes(), 0, TSETUP_DATA::kBoxes);
        t += F(474, setup.GetDisplayType(), setup.GetNumBlockPoints()) + "\n";
        for (int i = 0; i < points; ++i) {
            const RecordPoint p = setup.GetBlockPoint(i);
            // Block emissivity is divided by 100 before printing: a stored 95 prints as 0.95.
            t += F(475, i + 1, static_cast<int>(p.x), static_cast<int>(p.y),
                   setup.GetBlockEmissivity(i) / 100.0) +
                 "\n";
        }
        t += S(476) + " " + OnOff(setup.GetEnvCorrection()) + " ";
        t += S(setup.GetValueMode() ? 481 : 482) + "\n";
        t += AmbientLine(setup.GetAmbientTemp(), unit, setup.GetHumidity(), setup.GetDistance());
        // The correction value is divided by 100 like the emissivities.
        t += F(484, setup.GetCorrectionValue() / 100.0) + "\n";
        t += S(485) + " " + OnOff(setup.GetSpatialFilter());
        t += F(486, setup.GetThreshold()) + "\n";
        const std::string note = setup.GetFreeText();
        // A free text starting with GEODAT is printed itself, after an empty line; any other text,
        // including one shorter than six characters (compare never throws here), is replaced by
        // label 487 alone.
        if (note.compare(0, 6, "GEODAT") != 0)
            t += S(487) + "\n";
        else
            t += "\n" + note + "\n";
        t += F(488, setup.GetDisplayBoxTemp(), setup.GetNumBoxes()) + "\n";
        for (int i = 0; i < boxes; ++i) {
            const SensorRect b = setup.GetBox(i);
            // Box bounds print as first column, last column, first row, last row.
            t += F(489, i + 1, b.firstCol, b.lastCol, b.firstRow, b.lastRow) + "\n";
        }
        t += F(490, setup.GetChopperTemp(), setup.GetLensTemp()) + "\n";
        t += S(491) + "\n" + setup.GetMemo() + "\n";
    }

    // The program's own values follow the camera's: emissivity, correction and ambient as kept
    // with the image, then its statistics, range and scale.
    t += S(492) + "\n";
    t += F(472, quva.GetEmissivity()) + "\n";
    t += S(476) + " " + OnOff(quva.GetEnvCorrection());
    t += S(quva.GetValueMode() ? 481 : 482) + "\n";
    t += AmbientLine(quva.GetAmbientTemp(), unit, quva.GetHumidity(), quva.GetDistance());
    t += F(493, quva.GetDataLevel(), quva.GetSensitivity()) + "\n";
    // Minimum, maximum and mean are readings and go through U; the deviation goes through UDiff.
    t += F(494, unit, U(quva.GetTempMin()), U(quva.GetTempMax()), U(quva.GetTempMean()),
           UDiff(quva.GetTempDev())) +
         "\n";
    t += F(495, unit, U(quva.GetRangeMin()), U(quva.GetRangeMax())) + "\n";
    // The shown scale is the stored one when the record has one, otherwise the measured minimum
    // and maximum.
    const bool scaled = quva.HasScale();
    t += F(496, unit, U(scaled ? quva.GetScaleMin() : quva.GetTempMin()),
           U(scaled ? quva.GetScaleMax() : quva.GetTempMax())) +
         "\n";
    t += FormatPrintf("%s: %s", S(160).c_str(), quva.GetPaletteName().c_str()) + "\n";
    // Audio and visible flags each pick label 479 when set and 480 when not.
    t += S(497) + " " + S(setup.GetAudioFlag() ? 479 : 480) + "\n";
    t += S(498) + " " + S(setup.GetVisibleFlag() ? 479 : 480) + "\n";
}

// Names the JPEG process from its start-of-frame marker code in decimal: 192 is 0xC0, baseline.
// 196, 200 and 204 are other JPEG markers, not frame types, so they fall to Unknown like every
// other code. Each name carries its own newline because the caller appends it as a whole line.
const char* CompressionName(int code) {
    switch (code) {
    case 192:
        return "Baseline\n";
    case 193:
        return "Extended sequential\n";
    case 194:
        return "Progressive\n";
    case 195:
        return "Lossless\n";
    case 197:
        return "Differential sequential\n";
    case 198:
        return "Differential progressive\n";
    case 199:
        return "Differential lossless\n";
    case 201:
        return "Extended sequential, arithmetic coding\n";
    case 202:
        return "Progressive, arithmetic coding\n";
    case 203:
        return "Lossless, arithmetic coding\n";
    case 205:
        return "Differential sequential, arithmetic coding\n";
    case 206:
        return "Differential progressive, arithmetic coding\n";
    case 207:
        return "Differential lossless, arithmetic coding\n";
    default:
        return "Unknown\n";
    }
}

// Size line first. Without EXIF data only one more line follows. Otherwise each EXIF field is
// added only when it is set (nonzero or non-empty), so a sparse tag set gives a short text.
void JpegText(const CxImage& image, std::string& t) {
    t += FormatPrintf("%s (DX x DY): %d x %d pixel", S(440).c_str(),
                      static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
    t += "\n";
    const tag_ExifInfo* exif = image.GetEXIFData();
    if (!exif || !exif->GetExifPresent()) {
        t += "Senza dati Exif\n";
        return;
    }
    const tag_ExifInfo& e = *exif;
    t += "Dati Exif\n";
    if (!e.GetCameraMake().empty()) {
        // Make, model and the EXIF size share one line, printed only when the make is known.
        t += FormatPrintf("Costruttore: %s", e.GetCameraMake().c_str()) + " " +
             FormatPrintf("Modello : %s", e.GetCameraModel().c_str()) + " " +
             FormatPrintf("DX x DY : %d x %d", e.GetWidth(), e.GetHeight()) + "\n";
    }
    if (!e.GetDateTime().empty())
        t += FormatPrintf("Data/Ora    : %s", e.GetDateTime().c_str()) + "\n";
    // All three must be nonzero, since the unit divides both resolutions.
    if (e.GetXResolution() != 0 && e.GetYResolution() != 0 && e.GetResolutionUnit() != 0) {
        t += FormatPrintf("risoluzione X (dpi): %5.1f  Y (dpi): %5.1f",
                          static_cast<double>(e.GetXResolution() / e.GetResolutionUnit()),
                          static_cast<double>(e.GetYResolution() / e.GetResolutionUnit())) +
             "\n";
    }
    // EXIF orientation 1 is the upright one and 0 means unset, so only values above 1 are shown.
    if (e.GetOrientation() > 1)
        t += "Orientamento: " + std::to_string(e.GetOrientation()) + "\n";
    if (e.GetIsColor() == 0)
        t += "Colore/bn: Black and white\n";
    if (e.GetFlashUsed() > 0)
        t += "Flash Attivato\n";
    const double focal = e.GetFocalLength();
    const double ccd = e.GetCcdWidth();
    // The 35 mm equivalent is the focal length scaled by 36 over the CCD width and rounded: 7.0 mm
    // on a 7.2 mm CCD gives 7 / 7.2 * 36 + 0.5 = 35.5, printed as 35.
    if (focal != 0) {
        t += FormatPrintf("Focale: %4.1fmm", focal);
        if (ccd != 0)
            t += FormatPrintf(" 35mm: %dmm)", static_cast<int>(focal / ccd * 36 + 0.5));
        t += "\n";
    }
    if (ccd != 0)
        t += FormatPrintf("Dimensione CCD : %4.2fmm\n", ccd);
    const double exposure = e.GetExposureTime();
    if (exposure != 0) {
        t += FormatPrintf("Esposizione:%6.3f s ", exposure);
        // Exposures up to half a second also show as a fraction: 0.008 s gives 1 / 0.008 + 0.5 =
        // 125.5, printed as 1/125.
        if (exposure <= 0.5)
            t += FormatPrintf(" (1/%d)", static_cast<int>(1 / exposure + 0.5));
        t += "\n";
    }
    if (e.GetBrightness() != 0)
        t += FormatPrintf("Luminosità : %6.3f\n", static_cast<double>(e.GetBrightness()));
    if (e.GetApertureFNumber() != 0)
        t += FormatPrintf("Apertura : f/%3.1f\n", static_cast<double>(e.GetApertureFNumber()));
    const double distance = e.GetSubjectDistance();
    // A negative subject distance prints as infinity; zero prints nothing.
    if (distance < 0)
        t += "Fuoco : Infinito\n";
    else if (distance > 0)
        t += FormatPrintf("Fuoco : %4.2fm\n", distance);
    if (e.GetIsoEquivalent() != 0)
        t += FormatPrintf("ISO equiv. : %2d\n", e.GetIsoEquivalent());
    if (e.GetExposureBias() != 0)
        t += FormatPrintf("bias:%4.2f\n", static_cast<double>(e.GetExposureBias()));
    // Balance 0 prints nothing, 1 to 3 have their own lines, and every other value prints the
    // cloudy line.
    switch (e.GetWhiteBalance()) {
    case 0:
        break;
    case 1:
        t += "Bilanciamento bianco : esterno sole\n";
        break;
    case 2:
        t += "Bilanciamento bianco : luci a fluorescenza\n";
        break;
    case 3:
        t += "Bilanciamento bianco : luci a incandescenza\n";
        break;
    default:
        t += "Bilanciamento bianco : esterno nuvoloso\n";
        break;
    }
    // Only metering modes 2, 3 and 5 are named; any other mode adds nothing.
    switch (e.GetMeteringMode()) {
    case 2:
        t += "Esposimetro: center weight\n";
        break;
    case 3:
        t += "Esposimetro: spot\n";
        break;
    case 5:
        t += "Esposimetro: matrix\n";
        break;
    default:
        break;
    }
    // Only programs 2, 3 and 4 are named; others add nothing.
    switch (e.GetExposureProgram()) {
    case 2:
        t += "Esposizione : program (auto)\n";
        break;
    case 3:
        t += "Esposizione : priorità diaframmi(semi-auto)\n";
        break;
    case 4:
        t += "Esposizione : priorità tempi (semi-auto)\n";
        break;
    default:
        break;
    }
    // The level is truncated to int first; only 1, 2 and 4 are named.
    switch (static_cast<int>(e.GetCompressionLevel())) {
    case 1:
        t += "Jpeg Quality : basic\n";
        break;
    case 2:
        t += "Jpeg Quality : normal\n";
        break;
    case 4:
        t += "Jpeg Quality : fine\n";
        break;
    default:
        break;
    }
    t += std::string("Compression: ") + CompressionName(e.GetProcess());

    // At most the first 1,000 characters. Each newline inside starts a new comment line, but one
    // at the very end only ends the line: "a\nb" becomes "Note: a\nCommento: b\n".
    const std::string comment = e.GetComments().substr(0, 1000);
    if (!comment.empty()) {
        t += "Note: ";
        for (std::size_t i = 0; i < comment.size(); ++i) {
            if (comment[i] != '\n')
                t += comment[i];
            else
                t += i + 1 < comment.size() ? "\nCommento: " : "\n";
        }
        t += "\n";
    }

    // GPS lines appear only when the tag set has GPS data. %02g pads each time part to two places,
    // so 5 prints as 05.
    if (e.GetGpsPresent()) {
        const auto v = e.GetGpsVersion();
        const auto time = e.GetTimeStamp();
        t += "GeoTag\n";
        t += FormatPrintf("Ver:[%d:%d:%d:%d]\n", v[0], v[1], v[2], v[3]);
        t += FormatPrintf("Date:[%s] Time:[%02g:%02g:%02g]\n", e.GetDateStamp().c_str(),
                          static_cast<double>(time[0]), static_cast<double>(time[1]),
                          static_cast<double>(time[2]));
        t += FormatPrintf("Pos:[%s - %s] Alt:[%s]\n", e.GetLatitudeText().c_str(),
                          e.GetLongitudeText().c_str(), e.GetAltitudeText().c_str());
        t += FormatPrintf("Status [%s] Mode [%sD] DOP [%.1f]\n", e.GetStatus().c_str(),
                          e.GetMeasureMode().c_str(), static_cast<double>(e.GetDop()));
        const std::string speedRef = e.GetSpeedRef();
        const double speed = e.GetSpeed();
        // The speed unit comes from the reference's first letter: N is knots and K is km/h. Any
        // other reference, or none, is printed as it stands.
        const char unit = speedRef.empty() ? '\0' : speedRef[0];
        if (unit == 'N')
            t += FormatPrintf("Speed %.1f nodi\n", speed);
        else if (unit == 'K')
            t += FormatPrintf("Speed %.1f km/h\n", speed);
        else
            t += FormatPrintf("Speed %.1f %s\n", speed, speedRef.c_str());
        t += FormatPrintf("Track %s %.0f\n", e.GetTrackRef().c_str(),
                          static_cast<double>(e.GetTrack()));
        // The remaining text tags are added only when non-empty.
        if (!e.GetSatellites().empty())
            t += FormatPrintf("Sat:[%s]\n", e.GetSatellites().c_str());
        if (!e.GetMapDatum().empty())
            t += FormatPrintf("MapDatum:[%s]\n", e.GetMapDatum().c_str());
        if (!e.GetProcessingMethod().empty())
            t += FormatPrintf("Processing:[%s]\n", e.GetProcessingMethod().c_str());
        if (!e.GetAreaInformation().empty())
            t += FormatPrintf("AreaInfo:[%s]\n", e.GetAreaInformation().c_str());
    }
    // An empty line closes the JPEG section, whether or not GPS data was present.
    t += "\n";
}

} // namespace

// Starts with the active document's path when a document is open, even when image is null, so a
// null image returns just that line or an empty string.
std::string GetImageInfoText(CxImage* image) {
    std::string t;
    if (const CQuvaDoc* doc = theApp.GetActiveDoc())
        t += FormatPrintf("File[%s]", doc->GetFullPath().c_str()) + "\n";
    if (!image)
        return t;
    // Thermal is tested first, so an image that is both thermal and JPEG gets the thermal text.
    if (image->IsThermalImage()) {
        ThermalText(*image, t);
    } else if (image->IsJPGImage()) {
        JpegText(*image, t);
    } else if (image->IsBMPImage() || image->IsGIFImage() || image->IsTIFImage()) {
        // BMP, GIF and TIF share one size line; only the label id differs.
        const unsigned id = image->IsBMPImage() ? 441 : image->IsGIFImage() ? 442 : 443;
        t +=
            FormatPrintf("%s (DX x DY) : %d x %d\n", S(id).c_str(),
                         static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    }
    return t;
}
