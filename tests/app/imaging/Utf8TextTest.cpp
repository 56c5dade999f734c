/*
 * Checks the UTF-8 helpers. Utf8Truncate keeps at most a number of characters and
 * Utf8TruncateBytes at most a number of bytes, and neither cuts a character in two. DecodeUtf8
 * reads one character at an index and IsValidUtf8 judges a whole string; both refuse overlong
 * forms, surrogates, values past U+10FFFF, cut sequences and stray continuation bytes.
 */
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
    // à takes two bytes, so a limit of 3 keeps three letters by characters but one by bytes, since
    // the second letter would need bytes 3 and 4; with the euro sign, a byte limit of 2 falls
    // inside it and keeps only a.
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

TEST(Utf8Text, DecodesOneCharacterAndRefusesWhatIsNotUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        char32_t c; // 0 where the bytes are refused
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "A", U'A', 1},
        {"two bytes", "\xC3\xA0", U'\u00E0', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x99\x82", U'\U0001F642', 4},
        {"the last character", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"overlong two bytes", "\xC1\x81", 0, 0},
        {"overlong three bytes", "\xE0\x80\x80", 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\x80", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"a cut sequence", "\xE2\x82", 0, 0},
        {"a continuation byte alone", "\x80", 0, 0},
        {"a lead without continuation",
         "\xC3"
         "A",
         0, 0},
    };
    for (const Case& c : cases) {
        // The leading x makes decoding start at index 1, so the test sees i move by exactly the
        // character's length, or stay at 1 on refusal.
        const std::string text = "x" + c.bytes;
        std::size_t i = 1;
        char32_t got = 0;
        const bool ok = DecodeUtf8(text, i, got);
        EXPECT_EQ(ok, c.length > 0) << c.what;
        EXPECT_EQ(i, 1 + c.length) << c.what << ": moves past the character only";
        if (ok) {
            EXPECT_EQ(got, c.c) << c.what;
        }
        // Since x is valid, IsValidUtf8 on the whole string must agree with the single decode.
        EXPECT_EQ(IsValidUtf8(text), ok) << c.what;
    }
}
