#pragma once

#include "app/imaging/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class FlirError {
    None,
    NotFlir,       // no FLIR segments, or not an FFF stream at all
    BadSegments,   // FLIR APP1 chunks missing, repeated, out of range or truncated
    BadHeader,     // FFF header unreadable or of an unknown version
    BadDirectory,  // record directory or an entry outside the stream
    MissingRecord, // no RawData or no CameraInfo record
    BadRawData,    // RawData contradicts its declared size or format
    BadCameraInfo, // CameraInfo too short or of unknown byte order
    BadParameters, // calibration or object values that cannot be used
    TooLarge,      // dimensions beyond what any thermal camera writes
};

using FlirStatus = Result<FlirError>;

// The calibration and object values of a CameraInfo record. Temperatures are
// in °C (the record keeps Kelvin); humidity is as stored, fraction or percent.
struct FlirCameraParams {
    double emissivity = 1.0;
    double objectDistance = 0.0; // metres
    double reflectedTemp = 20.0;
    double atmosphericTemp = 20.0;
    double irWindowTemp = 20.0;
    double irWindowTransmission = 1.0;
    double relativeHumidity = 0.5;
    double planckR1 = 0, planckB = 0, planckF = 1, planckO = 0, planckR2 = 1;
    double alpha1 = 0.006569, alpha2 = 0.01262;
    double beta1 = -0.002276, beta2 = -0.00667;
    double atmTransX = 1.9;

    std::optional<double> tempRangeMin, tempRangeMax; // measuring range, °C
    std::optional<double> clipMin, clipMax;           // camera clip limits, °C
    std::optional<std::uint16_t> rawRangeMin, rawRangeMax;
    // When the shot was taken, in seconds since 1970 on the camera's own
    // clock (its time zone applied), so that calendar fields read as UTC give
    // the local date and time the camera showed.
    std::optional<std::int64_t> shotLocalTime;

    std::string cameraModel, cameraPartNumber, cameraSerial, cameraSoftware;
    std::string lensModel, lensPartNumber, lensSerial;
};

// One radiometric frame as read from an FFF stream. Rows run top-down.
struct FlirImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> raw;  // width * height, row-major
    std::vector<float> temperatures; // °C, FlirRadiometry::kNoValue where undefined
    FlirCameraParams camera;

    bool headerLittleEndian = false; // byte order of the FFF header and directory
    bool rawLittleEndian = true;     // byte order of the RawData record
    bool rawFromPng = false;

    // The FFF stream reassembled from a JPEG, byte for byte, for writing it out
    // as a .flr file; empty when the source was an FFF file already.
    std::vector<std::uint8_t> fff;

    std::vector<std::uint8_t> visual; // embedded visual picture as stored (JPEG or PNG)
    int visualWidth = 0;
    int visualHeight = 0;
};

struct FlirReadOptions {
    bool temperatures = true; // also convert the raw values to °C
};
