/*
 * Checks that the program's readers refuse hostile files before allocating memory for them. The
 * test builds small files that claim far more than they hold: ZIP packages of deflated zeros, a
 * TIFF and a JPEG that claim 16000 x 16000 pictures, a 3 GB sparse JPEG, and a sparse radiometric
 * file. It writes them to a temporary directory and runs the external probe once per case through
 * Probe. Each run must exit with status 0, print the expected refusal, and report a peak resident
 * size above zero and below kPeakLimitKb.
 */
#include "app/imaging/ByteOrder.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

// Passed to posix_spawn so the probe inherits this process's environment.
extern char** environ;

namespace {

// Small hostile files that declare far more than they hold. Each is opened by
// the reader it aims at in a process of its own, whose peak resident size must
// stay under 512 MB. Under AddressSanitizer that size also counts the shadow
// of touched memory and freed blocks held back, so it only errs high: what
// passes there passes in a plain build.
constexpr long kPeakLimitKb = 512 * 1024;

struct ProbeRun {
    std::string output;
    // Stays 0 if the spawn or wait fails, and becomes -1 when the output holds no "peak " line;
    // either way the test's EXPECT_GT check fails.
    long peakKb = 0;
    // Raw waitpid status; stays -1 when no child was waited for.
    int status = -1;
};

// Runs the probe as "measure kind path" with its standard output sent to kind.out, waits for it,
// then returns its output, exit status and reported peak.
ProbeRun Probe(const TempDir& dir, const std::string& kind, const std::string& path) {
    const std::string log = (dir / (kind + ".out")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 goes to the log, truncated, so that cases sharing a kind never read an earlier
    // run's output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = ORX_LIMITS_PROBE;
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("measure"),
                            const_cast<char*>(kind.c_str()), const_cast<char*>(path.c_str()),
                            nullptr};
    ProbeRun run;
    pid_t pid = 0;
    // posix_spawn takes the program as a path and does not search PATH.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    if (waitpid(pid, &run.status, 0) != pid)
        return run;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    // The last "peak " is taken, and stol reads the number after it: "...peak 20480" gives 20480.
    const std::size_t peak = run.output.rfind("peak ");
    run.peakKb = peak == std::string::npos ? -1 : std::stol(run.output.substr(peak + 5));
    return run;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Appends the value's sizeof bytes to out, written by StoreLE.
template <class T> void Put(std::vector<std::uint8_t>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    StoreLE(out.data() + at, value);
}

// A package of parts of zeros, each stored deflated: a few kilobytes that
// inflate to partSize each.
std::vector<std::uint8_t> ZeroPackage(int parts, std::uint32_t partSize) {
    // One 1 MiB block of zeros is fed in chunks: a 40 MiB part takes 40 chunks for the CRC and 40
    // for deflate.
    std::vector<std::uint8_t> zeros(1u << 20, 0);
    std::uint32_t crc = 0;
    for (std::uint32_t left = partSize; left > 0;) {
        const std::uint32_t n = std::min<std::uint32_t>(left, zeros.size());
        crc = static_cast<std::uint32_t>(crc32(crc, zeros.data(), n));
        left -= n;
    }
    z_stream z{};
    // Negative window bits give raw deflate, as ZIP stores it, with no zlib header or trailer.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    // deflateBound sizes one buffer for the whole stream, so the output never has to be drained
    // between calls.
    std::vector<std::uint8_t> packed(deflateBound(&z, partSize));
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    for (std::uint32_t left = partSize; left > 0;) {
        const std::uint32_t n = std::min<std::uint32_t>(left, zeros.size());
        z.next_in = zeros.data();
        z.avail_in = n;
        left -= n;
        // Z_FINISH only with the last chunk ends the stream.
        deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);

    std::vector<std::uint8_t> out, central;
    // Every part shares the same packed data and CRC; only the name differs.
    for (int i = 0; i < parts; ++i) {
        const std::string name = "word/part" + std::to_string(i) + ".xml";
        // The local header's position, which the central directory entry records.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // Writes a local header, or with local false a central directory entry, which adds the
        // version made by, comment, disk and attribute fields and the local header offset.
        auto header = [&](std::vector<std::uint8_t>& v, bool local) {
            Put<std::uint32_t>(v, local ? 0x04034b50 : 0x02014b50);
            if (!local)
                Put<std::uint16_t>(v, 20);
            Put<std::uint16_t>(v, 20);
            Put<std::uint16_t>(v, 0);
            // Method 8 is deflate; the time and date that follow are left at zero.
            Put<std::uint16_t>(v, 8);
            Put<std::uint32_t>(v, 0);
            Put<std::uint32_t>(v, crc);
            Put<std::uint32_t>(v, static_cast<std::uint32_t>(packed.size()));
            Put<std::uint32_t>(v, partSize);
            Put<std::uint16_t>(v, static_cast<std::uint16_t>(name.size()));
            Put<std::uint16_t>(v, 0);
            if (!local) {
                Put<std::uint16_t>(v, 0);
                Put<std::uint16_t>(v, 0);
                Put<std::uint16_t>(v, 0);
                Put<std::uint32_t>(v, 0);
                Put<std::uint32_t>(v, offset);
            }
            v.insert(v.end(), name.begin(), name.end());
        };
        header(out, true);
        out.insert(out.end(), packed.begin(), packed.end());
        header(central, false);
    }
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // End of central directory record: disk numbers, entry counts on this disk and in total,
    // directory size and offset, and an empty comment.
    Put<std::uint32_t>(out, 0x06054b50);
    Put<std::uint32_t>(out, 0);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(parts));
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(parts));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(central.size()));
    Put<std::uint32_t>(out, centralAt);
    Put<std::uint16_t>(out, 0);
    return out;
}

