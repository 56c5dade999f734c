#include "app/imaging/RegularFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

// A reading of a large file looks at its stop between reads, so a caller that
// no longer wants the file (a browser moved on) is not held for the whole of
// it; a stop never asked reads the file whole.
TEST(RegularFile, AStopEndsTheReadingOfALargeFileBeforeItsEnd) {
    TempDir dir;
    const std::string path = (dir / "large.raw").string();
    constexpr std::uint64_t kSize = std::uint64_t{64} << 20;
    { std::ofstream(path, std::ios::binary) << 'x'; }
    std::filesystem::resize_file(path, kSize);

    const struct {
        const char* what;
        int stopAtLook; // the look at which the stop is asked; 0 for never
        regular_file::Status status;
    } cases[] = {
        {"never stopped", 0, regular_file::Status::Ok},
        {"stopped before the first read", 1, regular_file::Status::Stopped},
        {"stopped after the first read", 2, regular_file::Status::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int looks = 0;
        std::vector<char> bytes;
        const regular_file::Result r =
            regular_file::Read(path, kSize, bytes, true, [&] { return ++looks == c.stopAtLook; });
        EXPECT_EQ(r.status, c.status);
        if (c.status == regular_file::Status::Ok) {
            EXPECT_EQ(bytes.size(), kSize);
            EXPECT_EQ(bytes.front(), 'x');
        } else {
            EXPECT_EQ(looks, c.stopAtLook);
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(r.Reason(), "operation cancelled");
        }
    }
}
