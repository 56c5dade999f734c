/*
 * Tests GetImageInfoText, the text page describing an image, by looking for single lines and by
 * comparing whole pages in English and Italian with golden files. Images come from FLIR test data,
 * from OurIrFile, which fills the set-up and QUVA records and round-trips them through save and
 * load, from a phone JPEG built in memory, and from a file converted by Dremlo. The InfoText
 * fixture gives each test its own temporary directory and resets fake windows, language and
 * temperature unit before and after each test, so no test sees another's settings.
 */
#include "document/ImageInfoText.h"
#include "app/core/BaseApp.h"
#include "app/core/UiText.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "dremlo/main/Converter.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "platform/thalix/IrLib.h"
#include "platform/thalix/records/GeoData.h"
#include "resources/EmbeddedStrings.h"
#include "support/BmtWriter.h"
#include "support/FakeAppWindows.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Golden files live in the source tree, so regenerated files land where they can be committed.
const fs::path kGolden = fs::path(ORX_SOURCE_DIR) / "tests/document/info_text";

// Shared by the IR file's free text and, through ReadGeoDataBlock, the phone picture's EXIF data.
constexpr const char* kGeoBlock = "GEODATA\n07-03-2011\n14:05:09\nN 45 30 12.346\nE 9 11 "
                                  "12.344\nA 123.456\n3.5\n271.66\n1.25\n7\nA\n3\n";

