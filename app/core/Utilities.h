#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

// Appends ext (with its dot) when the path has a file title and no extension.
void AddExtIfMissing(std::string& path, std::string_view ext);

// Dew point in degrees Celsius by the Magnus formula, rounded to one decimal;
// -1000 when the inputs are out of range or the formula has no finite value.
double CalcDewPoint(double temperatureC, double humidityPercent);

// Monotonic high-resolution time in nanoseconds, and milliseconds since such a value.
void PerfCounterNow(double& now);
void PerfElapsedMs(double start, double& elapsedMs);

// The user's monetary decimal separator; "," when the locale has none.
std::string GetDecimalSeparator();

// Office documents are written by our own writers, so both are always available.
bool IsWordInstalled();
bool IsExcelInstalled();

// The program behaves as on the systems it was designed for.
bool IsWindowsMajor6();

// True when the machine has a default route; answers at once, sends nothing.
bool IsInternetConnected();
// Whether the kernel's routing tables (/proc/net/route, /proc/net/ipv6_route)
// hold a default route on an interface other than loopback.
bool HasDefaultRoute(std::istream& ipv4Routes, std::istream& ipv6Routes);

// Blue-green-red order to red-green-blue order and back; the highest byte is cleared.
std::uint32_t RgbQuadToColorRef(std::uint32_t color);
std::uint32_t ColorRefToRgbQuad(std::uint32_t color);

// Starts the program (argument list of its path only, no shell) and waits for
// its end. True when it was started and waited for; exitCode, when given,
// receives its exit status (128 + signal when killed). When it cannot be
// started the user is told and the result is false.
bool ShellExeWait(const std::string& programPath, int* exitCode = nullptr);

// How ShellExeWait waits: the hook is given a test that collects the child
// when it has ended and returns only once that test said so. The windows
// install one that keeps repainting; unset, the wait blocks. Returns the hook
// in place before.
using ChildWaitHook = std::function<void(const std::function<bool()>& ended)>;
ChildWaitHook SetChildWaitHook(ChildWaitHook hook);

// printf-style trace to stderr, written only while tracing is on (off by default,
// on when ORX_DEBUG_TRACE is set in the environment). Never reaches the log.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetDebugTraceEnabled(bool on);

// The leading number of text as atof reads it, but always in the C locale;
// 0 when there is none or it is not finite ("inf", out of range).
double ParseLeadingDouble(std::string_view text);

double Distance(double x1, double y1, double x2, double y2);
double DistanceInt(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Nearest integer; an exact half goes down (2.5 -> 2, -2.5 -> -3). Values beyond
// the 32-bit range are clamped to it and NaN gives 0.
std::int32_t RoundNearest(double x);
