#include "ScratchFolder.h"
#include "platform/tsfile/TsFile.h"

#include <cstdint>
#include <string>
#include <vector>

// The sequence library reads files by name: each input becomes one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("input.svt", data, size);
    if (path.empty())
        return 0;

    int period = 0, fps = 0, count = 0;
    const int info = TsGetFileInfo(path.c_str(), &period, &fps, &count);
    // One byte past the largest header shows a header read that overruns.
    std::vector<std::uint8_t> header(kTsMaxFileHeader + 1, 0x5A);
    if (TsReadFileHeader(path.c_str(), header.data()) == kTsOk && header.back() != 0x5A)
        __builtin_trap();
    std::vector<std::uint8_t> frameHeader(kTsFrameHeaderSize), pixels(kTsPixelBytes);
    for (int index : {0, count - 1, count}) {
        const int rc = TsReadFrame(path.c_str(), index, frameHeader.data(), pixels.data());
        if (rc == kTsOk && (info != kTsOk || index < 0 || index >= count))
            __builtin_trap();
    }
    return 0;
}
