#pragma once

#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/OrxApplication.h"

#include "support/PrivateHome.h"

#include <QString>
#include <gtest/gtest.h>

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

    QString Home() const { return QString::fromStdString(m_home.path().string()); }
    std::string Path(const std::string& relative) const {
        return (Home() + "/").toStdString() + relative;
    }

    PrivateHome m_home;
    std::unique_ptr<OrxApplication> m_orx;
};
