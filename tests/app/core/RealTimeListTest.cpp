/*
 * Checks ParseRealTimeList on lines of two letters and a name, with each record shown as its
 * letters, a bar and its name, and counts the lines skipped. Reading a missing file through
 * ReadRealTimeList must give an empty list.
 */
#include "app/core/RealTimeList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Records(const RealTimeList& list) {
    std::string out;
    for (const RealTimeRecord& r : list.records)
        out += std::string{r.action, r.project, '|'} + r.name + ";";
    return out;
}

TEST(RealTimeList, ReadsRecordsUntilTheFirstIncompleteOne) {
    // A slash plus kRealTimeNameMax characters is one over the limit; substr(1) drops the slash to
    // give a name of exactly the limit.
    const std::string longName = "/" + std::string(kRealTimeNameMax, 'n');
    const struct {
        const char* what;
        std::string text;
        std::string records;
        std::size_t skipped;
    } cases[] = {
        {"two records", "O A /img/a.sit\nO X /img/b.sit\n", "OA|/img/a.sit;OX|/img/b.sit;", 0},
        {"add without opening", "X A /img/c.sit", "XA|/img/c.sit;", 0},
        {"ends after the letters", "O A /img/a.sit\nO A", "OA|/img/a.sit;", 0},
        {"ends after the letters and blanks", "O A  \t \nO A /img/b.sit\n", "", 0},
        {"one letter only", "O\nO A /img/b.sit\n", "", 0},
        {"blanks in the path", "O A /my photos/wall 1.jpg\n", "OA|/my photos/wall 1.jpg;", 0},
        {"CR LF and trailing blanks", "O A /img/a.sit  \r\nX A /img/b.sit\t\r\n",
         "OA|/img/a.sit;XA|/img/b.sit;", 0},
        {"tabs between fields", "O\tA\t/img/a.sit\n", "OA|/img/a.sit;", 0},
        {"letters without blanks", "OA/img/a.sit\n", "OA|/img/a.sit;", 0},
        {"blank lines are passed over", "\n\r\n  \nO A /img/a.sit\n\n", "OA|/img/a.sit;", 0},
        {"a name of 255 characters", "O A " + longName.substr(1) + "\n",
         "OA|" + longName.substr(1) + ";", 0},
        {"an over-long name is skipped", "O A " + longName + "\nO X /img/b.sit\n", "OX|/img/b.sit;",
         1},
        {"empty", "", "", 0},
    };
    // An incomplete record ends the reading, so later lines are neither read nor counted as
    // skipped; an over-long name skips only its own line.
    for (const auto& c : cases) {
        const RealTimeList list = ParseRealTimeList(c.text);
        EXPECT_EQ(Records(list), c.records) << c.what;
        EXPECT_EQ(list.skipped.size(), c.skipped) << c.what;
    }
}

TEST(RealTimeList, AMissingFileReadsAsEmpty) {
    // No file gives no records and no skipped lines rather than an error.
    const RealTimeList list = ReadRealTimeList("/nonexistent/RT_OpenFile.txt");
    EXPECT_TRUE(list.records.empty());
    EXPECT_TRUE(list.skipped.empty());
}

} // namespace
