#pragma once

#include "browser/LeftWorkers.h"
#include "platform/thalix/CxImage.h"

#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>

namespace browsertest {

namespace fs = std::filesystem;

// Serves events until the condition holds; false only after a limit no
// working test comes near.
template <class Condition> bool WaitUntil(Condition condition, int limitTicks = 60000) {
    return WaitFor(condition, limitTicks);
}

inline const fs::path kFlir = fs::path(ORX_TESTDATA_DIR) / "thermal/flir";

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    const fs::path& Path() const { return m_temp.path(); }
    std::string Folder() const { return m_temp.Folder(); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    bool Has(const std::string& name) const { return fs::exists(m_path / name); }

    void Touch(const std::string& name, const std::string& bytes = "x") const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
    }
    // A small picture, smooth enough that shrinking it is well defined.
    void Picture(const std::string& name, int type, std::uint32_t w = 64,
                 std::uint32_t h = 48) const {
        CxImage image;
        ASSERT_TRUE(image.Create(w, h, 24));
        for (std::uint32_t y = 0; y < h; ++y) {
            std::uint8_t* row = image.GetBits(y);
            for (std::uint32_t x = 0; x < w; ++x) {
                row[3 * x] = static_cast<std::uint8_t>(x * 255 / w);
                row[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / h);
                row[3 * x + 2] = static_cast<std::uint8_t>(128);
            }
        }
        ASSERT_TRUE(image.Save(*this / name, type)) << image.GetLastError();
    }
    void CopyFlir(const std::string& sample, const std::string& name) const {
        fs::copy_file(kFlir / sample, m_path / name);
    }

    void Thermal(const std::string& name, double base = 10.0, std::uint32_t w = 32,
                 std::uint32_t h = 24) const;

private:
    TempDir m_temp;
    const fs::path m_path = m_temp.path();
};

// A small thermogram whose temperatures rise to the right from base.
inline void WriteThermal(const std::string& path, double base, std::uint32_t w = 32,
                         std::uint32_t h = 24) {
    CxImage img;
    ASSERT_TRUE(img.Create(w, h, 8, kFormatIr));
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            img.SetThermalValue(x, y, base + x + y / 10.0);
    img.MakeThermalGain(0, false);
    ASSERT_TRUE(img.Save(path, kFormatIr)) << img.GetLastError();
}

// A reading that waits until the test opens the gate, whatever escape the
// picture is given: the stand-in for a huge file on a slow disc.
// Declared before the dialogs and threads that use it: when it goes, it
// opens and joins the workers left at it, so that a failed step never hangs.
class ReadGate {
public:
    ReadGate() = default;
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;
    ~ReadGate() {
        Open();
        left_workers::JoinAll();
    }

    std::function<void(const CxImage&)> Hook() {
        return [this](const CxImage&) {
            std::unique_lock lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
            ++m_passed;
        };
    }
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }
    // Waits (not serving events) until n readings have come to the gate.
    void WaitEntered(int n) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= n; });
    }
    int Entered() {
        std::lock_guard lock(m_mutex);
        return m_entered;
    }
    int Passed() {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_entered = 0, m_passed = 0;
};

// Workers a test's dialogs left reading are joined before the next test, so
// that none reads into another test's files or memory figures.
class JoinLeftWorkers : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { left_workers::JoinAll(); }
};
inline const bool kJoinLeftWorkers = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new JoinLeftWorkers);
    return true;
}();

inline void TempFolder::Thermal(const std::string& name, double base, std::uint32_t w,
                                std::uint32_t h) const {
    WriteThermal(*this / name, base, w, h);
}

} // namespace browsertest
