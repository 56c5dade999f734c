/*
 * Converts one Testo radiometric camera file into an IR image and a JPEG placed beside the input,
 * printing a progress report on out. The camera file is read through irapi::Image with a size cap.
 * Its metadata is copied into the image's QUVA and TSETUP records, and its temperature matrix is
 * written value by value. The image is then upsampled by two when the library allows it. A missing
 * input, an unreadable or oversized file, or an all-zero matrix gives exit code 1 before anything
 * is written.
 */
#include "dremlo/main/Converter.h"

#include "app/imaging/CxFileName.h"
#include "platform/irapi/IrapiImage.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/ir/IrContainer.h"

#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <ostream>

namespace {
// Separator printed above and below each banner.
constexpr const char* kRule = "*****************************************";
// The camera file's distance is not read: both records get this fixed value.
constexpr int kDistanceMetres = 10;
// The matrix is written at twice its width and height: a larger one cannot be
// saved, and is refused before its values are read.
constexpr std::uint64_t kMaxMatrixValues = kIrMaxPixels / 4;
// The build fails if a side of 8192, doubled, exceeds the IR file's side limit.
static_assert(2 * 8192 <= kIrMaxSide, "the reader's largest side, doubled, must fit");

// A camera value for a 16-bit field: truncated toward zero; NaN or a value
// the field cannot hold is written as 0.
int ToField(double v) {
    // For example, 32767.9 becomes 32767 and -32768.5 becomes -32768, while 32768 becomes 0.
    if (!std::isfinite(v) || v <= -32769.0 || v >= 32768.0)
        return 0;
    return static_cast<int>(v);
}

// Humidity outside 0..100 % or NaN carries no information.
double CleanHumidity(double h) {
    return std::isfinite(h) && h >= 0 && h <= 100 ? h : 0.0;
}
// An ambient temperature counts only above absolute zero and below 2000; otherwise 0 is stored.
double CleanAmbient(double t) {
    return std::isfinite(t) && t > -273.15 && t < 2000 ? t : 0.0;
}

std::string TwoDigits3(int a, int b, int c) {
    // The format pads but never truncates: 7, 3, 9 gives "070309", but a value of 100 or more
    // widens the text.
    char text[40]; // room for any three ints
    std::snprintf(text, sizeof text, "%02d%02d%02d", a, b, c);
    return text;
}
} // namespace

std::string DefaultInputPath() {
    // The file name is appended directly to the configured directory, with no separator added.
    return std::string(DREMLO_DEFAULT_DIR) + "IR000000.BMT";
}

