/*
 * Tests the core utility functions mostly through tables of cases, each checked against the
 * expected result with the input printed on failure. The cases cover path extensions, dew point,
 * rounding, colour conversion and distances, default-route detection, the performance counter, the
 * monetary decimal separator and launching a program without a shell. The two ShellExeWait tests
 * swap in their own message-box handler or child-wait hook and restore the previous one at the
 * end, so later tests get the originals back.
 */
#include "app/core/Utilities.h"
#include "app/core/MessageBox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>

namespace {
// A path ending in a slash, a name that already has an extension and an empty string all stay as
// they are; a dot in a directory name ("/d.x/") does not count as an extension, so ".txt" is still
// added.
TEST(Utilities, AddExtIfMissing) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/dir/", "/dir/"},
        {"notes", "notes.txt"},
        {"/d/notes.csv", "/d/notes.csv"},
        {"/d.x/notes", "/d.x/notes.txt"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string path = c.in;
        // AddExtIfMissing changes the string in place, so each case starts from a fresh copy of
        // its input.
        AddExtIfMissing(path, ".txt");
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(Utilities, CalcDewPoint) {
    EXPECT_DOUBLE_EQ(CalcDewPoint(20, 50), 9.3);
    EXPECT_DOUBLE_EQ(CalcDewPoint(20, 100), 20.0);
    // -300 itself is accepted, while -300.1 in the table below is refused, so the lower
    // temperature bound is inclusive.
    EXPECT_NE(CalcDewPoint(-300, 50), -1000);
    // -1000 is the no-value answer for humidity 0 or above 100, temperatures beyond the accepted
    // range, -237.7, NaN and infinities.
    const double noValue[][2] = {
        {20, 0},   {20, 100.5}, {-300.1, 50},   {1000.1, 50},    {-237.7, 50},
        {NAN, 50}, {20, NAN},   {INFINITY, 50}, {20, -INFINITY},
    };
    for (const auto& in : noValue)
        EXPECT_EQ(CalcDewPoint(in[0], in[1]), -1000) << in[0] << " " << in[1];
    // Near the pole of the formula the value stays finite or is refused.
    for (double t = -238.0; t < -237.4; t += 0.01)
        EXPECT_TRUE(std::isfinite(CalcDewPoint(t, 50)));
}

// Ties round toward negative infinity (2.5 gives 2, -2.5 gives -3), values beyond int saturate at
// its limits, and NaN gives 0.
TEST(Utilities, RoundNearestTiesGoDownAndNeverOverflow) {
    const struct {
        double in;
        int out;
    } cases[] = {
        {0.5, 0},
        {1.5, 1},
        {1.51, 2},
        {-0.5, -1},
        {2.5, 2},
        {-2.5, -3},
        {-1.49, -1},
        {7.0, 7},
        {1e20, std::numeric_limits<int>::max()},
        {-1e20, std::numeric_limits<int>::min()},
        {NAN, 0},
        {INFINITY, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundNearest(c.in), c.out) << c.in;
}

TEST(Utilities, ColoursDistancesAndFixedAnswers) {
    // The top byte is dropped and the low three bytes are reversed: 0xAA112233 gives 0x00332211.
    EXPECT_EQ(RgbQuadToColorRef(0xAA112233u), 0x00332211u);
    EXPECT_EQ(ColorRefToRgbQuad(RgbQuadToColorRef(0x00123456u)), 0x00123456u);
    EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5.0);
    // The x difference between INT_MIN and INT_MAX is 2^32 - 1 = 4294967295, which fits in no int,
    // so DistanceInt must not do its subtraction in int.
    EXPECT_DOUBLE_EQ(
        DistanceInt(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 0),
        4294967295.0);
}

TEST(Utilities, InternetMeansADefaultRouteOffLoopback) {
    const std::string v4Header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::string v6Default = "00000000000000000000000000000000 00 "
                                  "00000000000000000000000000000000 00 "
                                  "fe800000000000000000000000000001 00000400 00000001 00000000 "
                                  "00000003     eth0\n";
    const std::string v6LoopDefault = "00000000000000000000000000000000 00 "
                                      "00000000000000000000000000000000 00 "
                                      "00000000000000000000000000000000 ffffffff 00000001 00000000 "
                                      "00200200       lo\n";
    const std::string v6Net = "fe800000000000000000000000000000 40 "
                              "00000000000000000000000000000000 00 "
                              "00000000000000000000000000000000 00000100 00000001 00000000 "
                              "00000001     eth0\n";
    const struct {
        std::string v4, v6;
        // The cases expect a connection only from a zero destination with a zero mask or prefix on
        // an interface other than lo: the eth0 network routes and the lo default routes give
        // false.
        bool connected;
    } cases[] = {
        {v4Header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", true},
        {v4Header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", v6Net, false},
        {v4Header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", v6LoopDefault,
         false},
        {v4Header, v6Net + v6Default, true},
        // The first line is the header, never a route; missing tables give none.
        {"eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n", "", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        // The route tables are in-memory streams, so each result depends only on the case's text.
        std::istringstream v4(c.v4), v6(c.v6);
        EXPECT_EQ(HasDefaultRoute(v4, v6), c.connected) << c.v4 << c.v6;
    }
}

TEST(Utilities, PerfCounterMeasuresElapsedTime) {
    // The reading lies between two readings of the counter around it.
    double start = 0, before = 0, after = 0, elapsed = -1;
    // Taking before and after around PerfElapsedMs bounds its reading from both sides, whatever
    // the scheduler does in between.
    PerfCounterNow(start);
    PerfCounterNow(before);
    PerfElapsedMs(start, elapsed);
    PerfCounterNow(after);
    // Dividing nanosecond differences by 1e6 gives milliseconds, the unit PerfElapsedMs reports.
    EXPECT_GE(elapsed, (before - start) / 1e6);
    EXPECT_LE(elapsed, (after - start) / 1e6);
    // Counter units are nanoseconds: a start 3 s back reads at least 3000 ms.
    PerfElapsedMs(start - 3e9, elapsed);
    EXPECT_GE(elapsed, 3000.0);
    PerfElapsedMs(start + 1e18, elapsed);
    EXPECT_EQ(elapsed, 0.0) << "a start in the future is not a wrap";
}

TEST(Utilities, DecimalSeparatorFollowsTheMonetaryLocale) {
    // The string is copied because the pointer setlocale returns may be overwritten by the next
    // setlocale call.
    const std::string saved = std::setlocale(LC_MONETARY, nullptr);
    std::setlocale(LC_MONETARY, "C");
    EXPECT_EQ(GetDecimalSeparator(), ",") << "the C locale has none";
    // C.UTF-8 may not be installed; setlocale then returns null and that check is skipped.
    if (std::setlocale(LC_MONETARY, "C.UTF-8")) {
        EXPECT_EQ(GetDecimalSeparator(), ",");
    }
    std::setlocale(LC_MONETARY, saved.c_str());
}

TEST(Utilities, ShellExeWaitRunsWithoutShellAndReportsFailures) {
    std::vector<std::string> shown;
    // The handler records each text and answers IDOK, so no real dialog blocks the test.
    const auto previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        shown.push_back(text);
        return IDOK;
    });
    EXPECT_FALSE(ShellExeWait(""));
    EXPECT_TRUE(shown.empty()) << "an empty path is refused silently";

    namespace fs = std::filesystem;
    // The space, semicolon and "$(...)" in these names would run "touch pwned" if the path went
    // through a shell; the check further down expects no such file in the working directory.
    const fs::path dir = fs::path(::testing::TempDir()) / "orx shell;exe";
    fs::create_directories(dir);
    const fs::path script = dir / "tool $(touch pwned).sh";
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    fs::permissions(script, fs::perms::owner_all);
    int code = 0;
    // The script's exit status, 3, comes back through the optional out parameter.
    EXPECT_TRUE(ShellExeWait(script.string(), &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(fs::exists("pwned")) << "the path reaches no shell";

    EXPECT_FALSE(ShellExeWait((dir / "missing").string()));
    // Only the missing program showed a message; the empty path and the successful run showed
    // none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Modulo [" + (dir / "missing").string() + "] non avviato");
    // The previous handler goes back before the directory is removed, so later tests see the
    // original handler.
    SetMessageBoxHandler(previous);
    fs::remove_all(dir);
}

TEST(Utilities, ShellExeWaitLetsItsHookPollUntilTheProgramEnds) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "orx_wait_hook";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The program ends only once the hook has polled a few times and lets it go.
    const fs::path go = dir / "go";
    // Opening a FIFO blocks until the other end opens too, so the script's read waits until the
    // hook writes a line.
    ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
    const fs::path script = dir / "held.sh";
    std::ofstream(script) << "#!/bin/sh\nread line < '" << go.string() << "'\nexit 5\n";
    fs::permissions(script, fs::perms::owner_all);
    int polls = 0;
    // The hook gets a predicate that says whether the child has ended; this one writes to the FIFO
    // on its third poll, and only then can the script exit.
    const auto previous = SetChildWaitHook([&](const std::function<bool()>& ended) {
        while (!ended()) {
            if (++polls == 3)
                std::ofstream(go) << "go\n"; // waits for the program to open its end
            std::this_thread::yield();
        }
    });
    int code = 0;
    EXPECT_TRUE(ShellExeWait(script.string(), &code));
    EXPECT_EQ(code, 5) << "the status survives the polling";
    // At least three polls show the wait went through the hook rather than a blocking wait.
    EXPECT_GE(polls, 3) << "the hook waited, not waitpid";

    // A hook that gives up early still leaves no zombie and the right status.
    const fs::path quick = dir / "quick.sh";
    std::ofstream(quick) << "#!/bin/sh\nexit 6\n";
    fs::permissions(quick, fs::perms::owner_all);
    // This hook returns at once without polling; ShellExeWait is still expected to return the
    // child's status, 6.
    SetChildWaitHook([](const std::function<bool()>&) {});
    code = 0;
    EXPECT_TRUE(ShellExeWait(quick.string(), &code));
    EXPECT_EQ(code, 6);
    // The previous hook is restored so later tests wait normally.
    SetChildWaitHook(previous);
    fs::remove_all(dir);
}
} // namespace
