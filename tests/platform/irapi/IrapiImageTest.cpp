/*
 * Checks irapi::Image against files made by WriteBmt from a BmtContent sample: the bytes go
 * through a temporary file or straight to the byte constructor, and the getters must give back the
 * sample's matrix, its chosen picture and the shot values. Each damaged variant must throw
 * irapi::Exception with a non-empty message, and a corpus file from an independent writer must
 * read the same way.
 */
#include "platform/irapi/IrapiImage.h"
#include "support/BmtWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
// Cell (y, x) holds 10y + x + 0.25, so (2, 3) is 23.25; visualIndex 1 picks the 6 x 8 picture,
// whose top-left pixel alone is (9, 8, 7), showing both which picture was taken and which row
// comes first.
BmtContent Sample() {
    BmtContent c;
    c.dateTime = 1552637107;
    c.temperatures = cv::Mat(3, 4, CV_32FC1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            c.temperatures.at<float>(y, x) = 10.0f * y + x + 0.25f;
    cv::Mat colour(30, 40, CV_8UC3, cv::Scalar(1, 2, 3));
    cv::Mat visual(6, 8, CV_8UC3, cv::Scalar(200, 100, 50));
    visual.at<cv::Vec3b>(0, 0) = cv::Vec3b(9, 8, 7);
    c.pictures = {colour, visual};
    c.visualIndex = 1;
    return c;
}

TEST(IrapiImage, ReadsPicturesTemperaturesAndShotValues) {
    const auto bytes = WriteBmt(Sample());
    const std::string path = ::testing::TempDir() + "/irapi_sample.bmt";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const irapi::Image img(path);
    // These device and shot values are not set by Sample.
    EXPECT_EQ(img.getDeviceSerialNumber(), 12345678u);
    EXPECT_EQ(img.getDeviceName(), "testo 875-1i");
    EXPECT_EQ(img.getFileDateTime(), 1552637107u);
    EXPECT_FLOAT_EQ(img.getAmbientTemperature(), 21.5f);
    EXPECT_FLOAT_EQ(img.getEmissivity(), 0.95f);
    EXPECT_EQ(img.getEmissivityMaterial(), "Intonaco");
    EXPECT_FLOAT_EQ(img.getHumidity(), 45.9f);
    const cv::Mat& t = img.getTemperatureMatrix();
    ASSERT_EQ(t.rows, 3);
    ASSERT_EQ(t.cols, 4);
    EXPECT_FLOAT_EQ(t.at<float>(2, 3), 23.25f);
    const cv::Mat& v = img.getFullVisualImage();
    ASSERT_EQ(v.rows, 6);
    ASSERT_EQ(v.cols, 8);
    EXPECT_EQ(v.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 8, 7)) << "the second picture, top row first";
    std::filesystem::remove(path);
}

TEST(IrapiImage, RefusesDamagedFilesWithAMessage) {
    const auto good = WriteBmt(Sample());
    // Returns a copy of the good bytes with one byte replaced.
    const auto edited = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    BmtContent noVisual = Sample();
    // Index 5 with only two pictures points at none.
    noVisual.visualIndex = 5;
    BmtContent emptyMatrix = Sample();
    emptyMatrix.temperatures = cv::Mat(0, 0, CV_32FC1);
    // The damaged block flips all bits of the tenth byte from the end, so it always differs from
    // the good file; the cut drops the last nine bytes.
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"plain text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut in the block", std::vector<std::uint8_t>(good.begin(), good.end() - 9)},
        {"damaged block", edited(good.size() - 10, good[good.size() - 10] ^ 0xFF)},
        {"picture length past the end", edited(2 + 3, 0x7F)},
        {"picture missing", WriteBmt(noVisual)},
        {"no temperatures", WriteBmt(emptyMatrix)},
    };
    // A constructor that returns counts as a failure named after the case.
    for (const auto& c : cases) {
        try {
            irapi::Image img(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const irapi::Exception& e) {
            EXPECT_STRNE(e.what(), "") << c.what;
        }
    }
    EXPECT_THROW(irapi::Image("/nonexistent/x.bmt"), irapi::Exception);
}
} // namespace

namespace {
// Written by an independent writer that follows the format's documentation.
TEST(IrapiImage, ReadsFilesOfTheIndependentWriter) {
    const irapi::Image img(std::string(ORX_SOURCE_DIR) + "/fuzz/corpus/irapi_bmt/two_pictures.bmt");
    EXPECT_EQ(img.getTemperatureMatrix().cols, 3);
    EXPECT_EQ(img.getTemperatureMatrix().rows, 2);
    EXPECT_FLOAT_EQ(img.getTemperatureMatrix().at<float>(1, 2), 25.0f);
    ASSERT_EQ(img.getFullVisualImage().cols, 2);
    EXPECT_EQ(img.getFullVisualImage().at<cv::Vec3b>(1, 1), cv::Vec3b(200, 100, 50));
}
} // namespace