// Compares with the golden file; ORX_UPDATE_GOLDEN=1 writes it instead, for
// review by eye before it is committed.
void ExpectGolden(const std::string& text, const std::string& name) {
    const fs::path file = kGolden / name;
    // Any value, even "0", switches to writing; the early return lets the test pass while files
    // are rewritten.
    if (std::getenv("ORX_UPDATE_GOLDEN")) {
        std::ofstream(file, std::ios::binary) << text;
        return;
    }
    std::ifstream in(file, std::ios::binary);
    // A failed ASSERT here returns only from this helper; the caller goes on.
    ASSERT_TRUE(in) << file;
    // Read in binary so line endings are compared byte for byte.
    const std::string golden(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(text, golden) << name;
}

class InfoText : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps parallel runs and separate tests from sharing a
        // directory.
        m_dir = fs::temp_directory_path() /
                ("orx_infotext_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        FakeWindows() = {};
        SetLanguage(kLangEnglish);
        SetUnit(0);
    }
    void TearDown() override {
        FakeWindows() = {};
        SetLanguage(kLangEnglish);
        SetUnit(0);
        fs::remove_all(m_dir);
    }
    static void SetLanguage(unsigned short lang) {
        // The app's language id and the thread's UI language are set together so both stay in
        // step.
        theApp.m_wLangId = lang;
        SetThreadUiLanguage(lang);
    }
    static void SetUnit(int unit) {
        dllVar.unit = unit;
        // Unit 0 gets the Celsius label; any other value gets the Fahrenheit one.
        std::strcpy(dllVar.unitText, unit == 0 ? "°C" : "°F");
    }
    // The .flr file the file browser writes from a camera JPEG, read back.
    static void LoadFlr(CxImage& jpeg, const fs::path& name, CxImage& out) {
        // The .flr file goes beside name with the same stem.
        const fs::path flr = name.parent_path() / name.filename().replace_extension(".flr");
        const FFFfile* fff = jpeg.GetFFFData();
        // Fatal failures here end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(fff && !fff->bytes.empty());
        // Writes the raw FFF bytes the JPEG carries, unchanged, as the .flr file.
        std::ofstream(flr, std::ios::binary)
            .write(reinterpret_cast<const char*>(fff->bytes.data()),
                   static_cast<std::streamsize>(fff->bytes.size()));
        ASSERT_TRUE(out.Load(flr.string(), kFormatFff)) << out.GetLastError();
    }
    // Both languages against their golden files.
    void ExpectBothLanguages(CxImage& image, const std::string& name) {
        for (const auto& [lang, suffix] :
             {std::pair{kLangEnglish, ".en.txt"}, std::pair{kLangItalian, ".it.txt"}}) {
            SetLanguage(lang);
            ExpectGolden(GetImageInfoText(&image), name + suffix);
        }
        // Back to English so later checks in the same test read English text.
        SetLanguage(kLangEnglish);
    }

    // One of our IR files with every set-up field filled, as saved and read back.
    CxImage OurIrFile(int model = 7100, int cameraType = 1, int imageMode = 3) {
        CxImage img;
        EXPECT_TRUE(img.Create(32, 24, 8, kFormatIr));
        img.SetThermalKind(CxImage::kThermalSIT);
        std::vector<float> temps(32 * 24);
        for (std::size_t i = 0; i < temps.size(); ++i)
            temps[i] = 20.0f + static_cast<float>(i % 32) * 0.25f;
        img.SetThermalRowsFromTop(temps);
        // Edits go to a copy that reaches the image only through SetTSETUPData below; the QUVA
        // record works the same way.
        TSETUP_DATA s = *img.GetTSETUPData();
        s.SetControllerName("TVS-700");
        // The sensor name is the model number as text; LensAndImageModeByCamera varies it together
        // with camera type and image mode.
        s.SetSensorName(std::to_string(model));
        s.SetSensorWindow({0, 0, 31, 23});
        s.SetRangeNumber(2);
        s.SetRangeMin(-20);
        s.SetRangeMax(100);
        s.SetSensMin(0.025);
        s.SetSensMax(2.5);
        s.SetFilterPosition(1);
        s.SetCameraType(cameraType);
        s.SetDataLevel(40.5);
        s.SetSensitivity(0.125);
        s.SetImageMode(imageMode);
        s.SetFrameTime(40);
        s.SetDisplayLevel(30);
        s.SetDisplaySens(1.5);
        s.SetEmissivity(0.95);
        s.SetFocalPoint(12);
        s.SetShotDate("110307");
        s.SetShotTime("140509");
        s.SetDisplayType(1);
        s.SetNumBlockPoints(2);
        s.SetBlockPoint(0, 3, 4);
        s.SetBlockEmissivity(0, 95);
        s.SetBlockPoint(1, 10, 12);
        s.SetBlockEmissivity(1, 80);
        s.SetEnvCorrection(1);
        s.SetValueMode(0);
        s.SetAmbientTemp(23);
        s.SetHumidity(50);
        s.SetDistance(5);
        s.SetCorrectionValue(150);
        s.SetSpatialFilter(1);
        s.SetThreshold(0.5);
        s.SetFreeText(kGeoBlock);
        s.SetDisplayBoxTemp(1);
        s.SetNumBoxes(1);
        s.SetBox(0, {2, 3, 12, 13});
        s.SetMemo("memo text");
        s.SetChopperTemp(31.25);
        s.SetLensTemp(29.5);
        s.SetDisplayMin(10);
        s.SetDisplayMax(50);
        s.SetAudioFlag(true);
        s.SetVisibleFlag(false);
        img.SetTSETUPData(s);
        QUVA_DATA q = *img.GetQUVAData();
        q.SetEmissivity(0.9);
        q.SetEnvCorrection(0);
        q.SetValueMode(1);
        q.SetAmbientTemp(21.7);
        q.SetHumidity(40);
        q.SetDistance(3);
        q.SetRangeMin(-20);
        q.SetRangeMax(100);
        q.SetScaleMin(15);
        q.SetScaleMax(35);
        img.SetQUVAData(q);
        // Statistics are computed before saving so the saved file holds them.
        EXPECT_TRUE(img.CalcThermalStat());

        // Every call in a test writes the same path, so each case in a loop overwrites the last
        // one's file.
        const std::string path = (m_dir / "ours.eir").string();
        EXPECT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
        CxImage back;
        EXPECT_TRUE(back.Load(path, kFormatIr)) << back.GetLastError();
        // The reloaded image is returned, so tests see what reading the file yields, not what was
        // set in memory.
        return back;
    }

    fs::path m_dir;
};

