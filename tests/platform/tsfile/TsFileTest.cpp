/*
 * Exercises the sequence-file functions end to end. TsWriteFile writes a file into a per-test
 * temporary directory, and TsGetFileInfo, TsReadFileHeader and TsReadFrame read it back. Damaged
 * copies of a good file, made by cutting it short or overwriting bytes, must make the info reader
 * and the frame reader return the same code. A rejected write must leave the file already there
 * readable with its old settings.
 */
#include "platform/tsfile/TsFile.h"
#include "support/SvtFrames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
namespace fs = std::filesystem;

class TsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name together give each test its own directory, which
        // TearDown deletes with everything in it.
        m_dir = fs::temp_directory_path() /
                ("tsfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

TEST_F(TsFileTest, WrittenFramesReadBackWithInfoAndHeader) {
    const std::string path = Path("s.svt");
    ASSERT_EQ(TsWriteFile(path.c_str(), 0, 25, seqfix::SvtFrames(3)), kTsOk);
    // Exactly one entry in the directory means the write left nothing beside the finished file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1)
        << "no temporary file is left";

    int period = -1, fps = -1, count = -1;
    ASSERT_EQ(TsGetFileInfo(path.c_str(), &period, &fps, &count), kTsOk);
    EXPECT_EQ(period, 0);
    EXPECT_EQ(fps, 25);
    EXPECT_EQ(count, 3);

    // The header fits the reader's room and leaves the rest of it alone.
    std::vector<std::uint8_t> room(kTsMaxFileHeader + 8, 0xAB);
    ASSERT_EQ(TsReadFileHeader(path.c_str(), room.data()), kTsOk);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(room.data()), 6), "ORXSVT");
    // The room is filled with 0xAB, so an untouched byte at kTsMinFileHeader shows the reader
    // copied no more than that many header bytes for this file.
    EXPECT_EQ(room[kTsMinFileHeader], 0xAB);

    std::vector<std::uint8_t> header(kTsFrameHeaderSize), pixels(kTsPixelBytes);
    ASSERT_EQ(TsReadFrame(path.c_str(), 2, header.data(), pixels.data()), kTsOk);
    EXPECT_EQ(header, seqfix::FrameHeader());
    for (int x : {0, 1, 319}) {
        // Row 239, column x, two bytes per pixel; the value is rebuilt low byte first.
        const std::size_t at = (std::size_t{239} * kTsWidth + x) * 2;
        EXPECT_EQ(pixels[at] | pixels[at + 1] << 8, seqfix::Value(2, x)) << x;
    }
}

TEST_F(TsFileTest, RefusesWhatIsNotAWholeSequence) {
    const std::string good = Path("good.svt");
    ASSERT_EQ(TsWriteFile(good.c_str(), 1, 0, seqfix::SvtFrames(2)), kTsOk);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Keeps the first size bytes of the good file and overwrites patch at offset at; an empty
    // patch only cuts the copy to size.
    auto variant = [&](const char* name, std::size_t at, const std::string& patch,
                       std::size_t size) {
        std::string b = bytes.substr(0, size);
        b.replace(at, patch.size(), patch);
        std::ofstream(Path(name), std::ios::binary) << b;
        return Path(name);
    };
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {Path("missing.svt"), kTsCannotOpen},
        {variant("magic.svt", 0, "ORXSVX", bytes.size()), kTsNotSequence},
        {variant("tiny.svt", 0, "", 20), kTsNotSequence},
        {variant("version.svt", 8, std::string("\x02\x00", 2), bytes.size()), kTsBadHeader},
        {variant("hsize.svt", 10, std::string("\x11\x04", 2), bytes.size()), kTsBadHeader},
        {variant("width.svt", 12, std::string("\x80\x02", 2), bytes.size()), kTsBadHeader},
        {variant("negative.svt", 24, "\xff\xff\xff\xff", bytes.size()), kTsBadHeader},
        {variant("short.svt", 0, "", bytes.size() - 1), kTsTruncated},
    };
    std::vector<std::uint8_t> header(kTsFrameHeaderSize), pixels(kTsPixelBytes);
    // Both readers must give the same code for every damaged or missing file, whether or not a
    // frame is asked for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int p, f, n;
        EXPECT_EQ(TsGetFileInfo(c.path.c_str(), &p, &f, &n), c.code);
        EXPECT_EQ(TsReadFrame(c.path.c_str(), 0, header.data(), pixels.data()), c.code);
    }
    // With two frames the valid indices are 0 and 1, so -1 and 2 are both out of range.
    for (int index : {-1, 2})
        EXPECT_EQ(TsReadFrame(good.c_str(), index, header.data(), pixels.data()), kTsBadIndex);
    EXPECT_EQ(TsReadFrame(good.c_str(), 0, nullptr, pixels.data()), kTsBadArgument);
}

TEST_F(TsFileTest, FailedWriteKeepsTheEarlierFile) {
    const std::string path = Path("keep.svt");
    ASSERT_EQ(TsWriteFile(path.c_str(), 0, 10, seqfix::SvtFrames(1)), kTsOk);
    auto bad = seqfix::SvtFrames(1);
    bad[0].values.pop_back();
    // The frame lacks one value, so the write is refused and the file written with 10 frames per
    // second must survive it.
    EXPECT_EQ(TsWriteFile(path.c_str(), 0, 5, bad), kTsBadArgument);
    // The directory does not exist, so opening the output fails.
    EXPECT_EQ(TsWriteFile(Path("no/such/dir.svt").c_str(), 0, 5, seqfix::SvtFrames(1)),
              kTsCannotWrite);
    int p, fps, n;
    ASSERT_EQ(TsGetFileInfo(path.c_str(), &p, &fps, &n), kTsOk);
    EXPECT_EQ(fps, 10);
}

} // namespace
