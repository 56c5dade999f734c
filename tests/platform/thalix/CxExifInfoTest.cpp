/*
 * Tests the EXIF reader `CxImageJPG::CxExifInfo` against real camera files and against small JPEGs
 * built byte by byte. `Tiff` assembles a little-endian TIFF block, `Jpeg` wraps it in an APP1
 * "Exif" segment with an optional frame header and a minimal scan, and `Read` decodes such bytes
 * into a caller's `tag_ExifInfo`. The checks cover field values, failure codes that leave the
 * caller's record untouched, offsets and counts that point outside the block, and reading through
 * `CxImageJPG` with a caller's `FILE*`. They also cover extraction of the radiometric stream and
 * records carried by loaded images.
 */
#include "platform/thalix/CxExifInfo.h"
#include "app/imaging/CxIOFile.h"
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/flir/FlirFile.h"
#include "support/CameraFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A little-endian TIFF block written entry by entry.
struct Tiff {
    // Only the 4-byte header is preset; every block then writes the first directory offset itself,
    // so `U32(8)` points just past those 8 bytes.
    Bytes b{'I', 'I', 42, 0};
    // Low byte first, so tag 0x010F is written as 0x0F, 0x01.
    void U16(std::uint16_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    // One 12-byte TIFF directory entry; `value` holds the data itself when it fits in 4 bytes,
    // otherwise an offset into the block.
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        U16(tag);
        U16(type);
        U32(count);
        U32(value);
    }
};

// SOI, the Exif block, a frame header (24 high, 32 wide) when asked, a scan, EOI.
Bytes Jpeg(const Bytes& tiff, std::uint8_t frameMarker = 0xC0, std::uint8_t components = 3) {
    Bytes j{0xFF, 0xD8, 0xFF, 0xE1};
    // The segment length counts its own 2 length bytes, the 6-byte "Exif\0\0" prefix and the TIFF
    // block, but not the FF E1 marker; `MakeOnly`'s 26-byte block gives 34.
    const std::size_t len = 2 + 6 + tiff.size();
    j.insert(j.end(), {std::uint8_t(len >> 8), std::uint8_t(len), 'E', 'x', 'i', 'f', 0, 0});
    j.insert(j.end(), tiff.begin(), tiff.end());
    if (frameMarker) {
        // Frame length is 8 (length, precision, height, width, component count) plus 3 bytes per
        // component, so 3 components give 17.
        const std::size_t sof = 8 + 3 * components;
        // Precision 8, then height 0x0018 = 24 and width 0x0020 = 32, big-endian as JPEG stores
        // them.
        j.insert(j.end(), {0xFF, frameMarker, std::uint8_t(sof >> 8), std::uint8_t(sof), 8, 0, 24,
                           0, 32, components});
        // Each component gets id c+1, 1x1 sampling and quantisation table 0.
        for (std::uint8_t c = 0; c < components; ++c)
            j.insert(j.end(), {std::uint8_t(c + 1), 0x11, 0});
    }
    // A scan marker whose length field is only 2, two data bytes, then the end-of-image marker.
    j.insert(j.end(), {0xFF, 0xDA, 0, 2, 0x12, 0x34, 0xFF, 0xD9});
    return j;
}

// A block whose only directory holds the make "Cam".
Bytes MakeOnly() {
    Tiff t;
    t.U32(8);
    t.U16(1);
    // ASCII (type 2), count 4: "Cam" plus its terminating zero fits the value field, so it is
    // stored inline with 'C' in the lowest byte.
    t.Entry(0x010F, 2, 4, 'C' | 'a' << 8 | 'm' << 16);
    // A next-directory offset of 0 ends the directory chain.
    t.U32(0);
    return t.b;
}

ExifResult Read(const Bytes& jpeg, tag_ExifInfo& out) {
    CxImageJPG::CxExifInfo reader(&out);
    return reader.DecodeExif(std::span<const std::uint8_t>(jpeg));
}

} // namespace

