#include "reports/OfficeServers.h"

#include <gtest/gtest.h>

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
    EXPECT_NE(error.find("/no/such/report.docx"), std::string::npos);
    EXPECT_FALSE(office::ShowResult("", error));
}
