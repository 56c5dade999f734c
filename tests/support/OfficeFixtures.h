#pragma once

#include "platform/office/ZipPackage.h"

#include "support/RunProgram.h"

#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

// Runs the system Python (which has python-docx and openpyxl) on a script with
// arguments; gives its standard output, or on failure how it ended ("<exit N>",
// "<killed by signal N: ...>", ...) before its output and errors.
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProgramRun run = RunProgram(argv);
    if (run.Ok())
        return run.out;
    if (run.started && run.signal == 0)
        return "<exit " + std::to_string(run.exitCode) + ">" + run.out + run.err;
    return "<" + run.Failure() + ">" + run.out + run.err;
}

// One conversion by the office suite: LibreOffice's cold start at load 30
// takes minutes. The tests that convert have a CTest time-out to match
// (OFFICE in orx_test, ORX_OFFICE_TIMEOUT).
inline constexpr int kOfficeConversionSeconds = 600;
// Script lines that give Python the conversion's time-out as office_timeout.
inline std::string OfficeTimeoutPython() {
    return "office_timeout = " + std::to_string(kOfficeConversionSeconds) + "\n";
}

// A minimal Word package whose body is bodyXml; a template when asTemplate.
inline bool WriteDocx(const std::string& path, const std::string& bodyXml, bool asTemplate = false,
                      const std::vector<std::pair<std::string, std::string>>& extraParts = {},
                      const std::string& extraRels = "") {
    ZipPackage pkg;
    const std::string mainType =
        asTemplate
            ? "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"
            : "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    pkg.Put("[Content_Types].xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" "
            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Default Extension=\"png\" ContentType=\"image/png\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                mainType + "\"/></Types>");
    pkg.Put("_rels/.rels",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    pkg.Put("word/document.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
            "<w:body>" +
                bodyXml +
                "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    pkg.Put(
        "word/_rels/document.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
            extraRels + "</Relationships>");
    for (const auto& [name, bytes] : extraParts)
        pkg.Put(name, bytes);
    std::string error;
    return pkg.Save(path, error);
}

// The text of a Word package's main part, its markup taken out.
inline std::string DocxBodyText(const ZipPackage& pkg) {
    const std::string* xml = pkg.Find("word/document.xml");
    std::string text;
    bool inTag = false;
    for (const char c : xml ? *xml : std::string()) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            text += c;
    }
    return text;
}

// The placeholders the program's report templates hold ("[QUVA_FNAME]", "[E_N]", ...).
inline const std::set<std::string>& TemplatePlaceholders() {
    static const std::set<std::string> names = [] {
        std::set<std::string> found;
        const std::regex name(R"(\[[A-Z][A-Z0-9]*_[A-Z0-9_]+\])");
        const auto folder = std::filesystem::path(ORX_SOURCE_DIR) / "resources/templates";
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            ZipPackage pkg;
            std::string error;
            if (!pkg.Load(entry.path().string(), error))
                continue;
            const std::string text = DocxBodyText(pkg);
            for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
                found.insert(it->str());
        }
        return found;
    }();
    return names;
}

// The template placeholders left in a written Word document, each once,
// blank-separated; empty when every one was filled. What the report's reader
// sees: no page may show a placeholder.
inline std::string LeftPlaceholders(const std::string& docx) {
    ZipPackage pkg;
    std::string error;
    if (!pkg.Load(docx, error))
        return "<" + error + ">";
    const std::string text = DocxBodyText(pkg);
    std::string left;
    for (const std::string& name : TemplatePlaceholders())
        if (text.find(name) != std::string::npos)
            left += (left.empty() ? "" : " ") + name;
    return left;
}

// RunPython on a Word report the program wrote, named by the first argument:
// the output is followed by the template placeholders left in it, so that a
// test comparing the output also proves that no page shows one.
inline std::string RunPythonOnReport(const std::string& script,
                                     const std::vector<std::string>& args) {
    std::string out = RunPython(script, args);
    if (const std::string left = LeftPlaceholders(args.at(0)); !left.empty())
        out += "<placeholders left: " + left + ">";
    return out;
}

// A paragraph of runs, one run per piece.
inline std::string Para(const std::vector<std::string>& pieces) {
    std::string p = "<w:p>";
    for (const std::string& s : pieces)
        p += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + s + "</w:t></w:r>";
    return p + "</w:p>";
}

// A 24-bit BMP of w x h pixels at dpi (0: no resolution given).
inline std::string MakeBmp(int w, int h, int dpi) {
    const int stride = (w * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54u + static_cast<std::uint32_t>(stride * h);
    std::string b(size, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<std::uint32_t>(stride * h));
    const auto ppm = static_cast<std::uint32_t>(dpi / 0.0254 + 0.5);
    put32(38, dpi > 0 ? ppm : 0);
    put32(42, dpi > 0 ? ppm : 0);
    for (std::size_t i = 54; i < size; ++i)
        b[i] = static_cast<char>(i * 7);
    return b;
}