// Values as exiftool reports them for the camera files.
TEST(CxExifInfo, ReadsCameraFilesAsExiftoolDoes) {
    struct Case {
        const char* path;
        const char* make;
        const char* model;
        const char* dateTime; // the shot's, else the file's
        int width, height;
        float exposure, subjectDistance, focalLength;
    } const cases[] = {
        {"flir/FLIR_E40.jpg", "FLIR Systems AB", "FLIR E40", "2013:04:12 09:24:01", 320, 240,
         0.01694915254f, 2, 18},
        {"flir/IR_2412.jpg", "FLIR Systems AB", "FLIR SC660", "2013:05:09 20:22:23", 640, 480,
         0.03012048193f, 1, 38},
        // Exposure 0/0: no value.
        {"flir/ax8.jpg", "FLIR Systems AB", "FLIR AX8", "2000:01:01 06:54:26", 640, 480, 0, 0, 1},
        {"flir/flir_example.jpg", "FLIR Systems AB", "*", "2017:09:08 16:04:36", 480, 640, 0, 1,
         3.2f},
        // The shot (2015) differs from the file's last change (2019).
        {"flir/test_image.jpg", "FLIR Systems AB", "FLIR E40bx", "2015:12:30 12:37:21", 320, 240, 0,
         5, 0},
        {"dji/DJI_0001_R.JPG", "DJI", "MAVIC2-ENTERPRISE-ADVANCED", "2021:02:04 17:10:53", 640, 512,
         0, 0, 0},
        {"broken/FLIR_contradictory_payload.jpg", "FLIR Systems AB", "FLIR_i7",
         "2012:02:11 14:17:08", 8, 8, 0.03134796238f, 1, 6.7f},
        // Big-endian block; only the file's own date.
        {"broken/InfiRay_truncated_blocks.jpg", "Infisense", "P2_USB_IR", "2023:02:08 12:24:35", 8,
         8, 0, 0, 0},
    };
    // Each file is decoded from an open `CxIOFile`; all of them are expected to report orientation
    // 1, frame process 0xC0 and colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CxIOFile file;
        ASSERT_TRUE(file.Open((ThermalDir() / c.path).c_str(), "rb"));
        tag_ExifInfo e;
        CxImageJPG::CxExifInfo reader(&e);
        const ExifResult r = reader.DecodeExif(&file);
        ASSERT_TRUE(r.ok()) << r.message;
        EXPECT_TRUE(e.GetExifPresent());
        EXPECT_EQ(e.GetCameraMake(), c.make);
        EXPECT_EQ(e.GetCameraModel(), c.model);
        EXPECT_EQ(e.GetDateTime(), c.dateTime);
        EXPECT_EQ(e.GetWidth(), c.width);
        EXPECT_EQ(e.GetHeight(), c.height);
        EXPECT_EQ(e.GetOrientation(), 1);
        EXPECT_EQ(e.GetProcess(), 0xC0);
        EXPECT_EQ(e.GetIsColor(), 1);
        EXPECT_FLOAT_EQ(e.GetExposureTime(), c.exposure);
        EXPECT_FLOAT_EQ(e.GetSubjectDistance(), c.subjectDistance);
        EXPECT_FLOAT_EQ(e.GetFocalLength(), c.focalLength);
        // The reader writes through the pointer it was given, so its own view must equal the
        // caller's record.
        EXPECT_EQ(reader.GetExifInfo(), e);
    }

    tag_ExifInfo dji;
    // The same file again, this time through the byte-span overload, to check the fields not
    // listed in the table.
    ASSERT_TRUE(Read(ReadAll(ThermalDir() / "dji/DJI_0001_R.JPG"), dji).ok());
    EXPECT_EQ(dji.GetExposureProgram(), 2);
    EXPECT_EQ(dji.GetMeteringMode(), 1);
    EXPECT_FLOAT_EQ(dji.GetXResolution(), 72);
    EXPECT_FLOAT_EQ(dji.GetResolutionUnit(), 2);
    EXPECT_FALSE(dji.GetGpsPresent());
}

TEST(CxExifInfo, ReadsTheGpsDirectory) {
    tag_ExifInfo e;
    ASSERT_TRUE(Read(ReadAll(ThermalDir() / "flir/flir_example.jpg"), e).ok());
    EXPECT_TRUE(e.GetGpsPresent());
    EXPECT_EQ(e.GetGpsVersion(), (std::array<std::uint8_t, 4>{2, 2, 0, 0}));
    EXPECT_EQ(e.GetLatitudeRef(), "N");
    // Degrees, minutes and seconds as the file stores them.
    EXPECT_EQ(e.GetLatitude(), (tag_ExifInfo::Triple{49, 0.642f, 0}));
    EXPECT_EQ(e.GetLongitudeRef(), "E");
    EXPECT_EQ(e.GetLongitude(), (tag_ExifInfo::Triple{8, 25.102f, 0}));
    EXPECT_EQ(e.GetAltitudeRef(), 0);
    EXPECT_EQ(e.GetMapDatum(), "WGS84");
    // The text joins the reference and the three parts with single spaces.
    EXPECT_EQ(e.GetLatitudeText(), "N 49 0.642 0");

    // A big-endian GPS directory of empty texts and 0/0 values.
    tag_ExifInfo infiray;
    ASSERT_TRUE(Read(ReadAll(ThermalDir() / "broken/InfiRay_truncated_blocks.jpg"), infiray).ok());
    EXPECT_TRUE(infiray.GetGpsPresent());
    EXPECT_EQ(infiray.GetLatitudeRef(), "");
    EXPECT_EQ(infiray.GetAltitude(), 0.0f);
    EXPECT_EQ(infiray.GetTimeStamp(), (tag_ExifInfo::Triple{0, 0, 0}));
}

