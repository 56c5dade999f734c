/*
 * Tests CSvtReader on sequence files in a per-fixture temporary directory: .svx files made by
 * seqfix helpers with chosen header fields, and .svt files written through TsWriteFile. Each
 * written frame marks its own index in the temperature of its top-left pixel, so ExpectFrame can
 * tell which frame a decode actually produced. Tests open a file at a start frame, then check
 * kind, image size, frame interval, navigation and play state. Truncated, malformed and very large
 * files check that failing reads return null or 0 and that refused opens leave the reader closed
 * with zeroed counters.
 */
#include "document/CSvtReader.h"
#include "platform/thalix/CxImage.h"
#include "support/SvtFrames.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

class SvtReader : public ::testing::Test {
protected:
    // Without a valid temporary directory every path from Dir would be unusable, so the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Dir(const std::string& name) const {
        return (m_dir.path() + "/").toStdString() + name;
    }
    // Frame f shows as its top-left temperature.
    static void ExpectFrame(const CxImage& image, int frame) {
        // The expected value is seqfix::Celsius(frame, 0), read at column 0 and row height - 1.
        ASSERT_TRUE(image.IsThermalImage());
        EXPECT_FLOAT_EQ(image.GetThermalValue(0, long(image.GetHeight()) - 1),
                        seqfix::Celsius(frame, 0));
    }
    QTemporaryDir m_dir;
};

TEST_F(SvtReader, SvxRecordSizeFollowsTheHeaderSize) {
    // Header width and height decide the kind and the decoded size: a 320 x 480 header yields a
    // 640 x 480 image of kind 1, and a 0 x 0 header also decodes as 640 x 480, kind 1.
    const struct {
        int width, height;
        std::uint32_t imageWidth, imageHeight;
        int kind;
    } cases[] = {
        {320, 240, 320, 240, 2},
        {320, 480, 640, 480, 1},
        {640, 480, 640, 480, 1},
        {0, 0, 640, 480, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = Dir("k.svx");
        seqfix::WriteSvx(path, c.width, c.height, 25, 0, 3);
        CSvtReader reader;
        CxImage image;
        ASSERT_TRUE(reader.Open(path, &image, 2)) << image.GetLastError();
        EXPECT_EQ(reader.GetKind(), c.kind);
        EXPECT_EQ(image.GetWidth(), c.imageWidth);
        EXPECT_EQ(image.GetHeight(), c.imageHeight);
        // Frame 2 is found only with the right record size.
        ExpectFrame(image, 2);
    }
}

TEST_F(SvtReader, IntervalFromPeriodAndRate) {
    const struct {
        int period, fps, interval;
    } cases[] = {{0, 30, 33}, {0, 7, 142}, {2, 30, 2000}, {2, 0, 2000}, {0, 0, 0}, {0, -5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.period) + "/" + std::to_string(c.fps));
        seqfix::WriteSvx(Dir("i.svx"), 320, 240, c.fps, c.period, 1);
        CSvtReader reader;
        CxImage image;
        ASSERT_TRUE(reader.Open(Dir("i.svx"), &image, 0));
        EXPECT_EQ(reader.GetFrameInterval(), c.interval);
    }
}

TEST_F(SvtReader, StartFrameStepsAndClamps) {
    // Upper-case extension; only the first four records exist, so a start
    // at 3 must read the record at 80 + 3 x record size.
    const std::string path = Dir("SEQ.SVX");
    seqfix::WriteSvx(path, 320, 240, 10, 0, 6);
    CSvtReader reader;
    CxImage image;
    // Opening at frame 3 makes 3 current, while the frame count of 6 comes from the header.
    ASSERT_TRUE(reader.Open(path, &image, 3));
    EXPECT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.GetCurrentFrame(), 3);
    EXPECT_EQ(reader.GetFrameCount(), 6);
    ExpectFrame(image, 3);

    CxImage other;
    // GetFrameImage returns 1 on success and 0 on failure; -1 means the current frame, and 6 is
    // past the last frame, 5.
    EXPECT_EQ(reader.GetFrameImage(&other, 5), 1);
    ExpectFrame(other, 5);
    EXPECT_EQ(reader.GetCurrentFrame(), 3) << "decoding another frame keeps the current one";
    EXPECT_EQ(reader.GetFrameImage(&other, -1), 1);
    ExpectFrame(other, 3);
    EXPECT_EQ(reader.GetFrameImage(&other, 6), 0);
    EXPECT_EQ(reader.ReadFrame(6), nullptr);

    // StepFrame clamps to the range: 2 - 5 stops at 0 and 4 + 5 stops at 5; NextFrame returns
    // false on the last frame and stays there.
    reader.SetCurrentFrame(2);
    reader.StepFrame(-5);
    EXPECT_EQ(reader.GetCurrentFrame(), 0);
    reader.SetCurrentFrame(4);
    reader.StepFrame(+5);
    EXPECT_EQ(reader.GetCurrentFrame(), 5);
    EXPECT_FALSE(reader.NextFrame());
    EXPECT_EQ(reader.GetCurrentFrame(), 5);
    reader.SetCurrentFrame(0);
    EXPECT_TRUE(reader.NextFrame());
    EXPECT_EQ(reader.GetCurrentFrame(), 1);
    reader.LastFrame();
    EXPECT_EQ(reader.GetCurrentFrame(), 5);

    // IsPlaying reports 0 before play and 2 after a pause; IsPlayState is true only while playing.
    EXPECT_EQ(reader.IsPlaying(), 0);
    reader.SetPlaying();
    EXPECT_TRUE(reader.IsPlayState());
    reader.SetPaused();
    EXPECT_EQ(reader.IsPlaying(), 2);
    EXPECT_FALSE(reader.IsPlayState());
}

