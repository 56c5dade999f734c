/*
 * Tests the command-line conversion of a camera .bmt file into an .eir thermal image plus a JPEG
 * of its photograph. The fixture builds BmtContent in memory, serialises it with WriteBmt into a
 * temporary folder of the test's own, and calls ConvertTestoImage with a string stream, so the
 * exact console report and the exit code can be compared. Each written .eir is then reloaded with
 * CxImage to check its pixel temperatures, its QUVA and TSETUP records, and the raw byte layout of
 * the setup record. SetUp pins TZ to UTC before any conversion, so the date and time fields
 * written from dateTime do not depend on the machine.
 */
#include "dremlo/main/Converter.h"

#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/BmtWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Gives every test an empty folder of its own, named after the running test so no two tests share
// outputs, and removes it again in TearDown.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is keyed by the test name. remove_all runs before create so that leftovers
        // from an aborted earlier run cannot satisfy or spoil existence checks, such as the one
        // that z.eir is never written.
        dir = fs::path(::testing::TempDir()) /
              ("dremlo_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The converter turns dateTime into date and time strings. Setting TZ to UTC and calling
        // tzset makes 1552640707 come out as 190315 and 090507 on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Serialises c with WriteBmt and writes the bytes in binary mode into the test folder, so no
    // newline translation touches them. The returned path is passed to ConvertTestoImage, and its
    // stem names the outputs: b.bmt gives b.eir and b.jpg, z.bmt gives z.eir.
    std::string Write(const BmtContent& c, const std::string& name = "b.bmt") {
        const auto bytes = WriteBmt(c);
        const fs::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }

    // Builds a width by height field that starts at 20 at the top-left, rises 0.1 per column and
    // falls 0.05 per row, so every corner is known. At 160x120 the far corner (159,119) is 20 +
    // 15.9 - 5.95 = 29.95, the maximum, and (0,119) is 14.05, the minimum. It carries one 32x24
    // photograph, selected by visualIndex 0.
    static BmtContent Camera(int width, int height) {
        BmtContent c;
        c.dateTime = 1552640707; // 2019-03-15 09:05:07 UTC
        c.ambient = -0.5f;
        c.humidity = 45.9f;
        // cv::Mat takes rows before columns, so height comes first here and in the at<float>(y, x)
        // calls below.
        c.temperatures = cv::Mat(height, width, CV_32FC1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                c.temperatures.at<float>(y, x) = 20.0f + 0.1f * x - 0.05f * y;
        c.pictures = {cv::Mat(24, 32, CV_8UC3, cv::Scalar(10, 200, 30))};
        c.visualIndex = 0;
        return c;
    }

    fs::path dir;
};

TEST_F(ConverterTest, ConvertsWithItsConsoleReportAndRecords) {
    const std::string input = Write(Camera(160, 120));
    std::ostringstream out;
    EXPECT_EQ(ConvertTestoImage(input, out), 0);
    const std::string eir = (dir / "b.eir").string(), jpg = (dir / "b.jpg").string();
    const std::string rule = "*****************************************\n";
    // The whole report is compared character for character, rules included. Humidity prints as
    // 45.9 here, while the stored QUVA record holds the whole number 45.
    EXPECT_EQ(out.str(), "Opening image file " + input + "\n" + rule +
                             "CONVERSIONE FILE TESTO->ORX\nsolo modelli 87X\nfilein  : b.bmt\n" +
                             rule + "LOAD FILE : " + input +
                             "\nSeriale     : 12345678\nDevice tipo : testo 875-1i\n"
                             "Data time   : 1552640707\nT. ambiente  : -0.5\n"
                             "U.Emissivity  : Intonaco\nimgEIR IR DX,DY(160,120) CREATED\n"
                             "Emissivity  : 0.95\nBackTemp  : -0.5\nHumidity  : 45.9\n" +
                             rule + "CONVERSIONE FILE TESTO->ORX\nfileout  : " + eir +
                             "\nfilejpg  : " + jpg + "\n" + rule);

    CxImage back;
    ASSERT_TRUE(back.Load(eir, kFormatIr)) << back.GetLastError();
    // The 160x120 camera field is stored at 320x240, twice its size each way, as the resize note
    // checked at byte 272 also records.
    EXPECT_EQ(back.GetWidth(), 320u);
    EXPECT_EQ(back.GetHeight(), 240u);
    ASSERT_TRUE(back.IsThermalImage());
    // The camera's top-left pixel is the top-left of the displayed image.
    EXPECT_NEAR(back.GetThermalValue(0, back.GetYFlip(0)), 20.0, 0.06);
    // Display pixel (318,238) comes from camera pixel (159,119): 20 + 0.1 * 159 - 0.05 * 119 =
    // 29.95.
    EXPECT_NEAR(back.GetThermalValue(318, back.GetYFlip(238)), 20.0 + 15.9 - 5.95, 0.1);

    const QUVA_DATA& q = *back.GetQUVAData();
    EXPECT_NEAR(q.GetEmissivity(), 0.95, 1e-6);
    EXPECT_EQ(q.GetAmbientTemp(), -0.5);
    // 45.9 is kept as 45: the fraction is cut off, not rounded.
    EXPECT_EQ(q.GetHumidity(), 45);
    EXPECT_EQ(q.GetDistance(), 10);
    // The file describes the picture it holds: its size and the statistics of
    // its own pixels, as the information page and the palette bar show them.
    double mx = 0, mn = 0, mean = 0;
    // Recomputes the maximum, minimum and mean over all 320x240 stored pixels. The test x + y == 0
    // seeds the maximum and the minimum from the first pixel, so no sentinel value is needed.
    for (std::uint32_t y = 0; y < back.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < back.GetWidth(); ++x) {
            const double v = back.GetThermalValue(x, y);
            mx = x + y == 0 ? v : std::max(mx, v);
            mn = x + y == 0 ? v : std::min(mn, v);
            mean += v;
        }
    mean /= 320.0 * 240.0;
    EXPECT_NEAR(q.GetTempMax(), mx, 1e-4);
    EXPECT_NEAR(q.GetTempMin(), mn, 1e-4);
    EXPECT_NEAR(q.GetTempMean(), mean, 1e-4);
    // The extremes also match the camera corners within resampling error: 29.95 and 14.05.
    EXPECT_NEAR(q.GetTempMax(), 20.0 + 15.9, 0.1);
    EXPECT_NEAR(q.GetTempMin(), 20.0 - 5.95, 0.1);
    // A sloped field, not a flat one, must give a clear spread of values.
    EXPECT_GT(q.GetTempDev(), 1.0);
    const TSETUP_DATA& t = *back.GetTSETUPData();
    // The sensor window covers the whole stored image, from 0 to 319 and from 0 to 239 inclusive.
    EXPECT_EQ(t.GetSensorWindow(), (SensorRect{0, 0, 319, 239}));
    // ToBytes exposes the record's raw layout. The checks below read fixed offsets, each either a
    // zero-terminated string or a little-endian 16-bit integer built as low byte | high byte << 8.
    const auto& b = t.ToBytes();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[0])), "testo 875-1i");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[40])), "Testo");
    // The 16 bytes from 104 to 119 must all stay zero.
    for (int i = 104; i < 120; ++i)
        EXPECT_EQ(b[i], 0) << i;
    // The date is written as YYMMDD and the time as HHMMSS, both in UTC because of SetUp.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[154])), "190315");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[162])), "090507");
    // -0.5 becomes 0, because conversion to an integer truncates toward zero.
    EXPECT_EQ(b[252] | b[253] << 8, 0) << "-0.5 truncates to 0";
    EXPECT_EQ(b[254] | b[255] << 8, 45);
    EXPECT_EQ(b[256] | b[257] << 8, 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[272])),
              " [EIR] - Size(160x120) -> (320x240) ")
        << "the saved image carries the resize note";

    const cv::Mat visual = cv::imread(jpg);
    ASSERT_FALSE(visual.empty());
    // The JPEG keeps the photograph's 32-pixel width; only the IR image is doubled.
    EXPECT_EQ(visual.cols, 32);
}

