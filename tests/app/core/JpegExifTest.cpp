/*
 * Checks that SetExifGeoData turns a SIT thermal image's setup text into EXIF make, model, size
 * and GPS fields, and that WriteJpegExif stores such a record into an existing JPEG. The written
 * files are read back by exiv2 and exiftool through RunProgram, and by the JPEG codec's own EXIF
 * decoder. Each expected value is therefore what an independent reader reports. SitImage and
 * FullRecord build the input records, and the fixture gives every test a fresh folder holding a
 * plain JPEG for the writer to update. The last tests cover records with nothing to write, missing
 * targets and unreadable files.
 */
#include "app/core/JpegExif.h"
#include "platform/thalix/CxExifInfo.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What a reader prints of a file; its failure fails the test.
std::string Run(const std::vector<std::string>& argv) {
    const ProgramRun run = RunProgram(argv);
    // EXPECT rather than ASSERT, so the helper still returns what was printed and the caller's own
    // checks name the tags that came out wrong.
    EXPECT_TRUE(run.Ok()) << argv[0] << ": " << run.Failure();
    return run.out;
}

// Tag values as exiv2 prints them: "key value" per line.
std::map<std::string, std::string> Exiv2Tags(const fs::path& file) {
    std::map<std::string, std::string> tags;
    std::istringstream in(Run({"exiv2", "-q", "-PEkv", file.string()}));
    std::string line;
    while (std::getline(in, line)) {
        // The key ends at the first space and the value starts after the run of spaces that
        // follows. A line with no space becomes a whole-line key with an empty value, since substr
        // up to npos takes everything. A repeated key keeps its last value.
        const auto space = line.find(' ');
        const auto start = space == std::string::npos ? space : line.find_first_not_of(' ', space);
        const std::string value = start == std::string::npos ? "" : line.substr(start);
        tags[line.substr(0, space)] = value;
    }
    return tags;
}

