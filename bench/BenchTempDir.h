#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this run in the temporary folder ($TMPDIR or /tmp), removed
// with everything in it when the object goes: a static one at the program's
// end, however the benchmarks left off.
class BenchTempDir {
public:
    explicit BenchTempDir(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
        if (const char* made = mkdtemp(pattern.data()))
            m_path = made;
    }
    ~BenchTempDir() {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    BenchTempDir(const BenchTempDir&) = delete;
    BenchTempDir& operator=(const BenchTempDir&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
