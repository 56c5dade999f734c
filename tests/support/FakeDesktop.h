#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// A folder of stand-ins for the desktop's tools, put first on PATH while it
// lives: xdg-mime names the program registered (none when empty) and xdg-open
// writes what it was handed to Opened(). A run that shows its report then
// never starts a real viewer.
class FakeDesktop {
public:
    explicit FakeDesktop(const std::string& registered) {
        m_dir =
            std::filesystem::temp_directory_path() / ("orx_desktop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        Script("xdg-mime", "echo '" + registered + "'");
        Script("xdg-open", "printf '%s' \"$1\" > '" + Opened().string() + ".part' && mv '" +
                               Opened().string() + ".part' '" + Opened().string() + "'");
        m_path = qgetenv("PATH");
        qputenv("PATH", QByteArray::fromStdString(m_dir.string()) + ":" + m_path);
    }
    ~FakeDesktop() {
        qputenv("PATH", m_path);
        std::filesystem::remove_all(m_dir);
    }
    FakeDesktop(const FakeDesktop&) = delete;
    FakeDesktop& operator=(const FakeDesktop&) = delete;

    std::filesystem::path Opened() const { return m_dir / "opened"; }
    std::filesystem::path Dir() const { return m_dir; }

private:
    void Script(const std::string& name, const std::string& body) {
        const auto path = m_dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::filesystem::path m_dir;
    QByteArray m_path;
};