TEST(CxExifInfo, FrameHeaderGivesSizeProcessAndColour) {
    tag_ExifInfo e;
    // A progressive frame (0xC2) with one component: the process is the frame marker, a single
    // component means not colour, and 32 by 24 come from `Jpeg`'s header.
    ASSERT_TRUE(Read(Jpeg(MakeOnly(), 0xC2, 1), e).ok());
    EXPECT_EQ(e.GetCameraMake(), "Cam");
    EXPECT_EQ(e.GetWidth(), 32);
    EXPECT_EQ(e.GetHeight(), 24);
    EXPECT_EQ(e.GetProcess(), 0xC2);
    EXPECT_EQ(e.GetIsColor(), 0);
}

TEST(CxExifInfo, FailuresCarryTheirCodeAndLeaveTheRecord) {
    Tiff badOrder;
    // Neither "II" nor "MM" as the byte order.
    badOrder.b[0] = badOrder.b[1] = 'X';
    badOrder.U32(8);
    Tiff noMark;
    // 43 where the TIFF mark 42 belongs.
    noMark.b[2] = 43;
    noMark.U32(8);
    Tiff farDirectory;
    // The first directory would start at 4000 in an 8-byte block.
    farDirectory.U32(4000);
    Tiff longDirectory; // claims 200 entries, holds none
    longDirectory.U32(8);
    // 200 entries need 2 + 200 * 12 bytes after offset 8, but the block ends right there.
    longDirectory.U16(200);
    Bytes cutSegment = Jpeg(MakeOnly());
    // The APP1 header claims 34 bytes from offset 4, while only 14 remain after the 20 kept.
    cutSegment.resize(20);
    // SOI, a quantisation-table marker with an empty body, then EOI: a valid JPEG frame with no
    // APP1 at all.
    Bytes noExif{0xFF, 0xD8, 0xFF, 0xDB, 0, 2, 0xFF, 0xD9};
    struct Case {
        const char* what;
        Bytes jpeg;
        ExifStatus code;
    } const cases[] = {
        {"empty", {}, ExifStatus::NotJpeg},
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, ExifStatus::NotJpeg},
        {"segment past the end", cutSegment, ExifStatus::Truncated},
        {"no Exif block", noExif, ExifStatus::NoExif},
        {"no frame header", Jpeg(MakeOnly(), 0), ExifStatus::NoFrame},
        {"unknown byte order", Jpeg(badOrder.b), ExifStatus::BadExif},
        {"no TIFF mark", Jpeg(noMark.b), ExifStatus::BadExif},
        {"directory outside", Jpeg(farDirectory.b), ExifStatus::BadExif},
        {"directory past the end", Jpeg(longDirectory.b), ExifStatus::BadExif},
        {"block shorter than a header", Jpeg({'I', 'I', 42}), ExifStatus::BadExif},
    };
    // Each case starts from this non-default record, so a failure that wrote anything would show
    // up as a difference.
    tag_ExifInfo kept;
    kept.SetCameraMake("kept");
    for (const Case& c : cases) {
        tag_ExifInfo e = kept;
        const ExifResult r = Read(c.jpeg, e);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.message;
        EXPECT_EQ(e, kept) << c.what;
    }

    // Through the image: false, a reason, the record unchanged, no pixels.
    CxImageJPG img;
    // `CxImageJPG` must report failure with a message and keep its previously set record.
    img.SetEXIFData(kept);
    Bytes data = noExif;
    CxMemFile file(data.data(), data.size());
    EXPECT_FALSE(img.DecodeExif(&file));
    EXPECT_STRNE(img.GetLastError(), "");
    EXPECT_EQ(*img.GetEXIFData(), kept);
}

