#include "platform/office/WordDocument.h"

#include <cstdint>
#include <string>

// Report templates are the user's own files: any main part must open or be
// refused, and the edits of a report run must keep the text sound.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024)
        return 0;
    ZipPackage pkg;
    pkg.Put("[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    pkg.Put("word/document.xml", std::string(reinterpret_cast<const char*>(data), size));
    WordDocument doc;
    std::string error;
    if (!doc.Open(std::move(pkg), error)) {
        if (error.empty() || doc.IsOpen())
            __builtin_trap();
        return 0;
    }
    const bool had = doc.Contains("[QUVA_DX]");
    const int n = doc.Replace("[quva_dx]", "<&\r\n>", true);
    if ((n > 0) != had || doc.Contains("[QUVA_DX]"))
        __builtin_trap();
    doc.Replace("[R_N]", "   1", false);
    doc.ReplaceWithPicture("[QUVA_IMAGE]", "/nonexistent/quva.bmp", error);
    doc.AppendPageBreak();
    (void)doc.Text();
    return 0;
}
