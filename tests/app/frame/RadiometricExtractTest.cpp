/*
 * Tests CMainFrame's extraction of radiometric data from thermal JPEGs. ExtractRadiometricFFF
 * writes the FLIR block as a .flr file, and ExtractRadiometricNEC writes the NEC block as an .eir
 * file. The two-argument pattern used here is an empty target, meaning the output goes next to the
 * source with the new extension, plus an overwrite flag. A fixture gives each test its own empty
 * folder. Results are compared with the source bytes, with CxImage temperatures and with what
 * exiftool extracts. FlirJpeg builds test files by splitting an FFF stream into APP1 segments, and
 * irexif::InsertNec builds the NEC ones.
 */
#include "app/frame/CMainFrame.h"
#include "app/imaging/CxFileName.h"
#include "app/imaging/IrExif.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the whole file in binary mode; a file that is missing or unreadable yields an empty
// vector.
Bytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The raw thermal payload as exiftool, an independent reader, finds it.
Bytes ExiftoolRawThermal(const fs::path& jpeg) {
    // -b makes exiftool write the tag's binary value to standard output; the run's output is used
    // as raw bytes.
    const ProgramRun run = RunProgram({"exiftool", "-q", "-q", "-b", "-RawThermalImage", jpeg});
    EXPECT_TRUE(run.Ok()) << "exiftool: " << run.Failure();
    return Bytes(run.out.begin(), run.out.end());
}

// A radiometric JPEG around an FFF stream: the stream cut into FLIR APP1
// segments right after the picture's SOI, as cameras write it.
Bytes FlirJpeg(const Bytes& plainJpeg, const Bytes& fff) {
    // Each segment's 16-bit length must fit in 65535, and 65000 payload + 10 header bytes = 65010
    // does.
    constexpr std::size_t kChunk = 65000;
    // Rounds up: a stream of 130001 bytes gives 3 chunks of 65000, 65000 and 1 bytes.
    const std::size_t chunks = (fff.size() + kChunk - 1) / kChunk;
    // Starts from the plain JPEG's first two bytes (its SOI), so the FLIR segments come straight
    // after it.
    Bytes out(plainJpeg.begin(), plainJpeg.begin() + 2);
    for (std::size_t i = 0; i < chunks; ++i) {
        // Full chunks take 65000 bytes; the last takes what is left, for example 1 in the
        // 130001-byte example.
        const std::size_t n = std::min(kChunk, fff.size() - i * kChunk);
        // The JPEG segment length counts its own two bytes plus the eight header bytes after it,
        // but not the marker.
        const std::size_t len = 2 + 8 + n;
        // Marker, big-endian length, then the FLIR tag and fixed bytes, then this chunk's index
        // and the index of the last chunk; both indices are cut to one byte.
        const std::uint8_t head[] = {0xff,
                                     0xe1,
                                     static_cast<std::uint8_t>(len >> 8),
                                     static_cast<std::uint8_t>(len),
                                     'F',
                                     'L',
                                     'I',
                                     'R',
                                     0,
                                     1,
                                     static_cast<std::uint8_t>(i),
                                     static_cast<std::uint8_t>(chunks - 1)};
        out.insert(out.end(), std::begin(head), std::end(head));
        out.insert(out.end(), fff.begin() + static_cast<std::ptrdiff_t>(i * kChunk),
                   fff.begin() + static_cast<std::ptrdiff_t>(i * kChunk + n));
    }
    // The rest of the plain picture follows the segments, so the file still decodes as the same
    // image.
    out.insert(out.end(), plainJpeg.begin() + 2, plainJpeg.end());
    return out;
}

class RadiometricExtract : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique per test; it is removed first in
        // case an earlier run left it.
        m_dir = fs::temp_directory_path() /
                ("orx_radiometric_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

const fs::path kFlir = fs::path(ORX_TESTDATA_DIR) / "thermal" / "flir";

} // namespace

