#include "app/imaging/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

TEST(Utf8Text, CutsByCharactersAndByBytesWithoutSplittingOne) {
    const std::string euro = "a\xE2\x82\xAC"
                             "b"; // a, a three-byte character, b
    struct Case {
        const char* what;
        std::string text;
        std::size_t limit;
        std::string byChars, byBytes;
    };
    const Case cases[] = {
        {"nothing to cut", "abc", 5, "abc", "abc"},
        {"limit 0", "abc", 0, "", ""},
        {"two-byte letters", "àèìòù", 3, "àèì", "à"},
        {"limit inside a character", euro, 2, "a\xE2\x82\xAC", "a"},
        {"limit at a character's end", euro, 4, euro, "a\xE2\x82\xAC"},
        {"empty", "", 3, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8Truncate(c.text, c.limit), c.byChars) << c.what;
        EXPECT_EQ(Utf8TruncateBytes(c.text, c.limit), c.byBytes) << c.what;
    }
}