TEST_F(ConverterTest, FailuresAreReportedWithAnExitCode) {
    std::ostringstream missing;
    // A missing input returns 1 with its own message.
    EXPECT_EQ(ConvertTestoImage((dir / "none.bmt").string(), missing), 1);
    EXPECT_NE(missing.str().find("ERRORE FILE NON TROVATO\n"), std::string::npos);

    // Text that is no camera file fails when the file is opened.
    std::ofstream(dir / "bad.bmt") << "not a camera file";
    std::ostringstream bad;
    EXPECT_EQ(ConvertTestoImage((dir / "bad.bmt").string(), bad), 1);
    EXPECT_NE(bad.str().find("ERRORE APERTURA FILE : "), std::string::npos);

    // A matrix of nothing but zeros is refused with exit code 1, and no .eir is left behind.
    BmtContent zero = Camera(4, 3);
    zero.temperatures = cv::Mat::zeros(3, 4, CV_32FC1);
    std::ostringstream zeros;
    EXPECT_EQ(ConvertTestoImage(Write(zero, "z.bmt"), zeros), 1);
    EXPECT_NE(zeros.str().find("ERRORE MATRICE TEMPERATURE TUTTA A ZERO"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "z.eir"));

    // The output cannot be written: a folder stands where the IR file goes.
    fs::create_directories(dir / "w.eir");
    std::ostringstream unwritable;
    // A folder already stands at the .eir path, so the IR file cannot be written and the run
    // returns 1.
    EXPECT_EQ(ConvertTestoImage(Write(Camera(4, 3), "w.bmt"), unwritable), 1);
    EXPECT_NE(unwritable.str().find("ERRORE SCRITTURA FILE : " + (dir / "w.eir").string()),
              std::string::npos);
    // The failed IR write prints no fileout line, yet the filejpg line still appears, so the
    // photograph is written and reported even though the IR file failed.
    EXPECT_EQ(unwritable.str().find("fileout"), std::string::npos);
    EXPECT_NE(unwritable.str().find("filejpg  : "), std::string::npos);
}

