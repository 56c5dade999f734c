#pragma once

#include "platform/office/ZipPackage.h"

#include <cstdint>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Runs the system Python (which has python-docx and openpyxl) on a script with
// arguments; gives its standard output, or "<exit N>" plus output on failure.
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args = {}) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "<pipe>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all{"/usr/bin/python3", "-c", script};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    if (rc != 0)
        return "<spawn>";
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<exit " + std::to_string(WEXITSTATUS(status)) + ">" + out;
    return out;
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
