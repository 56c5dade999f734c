#pragma once

#include "BenchTempDir.h"
#include "DirectDocx.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/ImageFormats.h"

#include <filesystem>

// Fills a folder of this run for the report benchmarks with a copy of the
// shipped report templates in "dots" and an empty "out"; returns it.
inline std::filesystem::path ReportBenchDir(const BenchTempDir& dir) {
    namespace fs = std::filesystem;
    const fs::path& d = dir.Path();
    fs::create_directories(d / "dots");
    fs::create_directories(d / "out");
    for (const auto& e : fs::directory_iterator(fs::path(ORX_SOURCE_DIR) / "resources/templates"))
        fs::copy_file(e.path(), d / "dots" / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    return d;
}

// The pixels a report puts into its document for a finished picture: written
// as the report's BMP file, turned into PNG and decoded by libpng, so the
// references encode exactly what the report does. `dir` holds the two files.
inline direct::Pixels ReportPicture(CxImage& pic, const std::filesystem::path& dir) {
    const std::string bmp = (dir / "pic.bmp").string(), png = (dir / "pic.png").string();
    pic.SetXDPI(static_cast<long>(pic.GetHeight() / 4));
    pic.SetYDPI(static_cast<long>(pic.GetHeight() / 4));
    pic.Save(bmp, kFormatBmp);
    CxImage back;
    back.Load(bmp, kFormatBmp);
    back.Save(png, kFormatPng);
    return direct::DecodedPicture(png);
}
