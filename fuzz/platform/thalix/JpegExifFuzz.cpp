// The EXIF reader of JPEG files: marker segments, the TIFF directories and
// the radiometric blocks, from bytes and from a stream.
#include "app/imaging/CxMemFile.h"
#include "platform/thalix/CxExifInfo.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Camera files run to a few megabytes; each one is read whole.
    if (size > (4u << 20))
        return 0;
    tag_ExifInfo fromBytes;
    FFFfile fff;
    type_NECfile nec;
    CxImageJPG::CxExifInfo reader(&fromBytes, &fff, &nec);
    const ExifResult r = reader.DecodeExif(std::span<const std::uint8_t>(data, size));
    // A failed read changes nothing; a good one always marks the record.
    if (!r.ok() && (fromBytes != tag_ExifInfo{} || !fff.bytes.empty() || !nec.bytes.empty()))
        std::abort();
    if (r.ok() != fromBytes.GetExifPresent())
        std::abort();

    // Reading the stream up to the first scan sees what the bytes show.
    std::vector<std::uint8_t> copy(data, data + size);
    CxMemFile file(copy.data(), copy.size());
    tag_ExifInfo fromFile;
    CxImageJPG::CxExifInfo streamReader(&fromFile);
    const ExifResult again = streamReader.DecodeExif(&file);
    if (again.code != r.code || fromFile != fromBytes)
        std::abort();
    return 0;
}