TEST_F(RadiometricExtract, EveryFlirSampleGivesItsRawDataAndTemperatures) {
    for (const char* name :
         {"IR_2412.jpg", "flir_example.jpg", "ax8.jpg", "FLIR_E40.jpg", "test_image.jpg"}) {
        SCOPED_TRACE(name);
        const fs::path jpeg = m_dir / name;
        fs::copy_file(kFlir / name, jpeg);
        // An empty target puts the .flr next to the JPEG; false means an existing .flr would not
        // be overwritten.
        ASSERT_TRUE(CMainFrame::ExtractRadiometricFFF(jpeg.string(), "", false));
        const fs::path flr = fs::path(jpeg).replace_extension(".flr");
        const Bytes block = ReadAll(flr);

        CxImage fromJpeg, fromFlr;
        ASSERT_TRUE(fromJpeg.Load(jpeg.string(), kFormatJpg)) << fromJpeg.GetLastError();
        ASSERT_TRUE(fromFlr.Load(flr.string(), kFormatFff)) << fromFlr.GetLastError();
        // The pixel count used for the TIFF strip size and for comparing temperatures.
        const std::size_t n = std::size_t{fromJpeg.GetWidth()} * fromJpeg.GetHeight();

        Bytes raw = ExiftoolRawThermal(jpeg);
        ASSERT_GT(raw.size(), 100u);
        // exiftool hands raw 16-bit samples over wrapped in a small TIFF whose
        // strip is the samples as stored; PNG payloads come as they are.
        if (raw[0] == 'I' || raw[0] == 'M') {
            ASSERT_GE(raw.size(), n * 2);
            raw.erase(raw.begin(), raw.end() - static_cast<std::ptrdiff_t>(n * 2));
        }
        // The raw payload must appear as one contiguous run inside the extracted file.
        EXPECT_NE(std::search(block.begin(), block.end(), raw.begin(), raw.end()), block.end())
            << "the raw thermal image is not inside the .flr";

        // The .flr must equal, byte for byte, the block CxImage parsed from the JPEG.
        EXPECT_EQ(fromJpeg.GetFFFData()->bytes, block) << "not byte for byte the block found";
        ASSERT_EQ(fromFlr.GetWidth(), fromJpeg.GetWidth());
        ASSERT_EQ(fromFlr.GetHeight(), fromJpeg.GetHeight());
        const float* a = fromJpeg.GetThermalData();
        const float* b = fromFlr.GetThermalData();
        ASSERT_TRUE(a && b);
        // Temperatures decoded from the JPEG and from the .flr must agree within 1e-4 degrees at
        // every pixel.
        EXPECT_TRUE(
            std::equal(a, a + n, b, [](float x, float y) { return std::fabs(x - y) < 1e-4f; }));
    }
}

TEST_F(RadiometricExtract, BothFffByteOrdersOpenAndExtract) {
    const fs::path plain = m_dir / "plain.jpg";
    {
        CxImage img;
        ASSERT_TRUE(img.Create(8, 8, 24, kFormatJpg));
        ASSERT_TRUE(img.Save(plain.string(), kFormatJpg)) << img.GetLastError();
    }
    // Big-endian header from one camera, little-endian from another.
    for (const char* name : {"frame_000000.fff", "frame_000000_le.fff"}) {
        SCOPED_TRACE(name);
        const fs::path source = fs::path(ORX_TESTDATA_DIR) / "thermal/fff" / name;
        CxImage fromFff;
        ASSERT_TRUE(fromFff.Load(source.string(), kFormatFff)) << fromFff.GetLastError();
        const Bytes fff = ReadAll(source);
        const fs::path jpeg = m_dir / (fs::path(name).stem().string() + ".jpg");
        // Wraps each FFF sample in a JPEG built by FlirJpeg, so the extractor must reassemble the
        // segments into the original stream.
        WriteAll(jpeg, FlirJpeg(ReadAll(plain), fff));

        ASSERT_TRUE(CMainFrame::ExtractRadiometricFFF(jpeg.string(), "", false));
        const fs::path flr = fs::path(jpeg).replace_extension(".flr");
        EXPECT_EQ(ReadAll(flr), fff) << "not byte for byte the camera's stream";
        CxImage fromFlr;
        ASSERT_TRUE(fromFlr.Load(flr.string(), kFormatFff)) << fromFlr.GetLastError();
        ASSERT_EQ(fromFlr.GetWidth(), fromFff.GetWidth());
        ASSERT_EQ(fromFlr.GetHeight(), fromFff.GetHeight());
        const std::size_t n = std::size_t{fromFff.GetWidth()} * fromFff.GetHeight();
        const float* a = fromFff.GetThermalData();
        const float* b = fromFlr.GetThermalData();
        ASSERT_TRUE(a && b);
        // Exact equality here: the .flr holds the same bytes as the source, so the decoded values
        // must be identical.
        EXPECT_TRUE(std::equal(a, a + n, b));
    }
}