// Tag values as exiftool reads them, numbers unformatted, keyed "Group:Name".
std::map<std::string, std::string> ExiftoolTags(const fs::path& file) {
    std::map<std::string, std::string> tags;
    // -G1 with -S prints each tag as "[Group] Name: value". -n keeps numbers unformatted, and -a
    // keeps duplicates, of which the map holds the last. Lines not in that form are skipped.
    std::istringstream in(Run({"exiftool", "-q", "-q", "-a", "-n", "-S", "-G1", file.string()}));
    std::string line;
    while (std::getline(in, line)) {
        const auto close = line.find("] ");
        const auto colon = line.find(": ");
        if (line.starts_with('[') && close != std::string::npos && colon != std::string::npos)
            tags[line.substr(1, close - 1) + ":" + line.substr(close + 2, colon - close - 2)] =
                line.substr(colon + 2);
    }
    return tags;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Free text as SetExifGeoData reads it after the header line: a day-month-year date and a time.
// Then come latitude and longitude as hemisphere, degrees, minutes and seconds, and a signed
// altitude. The remaining lines are the values the tests expect as speed, track and image
// direction, DOP, satellites, status and measure mode.
constexpr const char* kGeoBlock = "GEODATA\n"
                                  "07-03-2011\n"
                                  "14:05:09\n"
                                  "N 45 30 12.346\n"
                                  "W 9 11 12.344\n"
                                  "A -12.5\n"
                                  "3.5\n"
                                  "271.66\n"
                                  "1.25\n"
                                  "7\n"
                                  "A\n"
                                  "3\n";

CxImage SitImage(const std::string& freeText) {
    CxImage img;
    EXPECT_TRUE(img.Create(32, 24, 8, kFormatIr));
    // Only a SIT image gets its record filled, as the test that switches the kind to FLR shows.
    // The controller name is expected back as the camera model, and the free text is where the geo
    // block goes.
    img.SetThermalKind(CxImage::kThermalSIT);
    TSETUP_DATA setup;
    setup.SetControllerName("TVS-700 controller");
    setup.SetFreeText(freeText);
    img.SetTSETUPData(setup);
    // Starting from an empty record means everything compared afterwards was added by
    // SetExifGeoData or the test itself.
    img.SetEXIFData(tag_ExifInfo{});
    return img;
}

// A SIT image's record with its geo block and every other tag the writer sets.
tag_ExifInfo FullRecord() {
    CxImage img = SitImage(kGeoBlock);
    SetExifGeoData(&img);
    tag_ExifInfo e = *img.GetEXIFData();
    // Adds the tags the geo block does not supply. The fractional values show how the writer
    // stores them: 72.9 is written as 72/1 and 3.7 as 3.
    e.SetDateTime("2011:03:07 14:05:09");
    e.SetOrientation(1);
    e.SetXResolution(72.9f);
    e.SetYResolution(96.0f);
    e.SetResolutionUnit(2.0f);
    e.SetSubjectDistance(3.7f);
    e.SetMeteringMode(5);
    e.SetExposureProgram(2);
    return e;
}

class JpegExif : public ::testing::Test {
protected:
    void SetUp() override {
        // Joining the process id and test name keeps parallel or repeated runs out of each other's
        // files.
        m_dir = fs::temp_directory_path() /
                ("orx_jpegexif_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_jpeg = m_dir / "out.jpg";
        CxImage img;
        // A plain 24-bit JPEG is the file the writer must update, and the ASSERTs stop the test
        // before it runs against a missing file.
        ASSERT_TRUE(img.Create(32, 24, 24, kFormatJpg));
        ASSERT_TRUE(img.Save(m_jpeg.string(), kFormatJpg)) << img.GetLastError();
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir, m_jpeg;
};

} // namespace

TEST(SetExifGeoData, FillsMakeModelSizeAndTheGeoBlock) {
    CxImage img = SitImage(kGeoBlock);
    SetExifGeoData(&img);
    const tag_ExifInfo& e = *img.GetEXIFData();
    EXPECT_TRUE(e.GetExifPresent());
    EXPECT_EQ(e.GetCameraMake(), "NEC");
    EXPECT_EQ(e.GetCameraModel(), "TVS-700 controller");
    EXPECT_EQ(e.GetWidth(), 32);
    EXPECT_EQ(e.GetHeight(), 24);
    EXPECT_TRUE(e.GetGpsPresent());
    EXPECT_EQ(e.GetDateStamp(), "2011:03:07");
    EXPECT_EQ(e.GetLatitudeText(), "N 45 30 12.346");
    // The altitude text keeps its sign with two decimals, and the map datum is filled although the
    // block names none.
    EXPECT_EQ(e.GetAltitudeText(), "-12.50 m");
    EXPECT_EQ(e.GetMapDatum(), "WGS-84");
}

TEST(SetExifGeoData, LeavesOtherImagesAndBlocksAsTheyWere) {
    // A null image must simply be ignored.
    SetExifGeoData(nullptr);

    // With empty free text the make is still set, but no GPS data is.
    CxImage empty = SitImage("");
    SetExifGeoData(&empty);
    EXPECT_EQ(empty.GetEXIFData()->GetCameraMake(), "NEC");
    EXPECT_FALSE(empty.GetEXIFData()->GetGpsPresent());

    CxImage notSit = SitImage(kGeoBlock);
    notSit.SetThermalKind(CxImage::kThermalFLR);
    SetExifGeoData(&notSit);
    // For a non-SIT kind, as for the non-thermal JPEG below, the whole record must stay equal to
    // an empty one, make included.
    EXPECT_EQ(*notSit.GetEXIFData(), tag_ExifInfo{});

    CxImage picture;
    ASSERT_TRUE(picture.Create(4, 4, 24, kFormatJpg));
    picture.SetEXIFData(tag_ExifInfo{});
    SetExifGeoData(&picture);
    EXPECT_EQ(*picture.GetEXIFData(), tag_ExifInfo{});
}

TEST_F(JpegExif, IndependentReadersSeeEveryTag) {
    const tag_ExifInfo e = FullRecord();

    const JpegExifResult r = WriteJpegExif(m_jpeg.string(), e);
    ASSERT_EQ(r.code, JpegExifStatus::Written) << r.message;

    const auto tags = Exiv2Tags(m_jpeg);
    // Seconds 12.346 and 12.344 are rounded to hundredths as 1235/100 and 1234/100. Altitude -12.5
    // becomes AltitudeRef 1 with an unsigned 1250/100. Speed 3.5 and track 271.66 are truncated to
    // 3/1 and 271/1, while image direction keeps tenths as 2716/10.
    const std::map<std::string, std::string> expected = {
        {"Exif.Image.Make", "NEC"},
        {"Exif.Image.Model", "TVS-700 controller"},
        {"Exif.Image.Software", "QUVA-RT GPS add-on"},
        {"Exif.Image.Copyright", "Brellin"},
        {"Exif.Image.ImageWidth", "32"},
        {"Exif.Image.ImageLength", "24"},
        {"Exif.Image.Orientation", "1"},
        {"Exif.Image.XResolution", "72/1"},
        {"Exif.Image.YResolution", "96/1"},
        {"Exif.Image.ResolutionUnit", "2"},
        {"Exif.Image.DateTime", "2011:03:07 14:05:09"},
        {"Exif.Photo.DateTimeOriginal", "2011:03:07 14:05:09"},
        {"Exif.Photo.DateTimeDigitized", "2011:03:07 14:05:09"},
        {"Exif.Photo.SubjectDistance", "3"},
        {"Exif.Photo.MeteringMode", "5"},
        {"Exif.Photo.ExposureProgram", "2"},
        {"Exif.Photo.UserComment", "Image generated from QUVA"},
        {"Exif.GPSInfo.GPSVersionID", "2 2 0 0"},
        {"Exif.GPSInfo.GPSAltitudeRef", "1"},
        {"Exif.GPSInfo.GPSLatitudeRef", "N"},
        {"Exif.GPSInfo.GPSLongitudeRef", "W"},
        {"Exif.GPSInfo.GPSLatitude", "45/1 30/1 1235/100"},
        {"Exif.GPSInfo.GPSLongitude", "9/1 11/1 1234/100"},
        {"Exif.GPSInfo.GPSAltitude", "1250/100"},
        {"Exif.GPSInfo.GPSTimeStamp", "14/1 5/1 9/1"},
        {"Exif.GPSInfo.GPSDateStamp", "2011:03:07"},
        {"Exif.GPSInfo.GPSSpeedRef", "N"},
        {"Exif.GPSInfo.GPSSpeed", "3/1"},
        {"Exif.GPSInfo.GPSTrackRef", "T"},
        {"Exif.GPSInfo.GPSTrack", "271/1"},
        {"Exif.GPSInfo.GPSImgDirectionRef", "T"},
        {"Exif.GPSInfo.GPSImgDirection", "2716/10"},
        {"Exif.GPSInfo.GPSDOP", "125/100"},
        {"Exif.GPSInfo.GPSSatellites", ""},
        {"Exif.GPSInfo.GPSStatus", "A"},
        {"Exif.GPSInfo.GPSMeasureMode", "3"},
        {"Exif.GPSInfo.GPSMapDatum", "WGS-84"},
    };
    for (const auto& [key, value] : expected) {
        const auto it = tags.find(key);
        // A missing key stops the test at the first gap, while a wrong value is reported and the
        // loop goes on.
        ASSERT_NE(it, tags.end()) << key << " missing";
        EXPECT_EQ(it->second, value) << key;
    }

    const auto et = ExiftoolTags(m_jpeg);
    // With -n exiftool reports decimals, so the GPS group shows the unsigned altitude 12.5. The
    // Composite tag applies AltitudeRef 1 and gives -12.5.
    const std::map<std::string, std::string> byExiftool = {
        {"IFD0:Make", "NEC"},
        {"IFD0:Software", "QUVA-RT GPS add-on"},
        {"IFD0:XResolution", "72"},
        {"ExifIFD:UserComment", "Image generated from QUVA"},
        {"GPS:GPSVersionID", "2 2 0 0"},
        {"GPS:GPSLatitudeRef", "N"},
        {"GPS:GPSAltitudeRef", "1"},
        {"GPS:GPSAltitude", "12.5"},
        {"Composite:GPSAltitude", "-12.5"},
        {"GPS:GPSDateStamp", "2011:03:07"},
        {"GPS:GPSTimeStamp", "14:05:09"},
        {"GPS:GPSImgDirection", "271.6"},
        {"GPS:GPSMapDatum", "WGS-84"},
    };
    for (const auto& [key, value] : byExiftool) {
        const auto it = et.find(key);
        ASSERT_NE(it, et.end()) << key << " missing for exiftool";
        EXPECT_EQ(it->second, value) << key;
    }
    // From 45/1 30/1 1235/100 the decimal latitude is 45 + 0.5 + 12.35/3600, about 45.5034306.
    EXPECT_NEAR(std::stod(et.at("GPS:GPSLatitude")), 45 + 30 / 60.0 + 12.35 / 3600.0, 1e-9);
}

// What the writer puts into a file, the JPEG codec's EXIF reader gets back
// (as the writer stores it: truncated distances, seconds in hundredths).
TEST_F(JpegExif, TheCodecReadsBackWhatWasWritten) {
    const tag_ExifInfo e = FullRecord();
    ASSERT_TRUE(WriteJpegExif(m_jpeg.string(), e).ok());

    CxImageJPG jpg;
    std::FILE* fp = std::fopen(m_jpeg.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    const bool read = jpg.DecodeExif(fp);
    // The file is closed before the result is asserted, so a failed decode does not leave it open.
    std::fclose(fp);
    ASSERT_TRUE(read) << jpg.GetLastError();
    const tag_ExifInfo& back = *jpg.GetEXIFData();
    EXPECT_EQ(back.GetCameraMake(), "NEC");
    EXPECT_EQ(back.GetCameraModel(), "TVS-700 controller");
    EXPECT_EQ(back.GetDateTime(), "2011:03:07 14:05:09");
    EXPECT_EQ(back.GetWidth(), 32);
    EXPECT_EQ(back.GetHeight(), 24);
    EXPECT_EQ(back.GetOrientation(), 1);
    // Values come back as stored: 72.9 reads as 72, subject distance 3.7 as 3, and the seconds as
    // 12.35 and 12.34.
    EXPECT_EQ(back.GetXResolution(), 72.0f);
    EXPECT_EQ(back.GetYResolution(), 96.0f);
    EXPECT_EQ(back.GetExposureProgram(), 2);
    EXPECT_EQ(back.GetResolutionUnit(), 2.0f);
    EXPECT_EQ(back.GetSubjectDistance(), 3.0f);
    EXPECT_EQ(back.GetMeteringMode(), 5);
    EXPECT_EQ(back.GetComments(), "Image generated from QUVA");
    EXPECT_TRUE(back.GetGpsPresent());
    EXPECT_EQ(back.GetGpsVersion(), e.GetGpsVersion());
    EXPECT_EQ(back.GetLatitudeRef(), "N");
    EXPECT_EQ(back.GetLatitude(), (tag_ExifInfo::Triple{45, 30, 12.35f}));
    EXPECT_EQ(back.GetLongitudeRef(), "W");
    EXPECT_EQ(back.GetLongitude(), (tag_ExifInfo::Triple{9, 11, 12.34f}));
    EXPECT_EQ(back.GetAltitudeRef(), 1) << "below sea level";
    EXPECT_EQ(back.GetAltitude(), 12.5f);
    EXPECT_EQ(back.GetTimeStamp(), (tag_ExifInfo::Triple{14, 5, 9}));
    EXPECT_EQ(back.GetDateStamp(), "2011:03:07");
    EXPECT_EQ(back.GetTrack(), 271.0f);
    EXPECT_EQ(back.GetDop(), 1.25f);
    EXPECT_EQ(back.GetStatus(), "A");
    EXPECT_EQ(back.GetMeasureMode(), "3");
    EXPECT_EQ(back.GetMapDatum(), "WGS-84");
}

TEST_F(JpegExif, NoGpsTagsWithoutAPosition) {
    CxImage img = SitImage("");
    SetExifGeoData(&img);
    ASSERT_TRUE(WriteJpegExif(m_jpeg.string(), *img.GetEXIFData()).ok());
    const auto tags = Exiv2Tags(m_jpeg);
    EXPECT_EQ(tags.at("Exif.Image.Make"), "NEC");
    for (const auto& [key, value] : tags)
        EXPECT_EQ(key.rfind("Exif.GPSInfo.", 0), std::string::npos) << key;
}

TEST_F(JpegExif, SkipsOrFailsWithoutThrowingOrTouchingTheFile) {
    const std::string before = ReadAll(m_jpeg);
    tag_ExifInfo none;
    none.SetCameraMake("NEC");
    // A record with a make but no EXIF-present flag counts as nothing to write. It is Skipped,
    // which ok() treats as success, and the file keeps its bytes.
    const JpegExifResult skipped = WriteJpegExif(m_jpeg.string(), none);
    EXPECT_EQ(skipped.code, JpegExifStatus::Skipped);
    EXPECT_TRUE(skipped.ok()) << "nothing to write is no failure";
    EXPECT_EQ(ReadAll(m_jpeg), before);

    tag_ExifInfo e;
    e.SetExifPresent(true);
    // A missing target is also Skipped and must not be created.
    EXPECT_EQ(WriteJpegExif((m_dir / "missing.jpg").string(), e).code, JpegExifStatus::Skipped);
    EXPECT_FALSE(fs::exists(m_dir / "missing.jpg"));

    const fs::path junk = m_dir / "junk.jpg";
    std::ofstream(junk, std::ios::binary) << "not a picture at all";
    // Content that is not a JPEG gives Failed with a non-empty message, and the file must keep its
    // original bytes.
    const JpegExifResult r = WriteJpegExif(junk.string(), e);
    EXPECT_EQ(r.code, JpegExifStatus::Failed);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(ReadAll(junk), "not a picture at all");
}