// An RGB TIFF whose one strip claims the whole 16000 x 16000 picture while the
// file holds a kilobyte of it.
std::vector<std::uint8_t> HugeTiff(std::uint16_t compression) {
    constexpr std::uint32_t kSide = 16000;
    // "II" with 42 marks a little-endian TIFF; the first directory starts at offset 8.
    std::vector<std::uint8_t> out{'I', 'I', 42, 0};
    Put<std::uint32_t>(out, 8);
    const std::uint16_t entries = 9;
    // The nine entries end at 8 + 2 + 9 * 12 + 4 = 122, where the three bits-per-sample values go,
    // so the pixel data starts at 128.
    const std::uint32_t bitsAt = 8 + 2 + entries * 12 + 4;
    const std::uint32_t dataAt = bitsAt + 6;
    Put<std::uint16_t>(out, entries);
    auto tag = [&](std::uint16_t id, std::uint16_t type, std::uint32_t count, std::uint32_t v) {
        Put<std::uint16_t>(out, id);
        Put<std::uint16_t>(out, type);
        Put<std::uint32_t>(out, count);
        // A single SHORT sits in the first two bytes of the 4-byte value field.
        if (type == 3 && count == 1) {
            Put<std::uint16_t>(out, static_cast<std::uint16_t>(v));
            Put<std::uint16_t>(out, 0);
        } else {
            Put<std::uint32_t>(out, v);
        }
    };
    // Tags in ascending order: width, length, bits per sample (at bitsAt), compression, RGB
    // photometric, strip offset, three samples, one strip of every row, and a byte count of 16000
    // * 16000 * 3 = 768,000,000.
    tag(256, 4, 1, kSide);
    tag(257, 4, 1, kSide);
    tag(258, 3, 3, bitsAt);
    tag(259, 3, 1, compression);
    tag(262, 3, 1, 2);
    tag(273, 4, 1, dataAt);
    tag(277, 3, 1, 3);
    tag(278, 4, 1, kSide);
    tag(279, 4, 1, kSide * kSide * 3);
    // A next-directory offset of 0 ends the chain.
    Put<std::uint32_t>(out, 0);
    for (int i = 0; i < 3; ++i)
        Put<std::uint16_t>(out, 8);
    // These 1024 bytes are all the pixel data the file holds.
    out.resize(out.size() + 1024, 0x55);
    return out;
}

// A small real JPEG whose frame header is changed to 16000 x 16000: its scan
// data ends after a few hundred bytes.
std::vector<std::uint8_t> HugeJpeg(const TempDir& dir) {
    // A real 16 x 16 image is saved so that the stream is valid except for the size written into
    // it.
    CxImage small;
    EXPECT_TRUE(small.Create(16, 16, 24));
    const std::string path = (dir / "small.jpg").string();
    EXPECT_TRUE(small.Save(path, kFormatJpg));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Searches for the FF C0 frame marker; the bound keeps bytes up to i + 8 inside the file.
    for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
            // After the marker come a 2-byte length and a precision byte, then the height at i + 5
            // and the width at i + 7, each big-endian: 16000 is written as 62, 128.
            for (std::size_t at : {i + 5, i + 7}) {
                bytes[at] = 16000 >> 8;
                bytes[at + 1] = 16000 & 0xFF;
            }
            return bytes;
        }
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

