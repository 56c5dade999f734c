#pragma once

#include "energy/AuditLog.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CxImage;
class ROI_ELEM;
struct orxGridData;

// The energy audit's processing run: pairs the test areas of the project's
// outside- and inside-wall thermograms by name, computes each pair, stores
// the results into the images' analysis files and the walls, and writes the
// run and the building summary to the audit log. Works on the application's
// audit data (theApp); open documents are not changed.
class TestAreaProcessing {
public:
    using Clock = std::function<std::tm()>;

    // A null log takes no output, as a log window not yet made.
    explicit TestAreaProcessing(AuditLog* log);

    // Local time by default; tests set their own.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    void ProcessTestAreas();
    void ProcessSummary(bool detail);
    void LogTestArea(const orxGridData& data, bool detail);
    static void StoreGridResults(const orxGridData& data, ROI_ELEM& roi);

    // Appends to the log, printf-style in the C locale.
    template <typename... Args>
    void PrintLog(bool bold, std::uint32_t color, const std::string& format, Args... args) {
        if (m_log)
            m_log->PrintLog(bold, color, format, args...);
    }

private:
    enum class Pass { Outside, Inside };
    // A project file whose analysis data has test areas on a wall side.
    struct Entry {
        int position;
        std::string path, fileName;
        bool outside, inside;
        long areas;
    };
    // Reads each file's analysis data once for both passes.
    std::vector<Entry> ScanProject();
    void RunPass(Pass pass, const std::vector<Entry>& entries);
    // Logs a file the run had to leave out, in red and in the program log.
    void Skipped(const std::string& path, const std::string& reason);

    AuditLog* m_log;
    Clock m_clock;
};
