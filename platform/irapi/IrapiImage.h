#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

// Reader of Testo radiometric images (.bmt). The camera maker's layout is not
// public: this reader takes the pictures of the file from their BMP headers and
// the temperatures and shot values from the block described in
// docs/formats/bmt.md.
namespace irapi {

// Every failure to read a file; what() is the text shown to the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A matrix with more values than the caller's limit, refused before it is read.
class TooLarge : public Exception {
public:
    TooLarge(const std::string& what, std::uint32_t width, std::uint32_t height)
        : Exception(what), m_width(width), m_height(height) {}
    std::uint32_t Width() const { return m_width; }
    std::uint32_t Height() const { return m_height; }

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
};

class Image {
public:
    // Only a regular file is read. A matrix of more than maxValues
    // temperatures is refused (TooLarge) before its values are read.
    explicit Image(const std::string& path, std::uint64_t maxValues = UINT64_MAX);
    // The same from a file's bytes.
    explicit Image(std::span<const std::uint8_t> bytes, std::uint64_t maxValues = UINT64_MAX);

    // Temperatures as stored, rows by columns of 32-bit floats, top row first.
    const cv::Mat& getTemperatureMatrix() const { return m_temperatures; }
    // The visible photograph, 3-byte blue-green-red pixels; empty when the
    // file has none.
    const cv::Mat& getFullVisualImage() const { return m_visual; }
    std::uint64_t getDeviceSerialNumber() const { return m_serial; }
    const std::string& getDeviceName() const { return m_deviceName; }
    // Seconds since 1970-01-01 UTC.
    std::uint64_t getFileDateTime() const { return m_dateTime; }
    float getAmbientTemperature() const { return m_ambient; }
    float getEmissivity() const { return m_emissivity; }
    const std::string& getEmissivityMaterial() const { return m_material; }
    float getHumidity() const { return m_humidity; }

private:
    void Parse(std::span<const std::uint8_t> bytes, std::uint64_t maxValues);
    void ParseBlock(std::span<const std::uint8_t> bytes, std::uint64_t maxValues);

    cv::Mat m_temperatures;
    cv::Mat m_visual;
    std::uint64_t m_serial = 0;
    std::string m_deviceName;
    std::uint64_t m_dateTime = 0;
    float m_ambient = 0;
    float m_emissivity = 0;
    std::string m_material;
    float m_humidity = 0;
};

} // namespace irapi