int ConvertTestoImage(const std::string& input, std::ostream& out) {
    out << "Opening image file " << input << std::endl;
    const CxFileName name(input);
    // Both outputs take the input's path without its extension, so they land beside it.
    const std::string eirPath = name.GetPathName_WOExt() + ".eir";
    const std::string jpgPath = name.GetPathName_WOExt() + ".jpg";
    out << kRule << std::endl
        << "CONVERSIONE FILE TESTO->ORX" << std::endl
        << "solo modelli 87X" << std::endl
        << "filein  : " << name.GetFileName() << std::endl
        << kRule << std::endl;
    if (!name.Exist()) {
        out << "ERRORE FILE NON TROVATO" << std::endl;
        return 1;
    }
    out << "LOAD FILE : " << name.GetFullName() << std::endl;
    try {
        // The cap makes the reader refuse a matrix whose doubled size would not fit; that case is
        // caught as TooLarge below.
        const irapi::Image camera(input, kMaxMatrixValues);
        out << "Seriale     : " << camera.getDeviceSerialNumber() << std::endl
            << "Device tipo : " << camera.getDeviceName() << std::endl
            << "Data time   : " << camera.getFileDateTime() << std::endl
            << "T. ambiente  : " << static_cast<double>(camera.getAmbientTemperature()) << std::endl
            << "U.Emissivity  : " << camera.getEmissivityMaterial() << std::endl;
        const cv::Mat& temps = camera.getTemperatureMatrix();
        const int width = temps.cols;
        const int height = temps.rows;

        const std::time_t shot = static_cast<std::time_t>(camera.getFileDateTime());
        std::tm local{};
        // The shot time is converted to calendar fields in the local time zone.
        localtime_r(&shot, &local);
        const double emissivity = camera.getEmissivity();
        // The cleaned values go into the records, while the printed lines show the raw camera
        // values.
        const double ambient = CleanAmbient(camera.getAmbientTemperature());
        const double humidity = CleanHumidity(camera.getHumidity());

        CxImage image;
        if (!image.Create(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 8,
                          kFormatIr)) {
            out << "ERRORE CREAZIONE IMMAGINE : " << image.GetLastError() << std::endl;
            return 1;
        }
        out << "imgEIR IR DX,DY(" << width << "," << height << ") CREATED" << std::endl;
        out << "Emissivity  : " << emissivity << std::endl
            << "BackTemp  : " << static_cast<double>(camera.getAmbientTemperature()) << std::endl
            << "Humidity  : " << static_cast<double>(camera.getHumidity()) << std::endl;

        QUVA_DATA& quva = *image.GetQUVAData();
        quva.SetEmissivity(emissivity);
        quva.SetAmbientTemp(ambient);
        // Humidity is truncated to an integer for the QUVA record, while emissivity and ambient
        // temperature keep their fractions there.
        quva.SetHumidity(ToField(humidity));
        quva.SetDistance(kDistanceMetres);
        TSETUP_DATA& setup = *image.GetTSETUPData();
        // At most 39 characters of the device name are kept.
        setup.SetControllerName(camera.getDeviceName().substr(0, 39));
        setup.SetSensorName("Testo");
        setup.SetDataLevel(0);
        setup.SetSensitivity(0);
        setup.SetEmissivity(emissivity);
        // Two digits of the year, whatever the century: the field holds six.
        setup.SetShotDate(
            TwoDigits3((local.tm_year + 1900) % 100, local.tm_mon + 1, local.tm_mday));
        setup.SetShotTime(TwoDigits3(local.tm_hour, local.tm_min, local.tm_sec));
        setup.SetAmbientTemp(ToField(ambient));
        setup.SetHumidity(ToField(humidity));
        setup.SetDistance(kDistanceMetres);

        bool anyValue = false;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const double t = temps.at<float>(y, x);
                // Each row index is passed through the image's vertical flip before the value is
                // stored.
                image.SetThermalValue(
                    x, static_cast<long>(image.GetYFlip(static_cast<std::uint32_t>(y))), t);
                // Only a matrix in which every value compares equal to zero is refused.
                anyValue = anyValue || t != 0.0 || std::isnan(t);
            }
        if (!anyValue) {
            out << "ERRORE MATRICE TEMPERATURE TUTTA A ZERO" << std::endl;
            return 1;
        }
        // The values were set one by one: the record's statistics follow them.
        image.CalcThermalStat();

        CxImage doubled;
        CxImage* toSave = &image;
        // If upsampling fails, the original image is saved at its own size and carries no note.
        if (doubled.ThermalUpSampling2(image)) {
            char note[128];
            // For a 160 x 120 matrix the note reads " [EIR] - Size(160x120) -> (320x240) ".
            std::snprintf(note, sizeof note, " [EIR] - Size(%dx%d) -> (%dx%d) ", width, height,
                          2 * width, 2 * height);
            image.GetTSETUPData()->SetFreeText(note);
            // The saved image carries the note too: it is the one Orx opens.
            doubled.GetTSETUPData()->SetFreeText(note);
            toSave = &doubled;
        }
        // A failed IR write is reported, but the JPEG is still attempted.
        const bool eirWritten = toSave->Save(eirPath, kFormatIr);
        if (!eirWritten)
            out << "ERRORE SCRITTURA FILE : " << eirPath << " " << toSave->GetLastError()
                << std::endl;
        // A camera file without a photograph has none to write: that is no
        // failure, and no JPEG is made.
        const cv::Mat& visual = camera.getFullVisualImage();
        const bool hasPhoto = !visual.empty();
        bool jpgWritten = false;
        if (hasPhoto) {
            // An exception from the encoder is counted as a failed write instead of leaving the
            // function.
            try {
                jpgWritten = cv::imwrite(jpgPath, visual);
            } catch (const cv::Exception&) {
                jpgWritten = false;
            }
            if (!jpgWritten)
                out << "ERRORE SCRITTURA FILE : " << jpgPath << std::endl;
        }
        out << kRule << std::endl << "CONVERSIONE FILE TESTO->ORX" << std::endl;
        if (eirWritten)
            out << "fileout  : " << eirPath << std::endl;
        if (jpgWritten)
            out << "filejpg  : " << jpgPath << std::endl;
        out << kRule << std::endl;
        // The exit code is 0 when the IR file was written and the JPEG was either written or not
        // needed.
        return eirWritten && (jpgWritten || !hasPhoto) ? 0 : 1;
    } catch (const irapi::TooLarge& e) {
        out << "ERRORE APERTURA FILE : " << e.what() << ": doubled to " << 2 * e.Width() << " x "
            << 2 * e.Height() << " it would exceed the " << kIrMaxPixels
            << " pixels an IR file holds" << std::endl;
        return 1;
    } catch (const irapi::Exception& e) {
        out << "ERRORE APERTURA FILE : " << e.what() << std::endl;
        return 1;
    }
}
