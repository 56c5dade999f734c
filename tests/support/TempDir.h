#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A scratch folder of its own under the system's temporary folder, removed
// with everything in it when the object goes. The name is unique across
// processes, so tests running in parallel never share one.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "orx_test_XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The folder's name with a closing slash, as folder settings keep it.
    std::string Folder() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};