// A valid radiometric image with an 8192 x 8192 matrix: the IR writer cannot
// take it doubled. The matrix is a hole in a sparse file.
void HugeBmt(const std::string& path) {
    constexpr std::uint32_t kSide = 8192;
    std::vector<std::uint8_t> head;
    Put<std::uint64_t>(head, 1);
    Put<std::uint64_t>(head, 0);
    Put<float>(head, 20.0f);
    Put<float>(head, 0.95f);
    Put<float>(head, 40.0f);
    Put<std::uint16_t>(head, 0);
    Put<std::uint16_t>(head, 0);
    Put<std::uint8_t>(head, 0xFF);
    Put<std::uint32_t>(head, kSide);
    Put<std::uint32_t>(head, kSide);
    // 8192 * 8192 values of 4 bytes each make 268,435,456 bytes, after a 41-byte head.
    const std::uint64_t values = std::uint64_t{kSide} * kSide * 4;
    const auto length = static_cast<std::uint32_t>(head.size() + values);
    std::vector<std::uint8_t> zeros(1u << 20, 0);
    // The CRC covers the head and then the matrix as zeros, which is what the hole reads as: 256
    // blocks of 1 MiB.
    auto crc = crc32(0L, head.data(), static_cast<uInt>(head.size()));
    for (std::uint64_t left = values; left > 0; left -= zeros.size())
        crc = crc32(crc, zeros.data(), static_cast<uInt>(zeros.size()));
    std::vector<std::uint8_t> start{'T', 'S', 'T', 'B', 'M', 'T', '0', '1'};
    Put<std::uint32_t>(start, length);
    start.insert(start.end(), head.begin(), head.end());
    std::vector<std::uint8_t> end;
    Put<std::uint32_t>(end, static_cast<std::uint32_t>(crc));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The 53 bytes of tag, length and head come first; the CRC is written past the matrix, which
    // is left as a hole.
    const off_t endAt = static_cast<off_t>(start.size() + values);
    EXPECT_EQ(::pwrite(fd, start.data(), start.size(), 0), ssize_t(start.size()));
    EXPECT_EQ(::pwrite(fd, end.data(), end.size(), endAt), ssize_t(end.size()));
    ::close(fd);
}

TEST(ResourceLimits, HostileFilesAreRefusedBeforeTheyTakeMemory) {
    TempDir dir;
    const auto file = [&](const std::string& name) { return (dir / name).string(); };
    // 16 parts of 40 MiB inflate to 640 MiB, over the 256 MB the message names; the single 100 MiB
    // part below exceeds 64 MB.
    WriteFile(file("many.dotx"), ZeroPackage(16, 40u << 20));
    WriteFile(file("big-part.dotx"), ZeroPackage(1, 100u << 20));
    // Compression 1 stores the strip uncompressed, and 8 deflates it; both must be refused for
    // their size.
    WriteFile(file("strip.tif"), HugeTiff(1));
    WriteFile(file("deflate.tif"), HugeTiff(8));
    WriteFile(file("cut.jpg"), HugeJpeg(dir));
    {
        // Three gigabytes that take no disk: a JPEG's first bytes and a hole.
        std::vector<std::uint8_t> jpeg = HugeJpeg(dir);
        WriteFile(file("huge.jpg"), jpeg);
        // Extending the file to 3 GiB adds a hole after the JPEG bytes.
        ASSERT_EQ(::truncate(file("huge.jpg").c_str(), off_t{3} << 30), 0);
    }
    HugeBmt(file("big.bmt"));

    // kind selects the probe's mode; says is a substring its output must contain.
    struct Case {
        const char* kind;
        const char* name;
        const char* says;
    } const cases[] = {
        {"word", "many.dotx", "holds more than 256 MB once inflated"},
        {"word", "big-part.dotx", "is larger than 64 MB"},
        {"thumb", "huge.jpg", "refused: file too large"},
        {"load", "strip.tif", "bytes of pixel data cannot hold a 16000 x 16000 picture"},
        {"load", "deflate.tif", "bytes of pixel data cannot hold a 16000 x 16000 picture"},
        {"load", "cut.jpg", "bytes of picture data cannot hold a 16000 x 16000 picture"},
        {"thumb", "cut.jpg", "bytes of picture data cannot hold a 16000 x 16000 picture"},
        {"dremlo", "big.bmt",
         "ERRORE APERTURA FILE : temperature matrix of 8192 x 8192 values, more than 33554432: "
         "doubled to 16384 x 16384 it would exceed the 134217728 pixels an IR file holds\n"
         "exit 1"},
    };
    // Each case runs in its own process, so each peak measures only that reader.
    for (const Case& c : cases) {
        const ProbeRun run = Probe(dir, c.kind, file(c.name));
        // A crash or signal stops the test here and shows what the probe printed.
        ASSERT_TRUE(WIFEXITED(run.status)) << c.kind << " " << c.name << ": " << run.output;
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << c.kind << " " << c.name;
        EXPECT_NE(run.output.find(c.says), std::string::npos)
            << c.kind << " " << c.name << ": " << run.output;
        EXPECT_GT(run.peakKb, 0) << c.kind << " " << c.name;
        EXPECT_LT(run.peakKb, kPeakLimitKb) << c.kind << " " << c.name;
    }
}

} // namespace
