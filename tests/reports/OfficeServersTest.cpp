/*
 * Tests the office helpers: version strings are sorted into supported and Excel 12 or later, and
 * ShowResult hands a report to the desktop's registered program. FakeDesktop sets up a program
 * registration, or none, in its own directory, and writes the path it was given to Opened; WaitFor
 * polls because the program is started separately and returns later.
 */
#include "reports/OfficeServers.h"
#include "support/FakeDesktop.h"
#include "support/QtApp.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(OfficeServersTest, VersionTest) {
    const struct {
        const char* version;
        bool supported, excel12;
    } cases[] = {
        {office::kServerVersion, true, true},
        {"9.0", false, false},
        {"10.0", true, false},
        {"11.5", true, false},
        {"12.0", true, true},
        {" 14", true, true},
        {"", false, false},
        {"x16", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(office::VersionSupported(c.version), c.supported);
        EXPECT_EQ(office::IsExcel12(c.version), c.excel12);
    }
}

TEST(OfficeServersTest, ShowingAMissingFileStartsNothing) {
    std::string error;
    EXPECT_FALSE(office::ShowResult("/no/such/report.docx", error));
    // The error names the missing path.
    EXPECT_NE(error.find("/no/such/report.docx"), std::string::npos);
    EXPECT_FALSE(office::ShowResult("", error));
}

// A fresh machine names no program for a report: nothing is started and the
// caller learns why; with a program registered the desktop gets the full path.
TEST(OfficeServersTest, AFileWithoutARegisteredProgramIsNotHandedOn) {
    TestApp();
    {
        // An empty name registers no program for the report.
        FakeDesktop desktop("");
        const std::string report = (desktop.Dir() / "report.docx").string();
        std::ofstream(report) << "x";
        std::string error;
        EXPECT_FALSE(office::ShowResult(report, error));
        EXPECT_NE(error.find("no program"), std::string::npos) << error;
        EXPECT_NE(error.find(report), std::string::npos) << error;
        // The Opened file was never written, so nothing was started.
        EXPECT_FALSE(std::filesystem::exists(desktop.Opened()));
    }
    FakeDesktop desktop("writer.desktop");
    const std::string report = (desktop.Dir() / "report.docx").string();
    std::ofstream(report) << "x";
    std::string error;
    ASSERT_TRUE(office::ShowResult(report, error)) << error;
    // The program runs apart from the test, so the file is polled for up to 30 seconds.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(desktop.Opened()); }, 30000));
    std::ifstream in(desktop.Opened());
    // The program received the full path of the report.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), report);
}