// The photograph is written when the camera took one; a camera file without
// one converts all the same, and only a photograph that cannot be written
// fails the conversion.
TEST_F(ConverterTest, APhotographIsWrittenOnlyWhenThereIsOne) {
    // Each case says whether the input holds a photograph and whether a folder blocks the JPEG
    // path, then gives the expected exit code and whether a JPEG file exists afterwards.
    const struct {
        const char* how;
        bool photo;
        bool jpgFolder; // a folder stands where the JPEG goes
        int code;
        bool jpg; // the JPEG is there afterwards
    } cases[] = {
        {"with a photograph", true, false, 0, true},
        {"without a photograph", false, false, 0, false},
        {"photograph that cannot be written", true, true, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from an empty folder, so neither a JPEG nor a blocking folder left by
        // the previous case can affect it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        BmtContent content = Camera(8, 6);
        if (!c.photo) {
            content.pictures.clear();
            content.visualIndex = 0xFF;
        }
        if (c.jpgFolder)
            fs::create_directories(dir / "b.jpg");
        const std::string input = Write(content);
        std::ostringstream out;
        EXPECT_EQ(ConvertTestoImage(input, out), c.code) << out.str();
        const std::string eir = (dir / "b.eir").string(), jpg = (dir / "b.jpg").string();
        const std::string rule = "*****************************************\n";
        // Only the text from the Humidity line on is compared, since that is the part that differs
        // between cases. If the line were missing, find would return npos and substr would throw.
        const std::string tail = out.str().substr(out.str().find("Humidity  : "));
        std::string expected = "Humidity  : 45.9\n";
        // A blocked JPEG prints its write error straight after Humidity, before the closing block,
        // and then no filejpg line follows.
        if (c.jpgFolder)
            expected += "ERRORE SCRITTURA FILE : " + jpg + "\n";
        expected += rule + "CONVERSIONE FILE TESTO->ORX\nfileout  : " + eir + "\n";
        if (c.jpg)
            expected += "filejpg  : " + jpg + "\n";
        EXPECT_EQ(tail, expected + rule);
        CxImage back;
        // In every case, the failing one included, the .eir is written and loads.
        EXPECT_TRUE(back.Load(eir, kFormatIr)) << back.GetLastError();
        EXPECT_EQ(fs::is_regular_file(jpg), c.jpg);
    }
}

TEST_F(ConverterTest, OddCameraValuesAreStoredSafely) {
    BmtContent c = Camera(4, 3);
    // A NaN humidity and an ambient of 1e9 do not fit a 16-bit field; both stored fields come out
    // as 0.
    c.humidity = std::nanf("");
    c.ambient = 1e9f;
    c.dateTime = 4102444800; // 2100-01-01: two digits of the year still fit
    std::ostringstream out;
    ASSERT_EQ(ConvertTestoImage(Write(c), out), 0) << out.str();
    CxImage back;
    ASSERT_TRUE(back.Load((dir / "b.eir").string(), kFormatIr));
    const auto& b = back.GetTSETUPData()->ToBytes();
    // Only two digits of the year are kept, so 2100 appears as 00.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[154])), "000101");
    EXPECT_EQ(b[252] | b[253] << 8, 0);
    EXPECT_EQ(b[254] | b[255] << 8, 0);
    // The QUVA ambient reads 0 as well, not a clipped or wrapped value.
    EXPECT_EQ(back.GetQUVAData()->GetAmbientTemp(), 0.0);
}
} // namespace

namespace {
// Checks only that the built-in input path ends in IR000000.BMT, that converting it returns 1, and
// that the run starts by announcing that path.
TEST(Converter, WithoutArgumentTheBuiltInFileIsUsed) {
    const std::string path = DefaultInputPath();
    ASSERT_GE(path.size(), 12u);
    EXPECT_EQ(path.substr(path.size() - 12), "IR000000.BMT");
    std::ostringstream out;
    EXPECT_EQ(ConvertTestoImage(path, out), 1);
    // rfind with a start position of 0 can only match at the beginning, so this checks that the
    // output starts with the opening line.
    EXPECT_EQ(out.str().rfind("Opening image file " + path + "\n", 0), 0u);
}
} // namespace
