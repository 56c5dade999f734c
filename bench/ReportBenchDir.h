#pragma once

#include "BenchTempDir.h"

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
