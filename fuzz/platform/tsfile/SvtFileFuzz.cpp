#include "platform/tsfile/TsFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

// The sequence library reads files by name: each input becomes one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/fuzz_svt_" + std::to_string(getpid()) + ".svt";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
    std::remove(path.c_str());
    return 0;
}