// A phone's picture: EXIF camera data and a GPS position.
CxImage PhonePicture() {
    // Never saved: the EXIF record is attached directly to the in-memory image.
    CxImage img;
    EXPECT_TRUE(img.Create(64, 48, 24, kFormatJpg));
    tag_ExifInfo e;
    e.SetExifPresent(true);
    e.SetCameraMake("Phonemaker");
    e.SetCameraModel("P 12");
    e.SetWidth(4000);
    e.SetHeight(3000);
    e.SetDateTime("2011:03:07 14:05:09");
    e.SetXResolution(72);
    e.SetYResolution(72);
    e.SetResolutionUnit(1);
    e.SetOrientation(6);
    e.SetIsColor(1);
    e.SetFlashUsed(1);
    e.SetFocalLength(4.2f);
    e.SetCcdWidth(5.6f);
    e.SetExposureTime(0.004f);
    e.SetApertureFNumber(2.2f);
    e.SetSubjectDistance(-1);
    e.SetIsoEquivalent(100);
    e.SetExposureBias(0.33f);
    e.SetWhiteBalance(1);
    e.SetMeteringMode(5);
    e.SetExposureProgram(2);
    e.SetCompressionLevel(4);
    e.SetProcess(194);
    e.SetComments("first line\nsecond line\n");
    // Fills the EXIF GPS fields from the same block the IR file carries as free text.
    ReadGeoDataBlock(kGeoBlock, e);
    img.SetEXIFData(e);
    return img;
}

} // namespace

// One image of each kind, each checked against its own pair of golden files.
TEST_F(InfoText, GoldenTextsInBothLanguages) {
    CxImage flir;
    ASSERT_TRUE(
        flir.Load(std::string(ORX_TESTDATA_DIR) + "/thermal/flir/test_image.jpg", kFormatJpg))
        << flir.GetLastError();
    ExpectBothLanguages(flir, "flir_jpeg");

    CxImage ours = OurIrFile();
    ExpectBothLanguages(ours, "our_eir");

    CxImage phone = PhonePicture();
    ExpectBothLanguages(phone, "phone_jpeg");

    CxImage bmp;
    ASSERT_TRUE(bmp.Create(10, 7, 24, kFormatBmp));
    ExpectBothLanguages(bmp, "bmp");
}

