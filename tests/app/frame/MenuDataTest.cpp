/*
 * Tests the two text formats read by ParseMenu and ParseAccelerators: menu files of popups holding
 * items and separators, and accelerator files of command id and key pairs. ParseMenu fills a
 * vector of MenuEntry trees and, on failure, puts a message naming the offending line into the
 * error string. MenuCommandIds collects the item ids of a parsed menu in file order.
 */
#include "app/frame/MenuData.h"

#include <gtest/gtest.h>

TEST(MenuData, ReadsPopupsItemsSeparatorsAndEscapes) {
    // The input mixes a comment, a blank line, a CRLF ending and escaped tab, quote and backslash,
    // so one parse covers each case the reader must skip or unescape.
    const char* text = "# a comment\n"
                       "popup \"&File\"\n"
                       "  item 57601 \"&Open...\\tCtrl+O\"\n"
                       "  separator\n"
                       "  item 30001 \"Say \\\"hi\\\" \\\\ now\"\r\n"
                       "end\n"
                       "\n"
                       "popup \"&Help\"\n"
                       "  item 31003 \"&Info...\"\n"
                       "end\n";
    std::vector<MenuEntry> menu;
    std::string error;
    ASSERT_TRUE(ParseMenu(text, menu, &error)) << error;
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "&File");
    ASSERT_EQ(menu[0].children.size(), 3u);
    EXPECT_EQ(menu[0].children[0].id, 57601);
    EXPECT_EQ(menu[0].children[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(menu[0].children[1].kind, MenuEntry::Kind::Separator);
    EXPECT_EQ(menu[0].children[2].text, "Say \"hi\" \\ now");
    // Separators carry no id, so the three items across both popups give exactly three ids, in
    // file order.
    EXPECT_EQ(MenuCommandIds(menu), (std::vector<int>{57601, 30001, 31003}));
}

TEST(MenuData, RejectsBrokenFilesWithTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"item 1 \"x\"\n", "line 1: item outside a popup"},
        {"popup \"A\"\n  item 1 \"x\"\n", "line 2: popup not ended"},
        {"popup \"A\"\nend\n", "line 2: empty popup"},
        {"popup \"A\"\n  item 0 \"x\"\nend\n", "line 2: item needs a command id from 1 to 65535"},
        {"popup \"A\"\n  item 70000 \"x\"\nend\n",
         "line 2: item needs a command id from 1 to 65535"},
        {"popup \"A\"\n  item 5 \"x\nend\n", "line 2: item needs a quoted text"},
        {"popup \"A\"\n  item 5 \"bad \\q\"\nend\n", "line 2: item needs a quoted text"},
        {"popup \"A\"\n  popup \"B\"\n", "line 2: popup inside a popup"},
        {"end\n", "line 1: end without popup"},
        {"popup \"A\"\n  blah\nend\n", "line 2: unknown line"},
        {"", "line 0: no popup"},
    };
    for (const Case& c : cases) {
        std::vector<MenuEntry> menu;
        std::string error;
        EXPECT_FALSE(ParseMenu(c.text, menu, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(MenuData, ReadsAccelerators) {
    std::vector<AcceleratorEntry> keys;
    std::string error;
    ASSERT_TRUE(ParseAccelerators("# keys\n57634 Ctrl+C\n30786 Keypad+Plus\n", keys, &error))
        << error;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].id, 30786);
    EXPECT_EQ(keys[1].key, "Keypad+Plus");
    // An accelerator line needs exactly an id and one key: a missing key or an extra word makes
    // the whole parse fail.
    EXPECT_FALSE(ParseAccelerators("57634\n", keys, &error));
    EXPECT_FALSE(ParseAccelerators("57634 Ctrl+C extra\n", keys, &error));
}
