#include "ScratchFolder.h"
#include "platform/office/WordDocument.h"
#include "platform/office/ZipPackage.h"

#include <cstdint>
#include <string>

namespace {
// A template of one empty paragraph that other templates are appended to.
ZipPackage BasePackage() {
    ZipPackage pkg;
    pkg.Put("[Content_Types].xml",
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    pkg.Put("word/document.xml",
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:body><w:p/><w:sectPr/></w:body></w:document>");
    return pkg;
}
} // namespace

// Report templates are whole packages from anywhere: the container, its
// content types and the relationships that name the main part and its
// pictures. Whatever opens is saved as a document that opens with the same
// text, and can be appended to another report.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratch("input.dotx", data, size);
    if (path.empty())
        return 0;

    ZipPackage pkg;
    std::string error;
    const bool loaded = pkg.Load(path, error);
    if (!loaded && error.empty())
        __builtin_trap();
    // An empty archive is no file to libzip: nothing is written for it.
    if (loaded && !pkg.Parts().empty()) {
        const std::string copy = fuzz::ScratchPath("copy.zip");
        ZipPackage again;
        if (!pkg.Save(copy, error) || !again.Load(copy, error) ||
            again.Parts().size() != pkg.Parts().size())
            __builtin_trap(); // what was read is written and read back whole
        for (const auto& [name, bytes] : pkg.Parts()) {
            const std::string* other = again.Find(name);
            if (other == nullptr || *other != bytes)
                __builtin_trap();
        }
    }

    WordDocument doc;
    error.clear();
    if (!doc.Open(path, error)) {
        if (error.empty() || doc.IsOpen())
            __builtin_trap();
    } else {
        const std::string text = doc.Text();
        doc.Replace("[QUVA_DX]", "1.5", true);
        doc.ReplaceWithPicture("[QUVA_IMAGE]", "/nonexistent/quva.bmp", error);
        doc.AppendPageBreak();
        const std::string edited = doc.Text();
        const std::string out = fuzz::ScratchPath("output.docx");
        WordDocument back;
        if (!doc.Save(out, error) || !back.Open(out, error) || back.Text() != edited)
            __builtin_trap(); // a saved report opens with the text it was saved with
        (void)text;
    }

    WordDocument report;
    if (!report.Open(BasePackage(), error))
        __builtin_trap();
    report.MarkSearchStart();
    if (report.AppendDocument(path, error)) {
        (void)report.Contains("[QUVA_DX]");
        const std::string out = fuzz::ScratchPath("appended.docx");
        WordDocument back;
        if (!report.Save(out, error) || !back.Open(out, error) || back.Text() != report.Text())
            __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