// A camera file converted by Dremlo holds no scale of its own: the page shows
// the image's own temperatures as its scale, as the palette bar does, not a
// scale reaching down to 0.
TEST_F(InfoText, AConvertedCameraFileShowsItsOwnScale) {
    // The shot's date and time on the page are the converter's local ones.
    const char* zone = std::getenv("TZ");
    const std::string oldZone = zone ? zone : "";
    // With TZ set to UTC, the converter's local date and time come out the same on any machine.
    setenv("TZ", "UTC", 1);
    tzset();
    BmtContent camera;
    camera.dateTime = 1552640707; // 2019-03-15 09:05:07 UTC
    camera.temperatures = cv::Mat(6, 8, CV_32FC1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            camera.temperatures.at<float>(y, x) = 3.0f + 2.98f * float(y * 8 + x) / 47.0f;
    const auto bytes = WriteBmt(camera);
    const fs::path bmt = m_dir / "wall.bmt";
    std::ofstream(bmt, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ostringstream out;
    // The converter writes wall.eir beside wall.bmt, which is opened from the same directory
    // below.
    const int code = ConvertTestoImage(bmt.string(), out);
    // TZ is restored before the ASSERT below, so a failed conversion does not leave it changed for
    // later tests.
    if (zone)
        setenv("TZ", oldZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(code, 0) << out.str();
    // Opened as the user opens it: the document gives it its display range.
    CMultiDocTemplate docs{85};
    // The app points at the local template only while the file opens, then is cleared so it keeps
    // no pointer to it.
    theApp.m_pDocTemplate = &docs;
    CQuvaDoc* doc = docs.OpenDocumentFile((m_dir / "wall.eir").string());
    theApp.m_pDocTemplate = nullptr;
    ASSERT_NE(doc, nullptr);
    CxImage& converted = *doc->GetImage();

    const std::string text = GetImageInfoText(&converted);
    EXPECT_NE(text.find("Range(°C) min:  3.00 max:  5.98\nScale(°C) min:  3.00 max:  5.98\n"),
              std::string::npos)
        << text;
    ExpectBothLanguages(converted, "converted_eir");
    // In Fahrenheit the same ends, converted.
    SetUnit(1);
    // The global unit and the image's own thermal unit are both switched.
    converted.SetThermalUnit(1);
    // 3.00 °C * 1.8 + 32 = 37.40 °F and 5.98 °C * 1.8 + 32 = 42.764, shown as 42.76.
    EXPECT_NE(GetImageInfoText(&converted).find("Scale(°F) min: 37.40 max: 42.76\n"),
              std::string::npos);
}

TEST_F(InfoText, FileLineOnlyWithAnActiveDocument) {
    CxImage png;
    ASSERT_TRUE(png.Create(4, 4, 24, kFormatPng));
    // Without an active document a plain PNG gets an empty page.
    EXPECT_EQ(GetImageInfoText(&png), "");

    CQuvaDoc doc;
    doc.SetPathName("/data/shots/a.png", false);
    FakeWindows().activeDocument = [&doc] { return &doc; };
    EXPECT_EQ(GetImageInfoText(&png), "File[/data/shots/a.png]\n");
    // A null image still gets the file line of the active document.
    EXPECT_EQ(GetImageInfoText(nullptr), "File[/data/shots/a.png]\n");
}

TEST_F(InfoText, LensAndImageModeByCamera) {
    struct Case {
        int model, cameraType, imageMode;
        const char* lens;
        const char* modeLine;
    };
    // The lens depends on model and camera type, the mode line on image mode; the unrecognised
    // mode 9 shows the sensor model in parentheses. Strings must match exactly, spacing included.
    const Case cases[] = {
        {7100, 1, 3, "Lens: Tele A\n", "Image mode: Normal x 2 Frame time [40] msec\n"},
        {9100, 1, 0, "Lens: Close up 95 micron\n", "Image mode: FastFrame time [40] msec\n"},
        {7100, 2, 5, "Lens: not identify\n", "Image mode: Normal x 4 Frame time [40] msec\n"},
        {9100, 2, 9, "Lens: Close up 37 micron\n",
         "Image mode: other (9100)Frame time [40] msec\n"},
        {9100, 7, 4, "Lens: not identify\n", "Image mode: Fast x 4 Frame time [40] msec\n"},
    };
    for (const auto& c : cases) {
        CxImage img = OurIrFile(c.model, c.cameraType, c.imageMode);
        const std::string text = GetImageInfoText(&img);
        EXPECT_NE(text.find(c.lens), std::string::npos) << c.model << "/" << c.cameraType;
        EXPECT_NE(text.find(c.modeLine), std::string::npos) << c.imageMode;
    }
}

TEST_F(InfoText, FahrenheitConvertsTemperaturesAndAmbientsButNotInternal) {
    CxImage img = OurIrFile();
    SetUnit(1);
    img.SetThermalUnit(1);
    const std::string text = GetImageInfoText(&img);
    // Range -20 to 100 °C becomes -4 to 212 °F; display 10 to 50 becomes 50 to 122; scale 15 to 35
    // becomes 59 to 95.
    EXPECT_NE(text.find("Temp (°F) min: -4.00 max: 212.00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Display Range (°F) min: 50.00 max: 122.00"), std::string::npos);
    EXPECT_NE(text.find("Scale(°F) min: 59.00 max: 95.00\n"), std::string::npos);
    // The camera's 23 °C and the record's 21.7 °C, whole degrees of the unit shown.
    EXPECT_NE(text.find("amb temp. 73°F, Umidity 50, Distance 5 m\n"), std::string::npos);
    EXPECT_NE(text.find("amb temp. 71°F, Umidity 40, Distance 3 m\n"), std::string::npos);
    // Chopper and lens temperatures stay as set, 31.25 and 29.50, with no unit conversion.
    EXPECT_NE(text.find("chopper:[31.25] lens:[29.50]"), std::string::npos);
    // A spread takes the unit's scale, not its offset: 2.31 °C is 4.16 °F.
    const double dev = img.GetQUVAData()->GetTempDev();
    // Written in the C locale, as the file is, whatever the test runs under.
    std::ostringstream expected;
    expected.imbue(std::locale::classic());
    // Two decimals, right-aligned in six characters.
    expected << "dev:" << std::fixed << std::setprecision(2) << std::setw(6) << dev * 1.8 << "\n";
    EXPECT_NE(text.find(expected.str()), std::string::npos) << text;
}

TEST_F(InfoText, LocalAmbientTemperatureIsRoundedLikeTheHeader) {
    CxImage img = OurIrFile();
    struct Case {
        double ambient;
        const char* shown;
    };
    // Rounding is to nearest, negatives away from zero: 19.999 gives 20, 21.7 gives 22, -3.6 gives
    // -4, 0.4 gives 0.
    const Case cases[] = {{19.999, "20"}, {21.7, "22"}, {21.2, "21"}, {-3.6, "-4"}, {0.4, "0"}};
    for (const Case& c : cases) {
        // Changes the loaded image's QUVA record in place; the page is built again from it with no
        // reload.
        img.GetQUVAData()->SetAmbientTemp(c.ambient);
        const std::string text = GetImageInfoText(&img);
        // Searching from the LOCAL DATA heading keeps the match inside the local section, not the
        // set-up one.
        const std::size_t local = text.find("LOCAL DATA\n");
        ASSERT_NE(local, std::string::npos);
        const std::string line =
            std::string("amb temp. ") + c.shown + "°C, Umidity 40, Distance 3 m\n";
        EXPECT_NE(text.find(line, local), std::string::npos) << c.ambient << "\n" << text;
    }
}

namespace {

TEST_F(InfoText, MosaicListsItsTilesAndTellsWhetherAllAreThere) {
    CxImage img = OurIrFile();
    // Only tile a exists on disk at first; b is created later in the test.
    const std::string a = (m_dir / "a.sit").string(), b = (m_dir / "b.sit").string();
    std::ofstream(a) << "x";
    Mosaic m;
    m.AddFile(a, 0, 30, 20);
    m.AddFile(b, 1, 30, 20);
    // Tile 1's origin is overwritten to (4,-2); tile 2 keeps the origin AddFile gave it, shown as
    // (0,20).
    m.GetFilePOSData(0)->ptOrigin = POINT{4, -2};
    img.RestoreMOSAIC_DATA(&m);

    // Each tile's offset in the mosaic, in pixels.
    const std::string tiles = "File(1) Pos(4,-2) [" + a + "]\nFile(2) Pos(0,20) [" + b + "]\n";
    std::string text = GetImageInfoText(&img);
    // While any tile is missing, the header is marked read-only and followed by the not-found line
    // before the tile list.
    EXPECT_NE(text.find("Extended IR format(READ ONLY)\nCOMPONENT FILES NOT FOUND IN LINK "
                        "DIRECTORY\n" +
                        tiles),
              std::string::npos)
        << text;

    // With both tiles present, the header loses the read-only mark and the not-found line.
    std::ofstream(b) << "x";
    text = GetImageInfoText(&img);
    EXPECT_NE(text.find("Extended IR format\n" + tiles), std::string::npos) << text;
}

TEST_F(InfoText, ShotDateAndTimeAreTheLibrarysTexts) {
    CxImage img = OurIrFile();
    // Shot date "110307" and time "140509" appear as 07/03/2011 and 14:05:09.
    EXPECT_NE(GetImageInfoText(&img).find("Date 07/03/2011 Time 14:05:09\n\n"), std::string::npos);
    img.GetTSETUPData()->SetShotDate("");
    img.GetTSETUPData()->SetShotTime("");
    // Empty date and time leave the labels with nothing after them.
    EXPECT_NE(GetImageInfoText(&img).find("Date  Time \n\n"), std::string::npos);
}

// exiftool's reading of a file's shot date and time, "yyyy:mm:dd hh:mm:ss".
std::string ExiftoolShotTime(const fs::path& file) {
    // -s3 prints the bare value, and the doubled -q silences messages and warnings.
    const ProgramRun run = RunProgram({"exiftool", "-q", "-q", "-s3", "-DateTimeOriginal", file});
    EXPECT_TRUE(run.Ok()) << "exiftool: " << run.Failure();
    // Keeps the first 19 characters, the date and time without the newline; shorter output is
    // caught by the caller's size check.
    return run.out.substr(0, 19);
}

TEST_F(InfoText, FlirShotDateAndTimeAsExiftoolReadsThem) {
    // The camera files themselves and the .flr files the file browser writes
    // from them (no EXIF data there: the date comes from the camera record).
    const fs::path data = fs::path(ORX_TESTDATA_DIR) / "thermal";
    for (const char* name :
         {"flir/FLIR_E40.jpg", "flir/IR_2412.jpg", "flir/ax8.jpg", "flir/flir_example.jpg",
          "flir/test_image.jpg", "fff/frame_000000.fff", "fff/frame_000000_le.fff"}) {
        SCOPED_TRACE(name);
        const std::string shot = ExiftoolShotTime(data / name);
        ASSERT_EQ(shot.size(), 19u) << "exiftool found no shot time";
        // Reorders "2011:03:07 14:05:09" into "Date 07/03/2011 Time 14:05:09\n".
        const std::string expected = "Date " + shot.substr(8, 2) + "/" + shot.substr(5, 2) + "/" +
                                     shot.substr(0, 4) + " Time " + shot.substr(11, 8) + "\n";
        const bool jpeg = fs::path(name).extension() == ".jpg";
        CxImage img;
        ASSERT_TRUE(img.Load((data / name).string(), jpeg ? kFormatJpg : kFormatFff))
            << img.GetLastError();
        EXPECT_NE(GetImageInfoText(&img).find(expected), std::string::npos) << expected;
        // Bare .fff files have no JPEG around them, so there is no .flr to write back.
        if (!jpeg)
            continue;
        CxImage fromFlr;
        ASSERT_NO_FATAL_FAILURE(LoadFlr(img, m_dir / fs::path(name).filename(), fromFlr));
        EXPECT_NE(GetImageInfoText(&fromFlr).find(expected), std::string::npos) << expected;
    }
}

// The camera files hold no display range: the set-up part gives the image's
// own, the range its picture and palette bar open with; for the sample the
// maker exported, the maker's minimum and maximum.
TEST_F(InfoText, CameraFilesGiveTheirOwnRangeAsDisplayRange) {
    const fs::path data = fs::path(ORX_TESTDATA_DIR) / "thermal";
    auto expect = [](CxImage& img, const std::string& range) {
        const std::string text = GetImageInfoText(&img);
        // The range must follow the SETUP DATA heading directly.
        EXPECT_NE(text.find("SETUP DATA\nDisplay Range (°C) " + range + "\n"), std::string::npos)
            << text;
    };
    for (const char* name :
         {"flir/FLIR_E40.jpg", "flir/IR_2412.jpg", "flir/ax8.jpg", "flir/flir_example.jpg",
          "flir/test_image.jpg", "fff/frame_000000.fff", "fff/frame_000000_le.fff"}) {
        SCOPED_TRACE(name);
        const bool jpeg = fs::path(name).extension() == ".jpg";
        CxImage img;
        ASSERT_TRUE(img.Load((data / name).string(), jpeg ? kFormatJpg : kFormatFff))
            << img.GetLastError();
        double max = 0, min = 0;
        // GetThermalStat takes the maximum first, then the minimum.
        ASSERT_TRUE(img.GetThermalStat(&max, &min, nullptr, nullptr));
        // A flat image would make min equal max and prove nothing about the range.
        ASSERT_LT(min, max);
        // The page's numbers are the C locale's, whatever the user's.
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << std::fixed << std::setprecision(2) << "min: " << min << " max: " << max;
        const std::string range = text.str();
        expect(img, range);
        if (!jpeg)
            continue;
        CxImage fromFlr;
        // The .flr copy must show the same display range as the JPEG it came from.
        ASSERT_NO_FATAL_FAILURE(LoadFlr(img, m_dir / fs::path(name).filename(), fromFlr));
        expect(fromFlr, range);
    }
    // The maker's software gives 4.043 to 37.442 for this shot.
    CxImage maker;
    ASSERT_TRUE(maker.Load((data / "flir/test_image.jpg").string(), kFormatJpg));
    expect(maker, "min: 4.04 max: 37.44");
}

} // namespace
