#pragma once

#include "support/TempDir.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

// A home of the test's own: HOME is a fresh folder, with the data and
// configuration folders inside it (data/, config/). What the environment
// said before comes back when the object goes, so no later test sees it.
class PrivateHome {
public:
    PrivateHome() {
        for (auto& [name, value] : saved_) {
            const char* old = std::getenv(name);
            value = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
    }
    ~PrivateHome() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const std::filesystem::path& path() const { return temp_.path(); }
    // A path inside the home, given relative to it.
    std::string Path(const std::string& relative) const { return (temp_ / relative).string(); }

private:
    TempDir temp_;
    std::array<std::pair<const char*, std::optional<std::string>>, 3> saved_{
        {{"HOME", {}}, {"XDG_DATA_HOME", {}}, {"XDG_CONFIG_HOME", {}}}};
};
