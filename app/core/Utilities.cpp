/*
 * Gathers small helpers: a dew point by the Magnus formula rounded through RoundNearest,
 * steady-clock timing, locale and route probes, and byte swaps for colours. It also covers
 * starting a program and waiting for it through an optional hook, tracing switched by the
 * environment, and number parsing that does not depend on the locale. The wait hook and the trace
 * flag are process-wide state, set through SetChildWaitHook and SetDebugTraceEnabled.
 */
#include "app/core/Utilities.h"

#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {
// The flag is read from the environment once, at static initialisation. Being atomic, it can be
// changed later by SetDebugTraceEnabled from any thread.
std::atomic<bool> g_traceOn{std::getenv("ORX_DEBUG_TRACE") != nullptr};
ChildWaitHook g_childWait;

// Saturates to the int32 range, and NaN gives 0, so the cast only ever sees a value it can
// represent.
std::int32_t ClampToInt(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(v))
        return 0;
    if (v <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (v >= hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

} // namespace

void AddExtIfMissing(std::string& path, std::string_view ext) {
    const CFileName name(path);
    if (name.GetExtension().empty() && !name.GetFileTitle().empty())
        path += ext;
}

// Example: t = 20 and rh = 50 give g ≈ 0.647 and dew ≈ 9.25, which rounds through 92.5 to 93 and
// is returned as 9.3.
double CalcDewPoint(double t, double rh) {
    constexpr double kNoValue = -1000.0;
    if (!std::isfinite(t) || !std::isfinite(rh) || rh <= 0 || rh > 100 || t > 1000 || t < -300)
        return kNoValue;
    // Near -237.7 degrees the Magnus terms blow up; such a point has no dew point.
    const double g = 17.27 * t / (237.7 + t) + std::log(rh / 100.0);
    const double dew = 237.7 * g / (17.27 - g);
    // This bound keeps dew * 10 inside RoundNearest's 32-bit range, so clamping cannot distort the
    // result.
    if (!std::isfinite(g) || !std::isfinite(dew) || std::fabs(dew * 10) >= 2147483647.0)
        return kNoValue;
    return RoundNearest(dew * 10) / 10.0;
}

void PerfCounterNow(double& now) {
    now = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

void PerfElapsedMs(double start, double& elapsedMs) {
    double now = 0;
    PerfCounterNow(now);
    // The steady clock never wraps: a start that is not in the past gives 0.
    elapsedMs = now > start ? (now - start) / 1e6 : 0.0;
}

std::string GetDecimalSeparator() {
    const std::lconv* lc = std::localeconv();
    if (lc == nullptr || lc->mon_decimal_point == nullptr || *lc->mon_decimal_point == '\0')
        return ",";
    return lc->mon_decimal_point;
}

bool IsWordInstalled() {
    return true;
}
bool IsExcelInstalled() {
    return true;
}
bool IsWindowsMajor6() {
    return true;
}
bool IsInternetConnected() {
    std::ifstream v4("/proc/net/route"), v6("/proc/net/ipv6_route");
    return HasDefaultRoute(v4, v6);
}

// The IPv4 table starts with a header line, then one route per line: interface first, hex
// destination second. A destination of all zeros is a default route. The IPv6 table is read only
// if IPv4 has none; its lines start with a 32-digit destination and a prefix length, and loopback
// lines are excluded by searching the line for " lo".
bool HasDefaultRoute(std::istream& v4, std::istream& v6) {
    std::string line;
    std::getline(v4, line); // header
    while (std::getline(v4, line)) {
        std::istringstream fields(line);
        std::string iface, destination;
        if (fields >> iface >> destination && destination == "00000000" && iface != "lo")
            return true;
    }
    while (std::getline(v6, line)) {
        std::istringstream fields(line);
        std::string dest, destLen;
        if (fields >> dest >> destLen && destLen == "00" && dest == std::string(32, '0') &&
            line.find(" lo") == std::string::npos)
            return true;
    }
    return false;
}

std::uint32_t RgbQuadToColorRef(std::uint32_t c) {
    // Swaps the lowest and the third byte, keeps the second and drops the highest: 0x11223344
    // becomes 0x00443322. The swap undoes itself, which is why ColorRefToRgbQuad reuses it.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

std::uint32_t ColorRefToRgbQuad(std::uint32_t c) {
    return RgbQuadToColorRef(c);
}

bool ShellExeWait(const std::string& programPath, int* exitCode) {
    DebugTrace("ShellExeWait %s()\n", programPath.c_str());
    if (programPath.empty())
        return false;
    pid_t pid = 0;
    // argv holds only the path, and the child inherits this process's environment.
    char* argv[] = {const_cast<char*>(programPath.c_str()), nullptr};
    if (::posix_spawn(&pid, programPath.c_str(), nullptr, nullptr, argv, environ) != 0) {
        char text[512];
        std::snprintf(text, sizeof text, "Modulo [%s] non avviato", programPath.c_str());
        ShowMessageBox(text, MB_OK);
        return false;
    }
    int status = 0;
    bool failed = false;
    // True once the child has been collected (or cannot be waited for).
    auto ended = [&](bool block) {
        for (;;) {
            const pid_t got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
            if (got == pid)
                return true;
            if (got == 0)
                return false;
            if (errno != EINTR) {
                failed = true;
                return true;
            }
        }
    };
    if (g_childWait) {
        bool done = false;
        // done keeps a true answer so that the child, once collected, is never waited for a second
        // time.
        g_childWait([&] { return done || (done = ended(false)); });
        if (!done)
            ended(true); // the hook gave up early: the child is still collected
    } else {
        ended(true);
    }
    // A failed wait gives an exitCode of -1, yet the function still returns true because the child
    // was started.
    if (failed)
        status = -1;
    if (exitCode != nullptr) {
        if (status != -1 && WIFEXITED(status))
            *exitCode = WEXITSTATUS(status);
        else if (status != -1 && WIFSIGNALED(status))
            *exitCode = 128 + WTERMSIG(status);
        else
            *exitCode = -1;
    }
    return true;
}

// Returns the previous hook so the caller can put it back later.
ChildWaitHook SetChildWaitHook(ChildWaitHook hook) {
    std::swap(hook, g_childWait);
    return hook;
}

void SetDebugTraceEnabled(bool on) {
    g_traceOn = on;
}

void DebugTrace(const char* format, ...) {
    if (!g_traceOn)
        return;
    std::va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

double Distance(double x1, double y1, double x2, double y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

double DistanceInt(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // Differences in double: two far-apart 32-bit values must not overflow.
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    return std::sqrt(dx * dx + dy * dy);
}

std::int32_t RoundNearest(double x) {
    if (std::isnan(x))
        return 0;
    // Picks by distance to ceil and floor; on a tie x - f equals c - x and the floor wins, so 2.5
    // gives 2 and -2.5 gives -3. Beyond the range both values clamp to the same bound.
    const std::int32_t c = ClampToInt(std::ceil(x));
    const std::int32_t f = ClampToInt(std::floor(x));
    return (x - f > c - x) ? c : f;
}

// Whitespace and one '+' are skipped first because from_chars accepts neither. Texts like "nan" or
// "inf" do parse, but they come back as 0.
double ParseLeadingDouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
    return r.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}
