#include "ScratchFolder.h"
#include "document/CSvtReader.h"
#include "platform/thalix/CxImage.h"

#include <cstdint>
#include <string>

// Sequence files of either kind: the first byte picks the extension and the
// start frame, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool svx = (data[0] & 1) != 0;
    const std::string path =
        fuzz::WriteScratch(svx ? "input.svx" : "input.svt", data + 1, size - 1);
    if (path.empty())
        return 0;

    static CSvtReader reader; // the buffer is reused, as in the program
    CxImage image;
    if (reader.Open(path, &image, (data[0] >> 1) & 3)) {
        if (!image.IsThermalImage() || reader.GetFrameCount() < 1 ||
            reader.GetCurrentFrame() >= reader.GetFrameCount() || reader.GetFrameInterval() < 0)
            __builtin_trap();
        CxImage frame;
        for (int i : {-1, 0, reader.GetFrameCount() - 1, reader.GetFrameCount()}) {
            const int decoded = reader.GetFrameImage(&frame, i);
            if (decoded != 0 && !frame.IsThermalImage())
                __builtin_trap();
        }
        reader.StepFrame(-1000000);
        reader.LastFrame();
        (void)reader.NextFrame();
    } else if (reader.IsOpen() || reader.GetFrameCount() != 0) {
        __builtin_trap();
    }
    return 0;
}
