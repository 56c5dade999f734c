#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxImage.h"

#include <cstring>

#include <cstdint>
#include <vector>

// Image files come from anywhere. The first byte is the type the caller would
// ask for (it picks formats without magic bytes), the rest is the file; the
// decoder itself is chosen from the bytes. Pictures are read at the
// program's own pixel limit, so that headers which pass it reach the
// allocations they ask for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Camera files run to a few megabytes; each one is read whole.
    if (size < 2 || size > (4u << 20)) {
        return 0;
    }
    const int type = data[0] % kFormatCount;
    CxImage img;
    img.SetFrame(data[0] >> 7);
    if (img.Decode(data + 1, size - 1, type)) {
        if (!img.IsValid() || img.GetBits() == nullptr) {
            __builtin_trap(); // success must give pixels
        }
        (void)img.GetPixelColor(img.GetWidth() - 1, img.GetHeight() - 1);
        if (img.IsThermalImage()) {
            // Records come with every thermal image, and the IR file keeps
            // every temperature bit for bit.
            if (img.GetQUVAData() == nullptr || img.GetTSETUPData() == nullptr) {
                __builtin_trap();
            }
            double mx, mn, mean, dev;
            (void)img.GetThermalStat(&mx, &mn, &mean, &dev);
            (void)img.MakeThermalGain(data[0] % 4, true);
            CxMemFile mem;
            mem.Open();
            if (!img.Encode(&mem, kFormatIr)) {
                __builtin_trap();
            }
            CxImage back;
            if (!back.Decode(mem.GetBuffer(), static_cast<std::size_t>(mem.Size()), kFormatIr) ||
                back.GetWidth() != img.GetWidth() || back.GetHeight() != img.GetHeight() ||
                std::memcmp(back.GetThermalData(), img.GetThermalData(),
                            sizeof(float) * img.GetWidth() * img.GetHeight()) != 0) {
                __builtin_trap();
            }
        }
    } else if (img.GetLastError()[0] == '\0') {
        __builtin_trap(); // every failure says why
    }
    CxImage dib;
    (void)dib.CreateFromDIB(data + 1, size - 1);
    return 0;
}