TEST_F(RadiometricExtract, RefusesWhatItCannotUseWithoutWriting) {
    const fs::path plain = m_dir / "plain.jpg";
    {
        CxImage img;
        ASSERT_TRUE(img.Create(8, 8, 24, kFormatJpg));
        ASSERT_TRUE(img.Save(plain.string(), kFormatJpg)) << img.GetLastError();
    }
    const fs::path png = m_dir / "x.png";
    // Real FLIR content under a .png name, to check that the extension alone makes both extractors
    // refuse it.
    fs::copy_file(kFlir / "FLIR_E40.jpg", png);
    const fs::path broken = m_dir / "broken.jpg";
    fs::copy_file(fs::path(ORX_TESTDATA_DIR) / "thermal/broken/FLIR_contradictory_payload.jpg",
                  broken);

    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(png.string(), "", true));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(plain.string(), "", true));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF((m_dir / "missing.jpg").string(), "", true));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(broken.string(), "", true));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricNEC(plain.string(), "", true));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricNEC(png.string(), "", true));
    // Even with overwrite set, no refused call may leave an output: only the .jpg and .png inputs
    // remain.
    for (const auto& e : fs::directory_iterator(m_dir)) {
        const auto ext = e.path().extension();
        EXPECT_TRUE(ext == ".jpg" || ext == ".png") << e.path() << " was left behind";
    }
}

TEST_F(RadiometricExtract, ExistingTargetIsKeptUnlessOverwriting) {
    const fs::path jpeg = m_dir / "x.jpg";
    fs::copy_file(kFlir / "FLIR_E40.jpg", jpeg);
    const fs::path flr = m_dir / "x.flr";
    const Bytes old{'o', 'l', 'd'};
    WriteAll(flr, old);

    // Without overwrite, an existing .flr makes the call fail and its three bytes stay as they
    // were.
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(jpeg.string(), "", false));
    EXPECT_EQ(ReadAll(flr), old);
    EXPECT_TRUE(CMainFrame::ExtractRadiometricFFF(jpeg.string(), "", true));
    EXPECT_GT(ReadAll(flr).size(), 1000u);

    const fs::path other = m_dir / "sub" / "chosen.flr";
    // An explicit target in a folder that does not exist fails; the folder is not created.
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(jpeg.string(), other.string(), true))
        << "a folder that does not exist";
    // A new target name succeeds even with overwrite off, because chosen.flr does not exist yet.
    EXPECT_TRUE(
        CMainFrame::ExtractRadiometricFFF(jpeg.string(), (m_dir / "chosen.flr").string(), false));
}

