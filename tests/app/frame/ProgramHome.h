#pragma once

#include "app/core/BaseApp.h"
#include "app/core/PaletteFile.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/OrxApplication.h"

#include "energy/model/AuditDatabaseFixture.h"
#include "support/PrivateHome.h"
#include "support/QtApp.h"

#include <QDir>
#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// The program started in a home of its own: data, documents and profile in a
// temporary folder that goes with the test.
class ProgramHome {
protected:
    // Starts the program on a screen of 1920x1080, opening tail when given.
    CMainFrame& Start(const std::string& tail = {}) {
        m_orx = std::make_unique<OrxApplication>();
        StartupOptions options;
        options.commandTail = tail;
        options.splashMs = 10;
        options.virtualScreen = [] { return WindowRect{0, 0, 1920, 1080}; };
        EXPECT_TRUE(m_orx->InitInstance(options));
        return *m_orx->MainFrame();
    }
    // Ends the program and leaves the application as the next test expects it.
    void CloseProgram() {
        m_orx.reset();
        theApp.CloseLog();
        theApp.EnableLog(false);
        theApp.SetProfilePath({});
        theApp.m_wLangId = kLangEnglish;
        theApp.SetUILanguage();
    }

    // A grey palette where the installer puts palettes; whether it was written.
    bool SaveGreyPalette(const std::string& name) const {
        QDir().mkpath(Home() + "/Documents/ORX/Palette");
        std::array<RGBQUAD, 256> grey{};
        for (int i = 0; i < 256; ++i)
            grey[std::size_t(i)] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        return SavePaletteRiff(Path("Documents/ORX/Palette/" + name + ".pal"), 256, grey);
    }
    // The program's profile in this home, with no project opened by itself.
    void UseOwnProfile() const {
        theApp.SetProfilePath(Path("ORX.conf"));
        theApp.AutoLoadPrj = 0;
        theApp.m_project.reset();
    }

    QString Home() const { return QString::fromStdString(m_home.path().string()); }
    std::string Path(const std::string& relative) const {
        return (Home() + "/").toStdString() + relative;
    }

    PrivateHome m_home;
    std::unique_ptr<OrxApplication> m_orx;
};

// The whole program as installed, in the interface language of the parameter
// ("English", "Italian"): a palette and both audit databases in place.
class InstalledProgram : public ::testing::TestWithParam<const char*>, protected ProgramHome {
protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(SaveGreyPalette("palette_01"));
        QDir().mkpath(Home() + "/data/ORX");
        audit_test::MakeShipped(Path("data/ORX/archive.mdb"), "archive");
        audit_test::MakeShipped(Path("data/ORX/data.mdb"), "data");
        UseOwnProfile();
        QSettings profile(QString::fromStdString(Path("ORX.conf")), QSettings::IniFormat);
        profile.setValue("ORX_Config/m_lngName", GetParam());
    }
    void TearDown() override { CloseProgram(); }
};
