/*
 * Checks both CP1252 conversions. Bytes 1 to 255 must survive CP1252 to UTF-8 and back.
 * Utf8ToCp1252 must return nullopt for characters CP1252 lacks, cut sequences, invalid lead bytes
 * and overlong encodings.
 */
#include "app/core/Cp1252.h"

#include <gtest/gtest.h>

TEST(Cp1252, RoundTripsEveryByteAndRefusesWhatItCannotHold) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\xe0\x9c"), "€àœ");
    EXPECT_EQ(Utf8ToCp1252("Città €"), std::string("Citt\xe0 \x80"));
    EXPECT_EQ(Utf8ToCp1252("東京"), std::nullopt);
    EXPECT_EQ(Utf8ToCp1252("\xc3"), std::nullopt) << "cut sequence";
    EXPECT_EQ(Utf8ToCp1252("\xff"), std::nullopt);
    EXPECT_EQ(Utf8ToCp1252("\xc1\x81"), std::nullopt) << "overlong 'A'";
    EXPECT_EQ(Utf8ToCp1252("\xe0\x80\x80"), std::nullopt) << "overlong NUL";
}
