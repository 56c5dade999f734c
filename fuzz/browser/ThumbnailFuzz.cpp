#include "ScratchFolder.h"
#include "browser/ThumbnailThread.h"

#include <QImage>

#include <cstdint>
#include <string>

// The file browser makes a thumbnail of every file it lists, whatever the
// file holds. The first byte picks the extension the file is listed under
// (videos aside: their decoder is the system's) and the gain mode; the rest
// is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const extensions[] = {"eir", "sat", "fff", "bmp", "gif",  "jpg",
                                             "tif", "png", "tga", "pcx", "wbmp", "jp2",
                                             "jpc", "pgx", "pnm", "ras", "svt",  "svx"};
    constexpr std::size_t count = sizeof extensions / sizeof extensions[0];
    if (size < 1)
        return 0;
    const std::string path = fuzz::WriteScratch(
        std::string("input.") + extensions[(data[0] & 0x7F) % count], data + 1, size - 1);
    if (path.empty())
        return 0;
    ThumbSettings settings;
    settings.gainMode = data[0] & 0x80 ? 2 : 1;
    const QImage thumb = MakeThumbnail(path, settings);
    // Every file gets a thumbnail of the list's size, blank when unreadable.
    if (thumb.width() != settings.width || thumb.height() != settings.height)
        __builtin_trap();
    return 0;
}
