#include "app/core/Utilities.h"
#include "app/core/MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

namespace {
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
        AddExtIfMissing(path, ".txt");
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(Utilities, CalcDewPoint) {
    EXPECT_DOUBLE_EQ(CalcDewPoint(20, 50), 9.3);
    EXPECT_DOUBLE_EQ(CalcDewPoint(20, 100), 20.0);
    EXPECT_NE(CalcDewPoint(-300, 50), -1000);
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
    EXPECT_EQ(RgbQuadToColorRef(0xAA112233u), 0x00332211u);
    EXPECT_EQ(ColorRefToRgbQuad(RgbQuadToColorRef(0x00123456u)), 0x00123456u);
    EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(
        DistanceInt(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 0),
        4294967295.0);
    EXPECT_TRUE(IsWordInstalled());
    EXPECT_TRUE(IsExcelInstalled());
    EXPECT_TRUE(IsWindowsMajor6());
    (void)IsInternetConnected(); // answers without sending anything
}

TEST(Utilities, PerfCounterMeasuresElapsedTime) {
    double start = 0, first = -1, elapsed = -1;
    PerfCounterNow(start);
    PerfElapsedMs(start, first);
    EXPECT_GE(first, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PerfElapsedMs(start, elapsed);
    EXPECT_GE(elapsed, first + 19.0);
    // Counter units are nanoseconds: a start 3 s back reads at least 3000 ms.
    PerfElapsedMs(start - 3e9, elapsed);
    EXPECT_GE(elapsed, 3000.0);
    PerfElapsedMs(start + 1e18, elapsed);
    EXPECT_EQ(elapsed, 0.0) << "a start in the future is not a wrap";
}

TEST(Utilities, DecimalSeparatorFollowsTheMonetaryLocale) {
    const std::string saved = std::setlocale(LC_MONETARY, nullptr);
    std::setlocale(LC_MONETARY, "C");
    EXPECT_EQ(GetDecimalSeparator(), ",") << "the C locale has none";
    if (std::setlocale(LC_MONETARY, "C.UTF-8"))
        EXPECT_EQ(GetDecimalSeparator(), ",");
    std::setlocale(LC_MONETARY, saved.c_str());
}

TEST(Utilities, ShellExeWaitRunsWithoutShellAndReportsFailures) {
    std::vector<std::string> shown;
    const auto previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        shown.push_back(text);
        return IDOK;
    });
    EXPECT_FALSE(ShellExeWait(""));
    EXPECT_TRUE(shown.empty()) << "an empty path is refused silently";

    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "orx shell;exe";
    fs::create_directories(dir);
    const fs::path script = dir / "tool $(touch pwned).sh";
    std::ofstream(script) << "#!/bin/sh\nexit 3\n";
    fs::permissions(script, fs::perms::owner_all);
    int code = 0;
    EXPECT_TRUE(ShellExeWait(script.string(), &code));
    EXPECT_EQ(code, 3);
    EXPECT_FALSE(fs::exists("pwned")) << "the path reaches no shell";

    EXPECT_FALSE(ShellExeWait((dir / "missing").string()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Modulo [" + (dir / "missing").string() + "] non avviato");
    SetMessageBoxHandler(previous);
    fs::remove_all(dir);
}

TEST(Utilities, ShellExeWaitLetsItsHookPollUntilTheProgramEnds) {
    namespace fs = std::filesystem;
    const fs::path script = fs::path(::testing::TempDir()) / "orx_wait_hook.sh";
    std::ofstream(script) << "#!/bin/sh\nsleep 0.2\nexit 5\n";
    fs::permissions(script, fs::perms::owner_all);
    int polls = 0;
    const auto previous = SetChildWaitHook([&](const std::function<bool()>& ended) {
        while (!ended()) {
            ++polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    int code = 0;
    EXPECT_TRUE(ShellExeWait(script.string(), &code));
    EXPECT_EQ(code, 5) << "the status survives the polling";
    EXPECT_GT(polls, 3) << "the hook waited, not waitpid";

    // A hook that gives up early still leaves no zombie and the right status.
    SetChildWaitHook([](const std::function<bool()>&) {});
    code = 0;
    EXPECT_TRUE(ShellExeWait(script.string(), &code));
    EXPECT_EQ(code, 5);
    SetChildWaitHook(previous);
    fs::remove(script);
}
} // namespace
