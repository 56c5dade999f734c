#pragma once

#include "app/core/FormatText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The energy audit's processing log as a model: runs of text, each bold or
// not and of one colour (COLORREF, 0x00BBGGRR). The audit window shows it;
// the processing run and the log files write and read it.
class AuditLog {
public:
    static constexpr std::uint32_t kBlack = 0x000000;
    static constexpr std::uint32_t kRed = 0x0000FF;       // RGB(255, 0, 0)
    static constexpr std::uint32_t kDarkGreen = 0x007F00; // RGB(0, 127, 0)
    static constexpr std::uint32_t kDarkBlue = 0x7F0000;  // RGB(0, 0, 127)
    static constexpr std::uint32_t kBlue = 0xFF0000;      // RGB(0, 0, 255)

    struct Run {
        std::string text;
        bool bold = false;
        std::uint32_t color = kBlack;
        bool operator==(const Run&) const = default;
    };

    // Appends text at the end. The new format also takes the last character
    // of the earlier text, normally its line break, as a rich-text control
    // formats from one character before the old end.
    void Append(const std::string& text, bool bold, std::uint32_t color);

    // printf-style, in the C locale; a format whose conversions do not fit
    // the arguments is appended as it stands.
    template <typename... Args>
    void PrintLog(bool bold, std::uint32_t color, const std::string& format, Args... args) {
        Append(FormatChecked(format, args...), bold, color);
    }

    void Clear();
    // Replaces the whole log with one change, for a log read from a file.
    void Assign(std::vector<Run> runs);
    const std::vector<Run>& Runs() const { return m_runs; }
    std::string PlainText() const;
    bool Empty() const { return m_runs.empty(); }

    // Called after every change, for the window showing the log.
    std::function<void()> changed;

private:
    std::vector<Run> m_runs;
};
