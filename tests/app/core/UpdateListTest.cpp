/*
 * Checks the update support. ParseUpdateList keeps the names on lines newer than the running
 * release, and ReadVersion reads a version's leading number with a dot in any locale.
 * IsUsableBaseUrl accepts only http or https addresses whose path ends in the orxup folder, with
 * no query. ParseUpdateKey reads a 32-byte key from 64 hex digits, and CCallback::OnProgress turns
 * byte counts into a progress text and a percentage.
 */
#include "app/core/UpdateList.h"
#include "app/core/CUpdater.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(UpdateList, CountsTheFilesNewerThanTheRunningRelease) {
    // The number stops at the first character that cannot continue it, so T7 is ignored.
    const float running = ReadVersion("1.999T7");
    EXPECT_FLOAT_EQ(running, 1.999f);
    const struct {
        const char* what;
        const char* text;
        std::vector<std::string> names;
        float newest;
        std::size_t refused;
    } cases[] = {
        {"no counting line", "", {}, 0, 0},
        {"older and empty lines", "a.exe 1.5\n\nb.dll\n", {}, 0, 0},
        {"newer first", "a.exe 2.0\nb.dll 1.5\n", {"a.exe"}, 2.0f, 0},
        {"newer last", "b.dll 1.5\na.exe 2.0\n", {"a.exe"}, 2.0f, 0},
        {"newest is the last, not the largest",
         "a.exe 3.0\nb.dll 2.5\n",
         {"a.exe", "b.dll"},
         2.5f,
         0},
        {"equal to the running release", "a.exe 1.999\n", {}, 0, 0},
        {"CR LF and further fields",
         "a.exe 2.05 notes here\r\nb.dll 2.1\r\n",
         {"a.exe", "b.dll"},
         2.1f,
         0},
        {"versions without the locale", "a.exe 2,5\n", {"a.exe"}, 2.0f, 0},
        {"text after the number", "a.exe 2.5beta\n", {"a.exe"}, 2.5f, 0},
        {"no number", "a.exe beta\n", {}, 0, 0},
        {"traversal and paths refused",
         "../a.exe 3\n/etc/b 3\nc\\d 3\n.. 3\nok.exe 3\n",
         {"ok.exe"},
         3.0f,
         4},
        {"a control character refused", "a\x01.exe 3\n", {}, 0, 1},
    };
    for (const auto& c : cases) {
        // The newest is the version of the last line counted, not the largest. 2,5 reads as 2
        // because the comma ends the number, and 2 is still above 1.999. Refused lines are those
        // whose name leaves the folder, is a path or holds a control character.
        const UpdateList list = ParseUpdateList(c.text, running);
        EXPECT_EQ(list.names, c.names) << c.what;
        EXPECT_FLOAT_EQ(list.newest, c.newest) << c.what;
        EXPECT_EQ(list.refused.size(), c.refused) << c.what;
    }
}

TEST(UpdateList, VersionsIgnoreTheUsersDecimalComma) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // The check runs only where a comma-decimal locale can be set; the saved locale is restored
    // either way.
    if (std::setlocale(LC_NUMERIC, "it_IT.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_FLOAT_EQ(ReadVersion("2.5"), 2.5f);
        EXPECT_FLOAT_EQ(ReadVersion("1.999T7"), 1.999f);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(UpdateList, AnOverlongListIsReadOnlyUpToItsCap) {
    // The record after the filler starts three bytes before kUpdateListMax and runs past it, so no
    // name is read.
    std::string text(kUpdateListMax - 4, '#');
    text += "\nfar.exe 9\n";
    EXPECT_TRUE(ParseUpdateList(text, 1.0f).names.empty());
}

TEST(UpdateAddress, OnlyWebAddressesOfTheUpdateFolder) {
    const struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.org/orxup", true},
        {"http://127.0.0.1:8080/a/orxup/", true},
        {"ftp://example.org/orxup", false},
        {"file:///tmp/orxup", false},
        {"https://example.org/updates", false},
        {"https://example.org/orxup?x=1", false},
        {"https:///orxup", false},
        {"", false},
        {"https://example.org/notorxup", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CUpdater::IsUsableBaseUrl(c.url), c.ok) << c.url;
}

TEST(UpdateKey, SixtyFourHexDigits) {
    std::array<std::uint8_t, 32> key{};
    // 62 zeros then aF give a last byte of 0xAF; hex digits may be either case.
    EXPECT_TRUE(ParseUpdateKey(std::string(62, '0') + "aF", key));
    EXPECT_EQ(key[31], 0xAF);
    EXPECT_FALSE(ParseUpdateKey(std::string(63, '0'), key));
    EXPECT_FALSE(ParseUpdateKey(std::string(63, '0') + "g", key));
    EXPECT_EQ(key[31], 0xAF) << "a refused key leaves the old one";
}

TEST(DownloadProgress, TextsAndPositions) {
    std::string text;
    int percent = -1;
    CCallback cb;
    cb.setProgressText = [&](const std::string& t) { text = t; };
    cb.setProgress = [&](int p) { percent = p; };
    // 512 of 2048: the total prints as 2.00 KB and the position as 25 percent.
    cb.OnProgress(512, 2048, {});
    EXPECT_EQ(text, "Download 512 bytes / 2.00 KB");
    EXPECT_EQ(percent, 25);
    // A total of 0 means an unknown size: 3 << 20 bytes prints as 3.00 MB with the note that the
    // size is unknown, and the percentage is 0.
    cb.OnProgress(3 << 20, 0, {});
    EXPECT_EQ(text, "Download 3.00 MB (dimensione non nota)");
    EXPECT_EQ(percent, 0);
}

} // namespace