TEST_F(SvtReader, ShortFramesAndImpossibleHeadersFail) {
    // The last frame lacks its final byte: reading it fails instead of
    // decoding what the buffer held before.
    const std::string cut = Dir("cut.svx");
    seqfix::WriteSvx(cut, 320, 240, 25, 0, 3, 156192 - 1024 - 153600 + 1);
    CSvtReader reader;
    CxImage image;
    ASSERT_TRUE(reader.Open(cut, &image, 0));
    // Frame 1 is complete and reads; the short frame 2 returns null, and GetFrameImage leaves
    // probe without a valid image.
    ASSERT_NE(reader.ReadFrame(1), nullptr);
    EXPECT_EQ(reader.ReadFrame(2), nullptr);
    CxImage probe;
    EXPECT_EQ(reader.GetFrameImage(&probe, 2), 0);
    EXPECT_FALSE(probe.IsValid());

    // Refused headers: no frames, a negative count, a negative period, a start equal to the count,
    // and a negative start.
    const struct {
        const char* name;
        int period, count, start;
    } refused[] = {
        {"none.svx", 0, 0, 0},  {"negative.svx", 0, -3, 0}, {"period.svx", -1, 3, 0},
        {"start.svx", 0, 3, 3}, {"below.svx", 0, 3, -1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        seqfix::WriteSvx(Dir(c.name), 320, 240, 25, c.period, c.count, 0, 3);
        CxImage img;
        // The reader is reused after its successful open of cut.svx, so each failure must also
        // clear the earlier state.
        EXPECT_FALSE(reader.Open(Dir(c.name), &img, c.start));
        EXPECT_FALSE(reader.IsOpen());
        EXPECT_EQ(reader.GetFrameCount(), 0);
        EXPECT_EQ(reader.GetFrameInterval(), 0);
        EXPECT_EQ(reader.GetCurrentFrame(), 0);
        EXPECT_STRNE(img.GetLastError(), "");
    }
    CxImage img;
    // A missing file fails, and so does a valid header under a .dat name.
    EXPECT_FALSE(reader.Open(Dir("missing.svx"), &img, 0));
    seqfix::WriteSvx(Dir("seq.dat"), 320, 240, 25, 0, 1);
    EXPECT_FALSE(reader.Open(Dir("seq.dat"), &img, 0));
    // A start frame whose record is missing fails the open.
    seqfix::WriteSvx(Dir("gone.svx"), 320, 240, 25, 0, 5, 0, 2);
    EXPECT_FALSE(reader.Open(Dir("gone.svx"), &img, 4));
}

TEST_F(SvtReader, SvtThroughTheSequenceLibrary) {
    const std::string path = Dir("s.svt");
    // Four frames at 30 fps give the same 33 ms interval as an .svx file, with kind 0.
    ASSERT_EQ(TsWriteFile(path.c_str(), 0, 30, seqfix::SvtFrames(4)), kTsOk);
    CSvtReader reader;
    CxImage image;
    ASSERT_TRUE(reader.Open(path, &image, 1)) << image.GetLastError();
    EXPECT_EQ(reader.GetKind(), 0);
    EXPECT_EQ(reader.GetFrameInterval(), 33);
    EXPECT_EQ(image.GetWidth(), 320u);
    ExpectFrame(image, 1);
    CxImage other;
    EXPECT_EQ(reader.GetFrameImage(&other, 3), 1);
    ExpectFrame(other, 3);

    // The file loses its last frame while open: that read fails.
    fs::resize_file(path, fs::file_size(path) - 10);
    EXPECT_EQ(reader.ReadFrame(3), nullptr);
    EXPECT_EQ(reader.GetFrameImage(&other, 3), 0);

    // A file that is not ours fails and closes the reader.
    std::ofstream(Dir("x.svt")) << "not a sequence";
    EXPECT_FALSE(reader.Open(Dir("x.svt"), &image, 0));
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(SvtReader, FramesPastTwoGigabytes) {
    // Frame 3,481 of a 640 x 480 file starts past 2 GiB; the file is sparse
    // up to it.
    const std::string path = Dir("big.svx");
    const int frame = 3481;
    // The offset is the 80-byte header plus frame x record size and is checked to exceed 2^31, so
    // a signed 32-bit offset could not reach it.
    const std::uint64_t at = 80 + std::uint64_t(frame) * 616992;
    ASSERT_GT(at, std::uint64_t(1) << 31);
    {
        std::ofstream out(path, std::ios::binary);
        // The header declares frame + 1 frames; only record 0 and the last record are written.
        const auto header = seqfix::SvxHeader(640, 480, 25, 0, frame + 1);
        out.write(reinterpret_cast<const char*>(header.data()), 80);
        const auto first = seqfix::SvxRecord(0, false, 616992);
        out.write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
    }
    const auto last = seqfix::SvxRecord(frame, false, 616992);
    {
        // Opening with in | out keeps the existing bytes, and seeking past the end leaves a gap
        // before the last record.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(std::streamoff(at));
        out.write(reinterpret_cast<const char*>(last.data()), std::streamsize(last.size()));
        ASSERT_TRUE(out.good());
    }
    CSvtReader reader;
    CxImage image;
    ASSERT_TRUE(reader.Open(path, &image, 0));
    // LastFrame makes frame 3481 current, and -1 decodes that frame.
    reader.LastFrame();
    EXPECT_EQ(reader.GetFrameImage(&image, -1), 1);
    ExpectFrame(image, frame);
}

} // namespace
