#include "ScratchFolder.h"
#include "app/imaging/Utf8Text.h"
#include "energy/AuditLogFiles.h"
#include "energy/RtfReader.h"

#include <cstdint>
#include <string_view>

// A log file read back may come from anywhere, as rich text or as plain
// text. Read with the program's own limits, the text made stays within them
// and holds no empty runs, and the file road gives what the bytes give.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view rtf(reinterpret_cast<const char*>(data), size);
    const RtfLimits limits{};
    std::size_t total = 0;
    const std::vector<AuditLog::Run> runs = ReadRtfRuns(rtf, limits);
    for (const AuditLog::Run& r : runs) {
        if (r.text.empty() || !IsValidUtf8(r.text))
            __builtin_trap();
        total += r.text.size();
    }
    if (total > limits.maxOutput)
        __builtin_trap();

    AuditLog log;
    std::string error;
    const std::string rtfPath = fuzz::WriteScratch("log.rtf", data, size);
    if (rtfPath.empty())
        return 0;
    if (!audit_log_files::ReadLogFile(rtfPath, log, error) || log.Runs() != runs)
        __builtin_trap();
    const std::string textPath = fuzz::WriteScratch("log.TXT", data, size);
    if (textPath.empty())
        return 0;
    if (!audit_log_files::ReadLogFile(textPath, log, error) || log.Runs().size() != 1 ||
        !IsValidUtf8(log.PlainText()) || log.PlainText().back() != '\n')
        __builtin_trap();
    return 0;
}
