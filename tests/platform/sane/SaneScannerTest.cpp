/*
 * Drives SaneScanner against SANE's test backend. A suite-wide setup points SANE at a private
 * configuration that loads only that backend, with one device, and each test runs between Init and
 * Exit. The Scan helper puts a fixed set of backend options before the test's own, gathers the
 * pages handed to the callback and expects no error. The tests cover device listing, how frames of
 * each mode and depth become pages of 8-bit samples, feeder versus flatbed batches, and cancelling
 * from inside the page callback on the same thread or another.
 */
#include "platform/sane/SaneScanner.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// SANE's own test backend, alone in a configuration folder of this process's:
// test processes run side by side would otherwise rewrite the files while
// another's backend reads them.
class Scanner : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto dir = std::filesystem::path(::testing::TempDir()) /
                         ("orx_sane_config_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "dll.conf") << "test\n";
        std::ofstream(dir / "test.conf") << "number_of_devices 1\n";
        // Overwrite is 1, and this runs before any SetUp calls Init, so the backend reads this
        // folder's files.
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        // The backend keeps a few buffers it never frees; held loaded, its leaks
        // keep their module name for the sanitizer's list of system leaks.
        dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE);
    }
    // A failed Init aborts the test body, but gtest still runs TearDown, which calls Exit.
    void SetUp() override { ASSERT_TRUE(scanner.Init()); }
    void TearDown() override { scanner.Exit(); }

    // The backend keeps option values from one opening to the next: every
    // scan starts from the same ones.
    static SaneScanner::Options With(const SaneScanner::Options& options) {
        SaneScanner::Options all = {
            {"mode", "Gray"},      {"depth", "8"},           {"three-pass", "no"},
            {"source", "Flatbed"}, {"test-picture", "Grid"}, {"read-delay", "no"},
            {"read-limit", "no"},  {"resolution", "50"},     {"tl-x", "0"},
            {"tl-y", "0"},         {"br-x", "30"},           {"br-y", "20"}};
        // Overrides are appended rather than merged, so a name can appear twice. The tests rely on
        // the later entry taking effect, for example {"mode", "Color"} after the default "Gray".
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }
    std::vector<ScannedImage> Scan(const SaneScanner::Options& options,
                                   SaneScanner::Result* result = nullptr) {
        std::vector<ScannedImage> pages;
        const SaneScanner::Result r = scanner.Scan(
            {}, With(options), [&](ScannedImage&& page) { pages.push_back(std::move(page)); });
        if (result)
            *result = r;
        EXPECT_TRUE(r.error.empty()) << r.error;
        return pages;
    }

    SaneScanner scanner;
};

TEST_F(Scanner, ListsTheTestDevice) {
    std::string error;
    const auto devices = scanner.ListDevices(&error);
    ASSERT_EQ(devices.size(), 1u) << error;
    // rfind from position 0 is a prefix test: the name must begin with "test:".
    EXPECT_EQ(devices[0].rfind("test:", 0), 0u);
}

TEST_F(Scanner, FramesOfEveryKindBecomeOnePage) {
    const struct {
        const char* what;
        SaneScanner::Options options;
        int channels;
    } cases[] = {
        {"grey", {{"mode", "Gray"}, {"depth", "8"}}, 1},
        {"colour", {{"mode", "Color"}, {"depth", "8"}}, 3},
        {"three passes", {{"mode", "Color"}, {"three-pass", "yes"}}, 3},
        {"16 bits", {{"mode", "Gray"}, {"depth", "16"}}, 1},
        {"1 bit", {{"mode", "Gray"}, {"depth", "1"}}, 1},
        {"unknown names skipped", {{"no-such-option", "9"}, {"mode", "Gray"}}, 1},
    };
    for (const auto& c : cases) {
        SaneScanner::Result r;
        const auto pages = Scan(c.options, &r);
        ASSERT_EQ(pages.size(), 1u) << c.what;
        EXPECT_EQ(r.pages, 1) << c.what;
        const ScannedImage& p = pages[0];
        EXPECT_EQ(p.channels, c.channels) << c.what;
        EXPECT_GT(p.width, 10) << c.what;
        EXPECT_GT(p.height, 10) << c.what;
        // Each depth comes back as one byte per sample: the buffer is width × height × channels.
        // So 16-bit samples are narrowed, 1-bit samples are widened, and three-pass colour arrives
        // as a single 3-channel page. The unknown option name must be skipped, since Scan expects
        // an empty error.
        EXPECT_EQ(p.pixels.size(), std::size_t(p.width) * p.height * p.channels) << c.what;
    }
}

TEST_F(Scanner, SamplesKeepTheirMeaningAtEveryDepth) {
    for (const char* depth : {"1", "8", "16"}) {
        // Solid black must map to 0 and solid white to 255 at every depth, including 1 bit, where
        // a set bit means black.
        auto black = Scan({{"mode", "Gray"}, {"depth", depth}, {"test-picture", "Solid black"}});
        auto white = Scan({{"mode", "Gray"}, {"depth", depth}, {"test-picture", "Solid white"}});
        ASSERT_EQ(black.size(), 1u);
        ASSERT_EQ(white.size(), 1u);
        const auto& b = black[0].pixels;
        const auto& w = white[0].pixels;
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](auto v) { return v == 0; })) << depth;
        EXPECT_TRUE(std::all_of(w.begin(), w.end(), [](auto v) { return v == 255; })) << depth;
    }
    // 0x80 sets only the first pixel of byte 0, and 0x01 only the last pixel of byte 1, which is
    // pixel 15. Pixel 1 is clear and reads as white.
    const std::uint8_t bits[] = {0x80, 0x01};
    EXPECT_EQ(SaneSampleTo8(bits, 0, 1), 0) << "the leftmost pixel is the top bit; set is black";
    EXPECT_EQ(SaneSampleTo8(bits, 1, 1), 255);
    EXPECT_EQ(SaneSampleTo8(bits, 15, 1), 0);
}

TEST_F(Scanner, AFeederGoesOnUntilItIsEmptyAFlatbedGivesOnePage) {
    EXPECT_EQ(Scan({{"source", "Flatbed"}}).size(), 1u);
    SaneScanner::Result r;
    // The feeder batch here ends after ten sheets, while the flatbed scan stops after one page
    // without the caller asking.
    EXPECT_EQ(Scan({{"source", "Automatic Document Feeder"}}, &r).size(), 10u);
    EXPECT_EQ(r.pages, 10);
    EXPECT_FALSE(r.cancelled);
}

TEST_F(Scanner, CancelStopsTheBatch) {
    int seen = 0;
    SaneScanner::Result r =
        scanner.Scan({}, With({{"source", "Automatic Document Feeder"}}), [&](ScannedImage&&) {
            // Cancelling inside the second page's callback means no third page follows. The Result
            // reports cancelled with two pages.
            if (++seen == 2)
                scanner.Cancel();
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.pages, 2);

    // From another thread while the batch runs: the scan holds the session,
    // the cancel must not wait for it.
    seen = 0;
    r = scanner.Scan({}, With({{"source", "Automatic Document Feeder"}}), [&](ScannedImage&&) {
        if (++seen == 1)
            std::thread([this] { scanner.Cancel(); }).join();
    });
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(seen, 1);
    // A cancel is not reported as an error.
    EXPECT_TRUE(r.error.empty()) << r.error;
}

} // namespace