TEST_F(RadiometricExtract, NecBlockBecomesAnIrFileWithItsTemperatures) {
    const fs::path plain = m_dir / "plain.jpg";
    {
        CxImage img;
        ASSERT_TRUE(img.Create(4, 3, 24, kFormatJpg));
        ASSERT_TRUE(img.Save(plain.string(), kFormatJpg)) << img.GetLastError();
    }
    // Five leading bytes, then one 4-byte float for each pixel of the 4x3 image, 12 in all.
    Bytes block{1, 4, 0, 3, 0};
    std::vector<float> temps(12);
    for (std::size_t i = 0; i < temps.size(); ++i) {
        // Sample i holds 20 + 0.5 x i, so the first is 20.0 and the twelfth is 20 + 11 x 0.5 =
        // 25.5.
        temps[i] = 20.0f + static_cast<float>(i) * 0.5f;
        std::uint8_t le[4];
        // memcpy copies the float's bytes in the machine's own order.
        std::memcpy(le, &temps[i], 4);
        block.insert(block.end(), le, le + 4);
    }
    Bytes jpeg;
    ASSERT_TRUE(irexif::InsertNec(ReadAll(plain), block, jpeg));
    const fs::path nec = m_dir / "nec.jpg";
    WriteAll(nec, jpeg);

    ASSERT_TRUE(CMainFrame::ExtractRadiometricNEC(nec.string(), "", false));
    CxImage ir;
    ASSERT_TRUE(ir.Load((m_dir / "nec.eir").string(), kFormatIr)) << ir.GetLastError();
    ASSERT_EQ(ir.GetWidth(), 4u);
    ASSERT_EQ(ir.GetHeight(), 3u);
    // Rows of the block run from the top.
    EXPECT_NEAR(ir.GetThermalValue(0, 2), 20.0f, 1e-4);
    EXPECT_NEAR(ir.GetThermalValue(3, 0), 25.5f, 1e-4);
    // A second run fails because nec.eir now exists and overwrite is off.
    EXPECT_FALSE(CMainFrame::ExtractRadiometricNEC(nec.string(), "", false));
}

TEST_F(RadiometricExtract, KindOfRadiometricJpeg) {
    const fs::path nec = m_dir / "nec.jpg";
    {
        CxImage img;
        ASSERT_TRUE(img.Create(2, 1, 24, kFormatJpg));
        ASSERT_TRUE(img.Save(nec.string(), kFormatJpg)) << img.GetLastError();
        Bytes jpeg;
        const Bytes block{1, 2, 0, 1, 0, 0, 0, 0xa0, 0x41, 0, 0, 0xb0, 0x41};
        ASSERT_TRUE(irexif::InsertNec(ReadAll(nec), block, jpeg));
        WriteAll(nec, jpeg);
    }
    const fs::path data(ORX_TESTDATA_DIR);
    struct Case {
        fs::path file;
        int kind;
    };
    // The expected kinds are 1 for the FLIR samples, 2 for the NEC-tagged file and 0 for DJI, a
    // bare FFF and a missing file.
    const Case cases[] = {
        {data / "thermal/flir/IR_2412.jpg", 1},
        {data / "thermal/flir/ax8.jpg", 1},
        {nec, 2},
        // DJI files carry their own block; their converter is chosen by name.
        {data / "thermal/dji/DJI_0001_R.JPG", 0},
        {data / "thermal/fff/frame_000000.fff", 0},
        {m_dir / "missing.jpg", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CxFileName(c.file.string()).IsWithIR_Exif(), c.kind) << c.file;

    const fs::path dji = m_dir / "dji.jpg";
    fs::copy_file(data / "thermal/dji/DJI_0001_R.JPG", dji);
    // Both extractors refuse the DJI file, and no .flr or .eir appears next to it.
    EXPECT_FALSE(CMainFrame::ExtractRadiometricFFF(dji.string(), "", false));
    EXPECT_FALSE(CMainFrame::ExtractRadiometricNEC(dji.string(), "", false));
    EXPECT_FALSE(fs::exists(m_dir / "dji.flr"));
    EXPECT_FALSE(fs::exists(m_dir / "dji.eir"));
}