TEST(CxExifInfo, OffsetsAndCountsOutsideTheBlockAreSkipped) {
    Tiff t;
    t.U32(8);
    t.U16(6);
    // The make string sits just past the directory: 8 header bytes, 2 for the count, 6 entries of
    // 12, and 4 for the next offset, which gives 86.
    const std::uint32_t tail = 8 + 2 + 6 * 12 + 4;
    t.Entry(0x010F, 2, 6, tail);          // make "Maker" after the directory
    // Offset plus count runs past the 32-bit range; the model must come back empty.
    t.Entry(0x0110, 2, 100, 0xFFFFFFF0u); // model far outside
    // 0x20000000 rationals of 8 bytes each make 2^32 bytes, which wraps to 0 in 32-bit arithmetic;
    // the resolution must stay 0.
    t.Entry(0x011A, 5, 0x20000000u, 8);   // 4 GiB of resolution
    // A single SHORT fits inline, so 6 is read straight from the value field.
    t.Entry(0x0112, 3, 1, 6);             // orientation inline
    // Points back at the directory being read; decoding must still end and succeed.
    t.Entry(0x8769, 4, 1, 8);             // Exif directory: this one again
    t.Entry(0x8825, 4, 1, 0x7FFFFFFF);    // GPS directory outside
    t.U32(0);
    for (const char c : std::string("Maker"))
        t.b.push_back(static_cast<std::uint8_t>(c));
    t.b.push_back(0);
    tag_ExifInfo e;
    const ExifResult r = Read(Jpeg(t.b), e);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(e.GetCameraMake(), "Maker");
    EXPECT_EQ(e.GetCameraModel(), "");
    EXPECT_EQ(e.GetXResolution(), 0.0f);
    EXPECT_EQ(e.GetOrientation(), 6);
    EXPECT_FALSE(e.GetGpsPresent());
}

// The `FILE*` overload fills the record without decoding pixels (`IsValid` stays false) and leaves
// the stream to the caller.
TEST(CxExifInfo, ImageReadsTheRecordFromACallersFileWithoutPixels) {
    const auto path = ThermalDir() / "flir/IR_2412.jpg";
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    CxImageJPG img;
    ASSERT_TRUE(img.DecodeExif(fp)) << img.GetLastError();
    EXPECT_FALSE(img.IsValid());
    ASSERT_NE(img.GetEXIFData(), nullptr);
    EXPECT_EQ(img.GetEXIFData()->GetCameraModel(), "FLIR SC660");
    EXPECT_EQ(img.GetEXIFData()->GetWidth(), 640);
    // The caller's file stays open.
    EXPECT_EQ(std::fseek(fp, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(fp), 0xFF);
    std::fclose(fp);
}

TEST(CxExifInfo, RadiometricTargetGetsTheStreamFromTheHeaderAlone) {
    const Bytes whole = ReadAll(ThermalDir() / "flir/IR_2412.jpg");
    Bytes expected;
    // The reference stream comes from `FlirFile` reading the whole file; the reader must produce
    // the same bytes while decoding only the header.
    ASSERT_TRUE(FlirFile::ExtractFff(whole, expected).ok());

    Bytes data = whole;
    CxMemFile file(data.data(), data.size());
    tag_ExifInfo e;
    FFFfile fff;
    type_NECfile nec;
    CxImageJPG::CxExifInfo reader(&e, &fff, &nec);
    ASSERT_TRUE(reader.DecodeExif(&file).ok());
    EXPECT_EQ(fff.bytes, expected);
    // This file carries no data for the second target.
    EXPECT_TRUE(nec.bytes.empty());

    // Assignment takes the whole record.
    CxImageJPG::CxExifInfo other;
    // A default-constructed reader holds an empty record.
    EXPECT_EQ(other.GetExifInfo(), tag_ExifInfo{});
    other = reader;
    EXPECT_EQ(other.GetExifInfo(), e);
}

TEST(CxExifInfo, LoadedJpegsCarryTheirRecord) {
    for (const char* path : {"flir/FLIR_E40.jpg", "dji/DJI_0001_R.JPG"}) {
        SCOPED_TRACE(path);
        CxImage img;
        // `CxImage::Load` must keep the same record that a direct decode of the file yields.
        ASSERT_TRUE(img.Load((ThermalDir() / path).string(), kFormatJpg)) << img.GetLastError();
        ASSERT_NE(img.GetEXIFData(), nullptr);
        EXPECT_TRUE(img.GetEXIFData()->GetExifPresent());
        tag_ExifInfo direct;
        ASSERT_TRUE(Read(ReadAll(ThermalDir() / path), direct).ok());
        EXPECT_EQ(*img.GetEXIFData(), direct);
    }

    // Our own encoder writes no EXIF block: the picture loads without a record.
    CxImage plain;
    ASSERT_TRUE(plain.Create(8, 8, 24, kFormatJpg));
    CxMemFile out;
    out.Open();
    // The file is encoded into memory and decoded back from that buffer.
    ASSERT_TRUE(plain.Encode(&out, kFormatJpg)) << plain.GetLastError();
    CxImage back;
    ASSERT_TRUE(back.Decode(out.GetBuffer(), static_cast<std::size_t>(out.Size()), kFormatJpg))
        << back.GetLastError();
    // Either no record at all or one marked as having no EXIF is accepted.
    EXPECT_TRUE(back.GetEXIFData() == nullptr || !back.GetEXIFData()->GetExifPresent());
}
