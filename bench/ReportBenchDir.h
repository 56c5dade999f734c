#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// A folder of this run for the report benchmarks, holding a copy of the
// shipped report templates in "dots" and an empty "out".
inline std::filesystem::path ReportBenchDir(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path d = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::create_directories(d / "dots");
    fs::create_directories(d / "out");
    for (const auto& e : fs::directory_iterator(fs::path(ORX_SOURCE_DIR) / "resources/templates"))
        fs::copy_file(e.path(), d / "dots" / e.path().filename(),
                      fs::copy_options::overwrite_existing);
    return d;
}
