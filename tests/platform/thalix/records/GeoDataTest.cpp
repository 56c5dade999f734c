/*
 * Tests ReadGeoDataBlock, which parses a text whose first line is exactly GEODATA into the GPS
 * fields of a tag_ExifInfo. The lines follow in a fixed order (date, time, latitude, longitude,
 * altitude, then further values). An empty line stops the parse, and a line that does not parse is
 * skipped while later lines are still read. The result says whether the text was a block at all.
 * Numbers must parse the same under any LC_NUMERIC locale.
 */
#include "platform/thalix/records/GeoData.h"
#include "platform/thalix/records/TSETUP_DATA.h"
#include "support/Locale.h"

#include <gtest/gtest.h>

#include <clocale>

namespace {

const char* const kFullBlock = "GEODATA\n"
                               "07-03-2011\n"
                               "14:05:09\n"
                               "N 45 30 12.346\n"
                               "E 9 11 2.5\n"
                               "M 123.456\n"
                               "3.5\n"
                               "271.25\n"
                               "1.2\n"
                               "7\n"
                               "A\n"
                               "3\n";

} // namespace

// The block goes through TSETUP_DATA's free text first, so it must survive that field unchanged.
TEST(GeoData, FullBlockFillsTheGpsFields) {
    TSETUP_DATA setup;
    ASSERT_TRUE(setup.SetFreeText(kFullBlock));
    tag_ExifInfo e;
    // A value set beforehand, to show that reading a full block replaces it with an empty text.
    e.SetSatellites("old");
    ASSERT_TRUE(ReadGeoDataBlock(setup.GetFreeText(), e));
    EXPECT_TRUE(e.GetGpsPresent());
    EXPECT_EQ(e.GetGpsVersion(), (std::array<std::uint8_t, 4>{2, 2, 0, 0}));
    // The DD-MM-YYYY date becomes an EXIF-style YYYY:MM:DD stamp: 07-03-2011 gives 2011:03:07.
    EXPECT_EQ(e.GetDateStamp(), "2011:03:07");
    EXPECT_EQ(e.GetTimeStamp(), (tag_ExifInfo::Triple{14, 5, 9}));
    EXPECT_EQ(e.GetLatitudeRef(), "N");
    EXPECT_EQ(e.GetLatitude(), (tag_ExifInfo::Triple{45, 30, 12.346f}));
    EXPECT_EQ(e.GetLongitudeRef(), "E");
    EXPECT_EQ(e.GetLongitude(), (tag_ExifInfo::Triple{9, 11, 2.5f}));
    EXPECT_EQ(e.GetAltitudeRef(), 0);
    EXPECT_FLOAT_EQ(e.GetAltitude(), 123.456f);
    EXPECT_EQ(e.GetSpeedRef(), "N");
    EXPECT_FLOAT_EQ(e.GetSpeed(), 3.5f);
    EXPECT_EQ(e.GetTrackRef(), "T");
    EXPECT_FLOAT_EQ(e.GetTrack(), 271.25f);
    EXPECT_FLOAT_EQ(e.GetDop(), 1.2f);
    EXPECT_EQ(e.GetSatellites(), "");
    EXPECT_EQ(e.GetStatus(), "A");
    EXPECT_EQ(e.GetMeasureMode(), "3");
    EXPECT_EQ(e.GetLatitudeText(), "N 45 30 12.346");
    EXPECT_EQ(e.GetLongitudeText(), "E 9 11 2.5");
    // The altitude text rounds to two decimals, so 123.456 gives 123.46 m.
    EXPECT_EQ(e.GetAltitudeText(), "123.46 m");
    EXPECT_EQ(e.GetMapDatum(), "WGS-84");
}

TEST(GeoData, NumbersIgnoreTheUserLocale) {
    tag_ExifInfo e;
    {
        // A locale whose decimal separator is a comma; if the system lacks it, the test stops
        // instead of passing vacuously.
        const ScopedLocale comma("it_IT.UTF-8", LC_NUMERIC);
        ASSERT_TRUE(comma.ok());
        ASSERT_TRUE(ReadGeoDataBlock(kFullBlock, e));
    }
    // Checked after the locale has been restored at the end of the scope.
    EXPECT_FLOAT_EQ(e.GetAltitude(), 123.456f);
    EXPECT_EQ(e.GetAltitudeText(), "123.46 m");
}

TEST(GeoData, TextsThatAreNotABlockOrEndEarly) {
    struct Case {
        const char* text;
        bool isBlock;
        const char* dateStamp;
        float altitude;
        const char* mapDatum;
    };
    // The first four texts are not blocks and leave every field alone. A bare GEODATA line is a
    // block that reads nothing further. In these cases a block that ends early or has an
    // unreadable line leaves the map datum as it was.
    const Case cases[] = {
        {"", false, "old", 1.0f, "old"},
        {"NOTE\nGEODATA\n", false, "old", 1.0f, "old"},
        {"GEODATA \n07-03-2011\n", false, "old", 1.0f, "old"}, // exact first line only
        {"GEODATAX", false, "old", 1.0f, "old"},
        {"GEODATA", true, "old", 1.0f, "old"},
        {"GEODATA\n07-03-2011\n", true, "2011:03:07", 1.0f, "old"},
        // An empty line ends the block: the altitude after it is not read.
        {"GEODATA\n07-03-2011\n\n1:2:3\nN 1 2 3\nE 1 2 3\nM 50\n", true, "2011:03:07", 1.0f, "old"},
        // A line that does not parse keeps its own fields; the next ones are read.
        {"GEODATA\nyesterday\n1:2:3\nN 1 2 3\nE 1 2 3\nM 50\n", true, "old", 50.0f, "old"},
    };
    for (const auto& c : cases) {
        tag_ExifInfo e;
        e.SetDateStamp("old");
        e.SetAltitude(1.0f);
        e.SetMapDatum("old");
        EXPECT_EQ(ReadGeoDataBlock(c.text, e), c.isBlock) << c.text;
        // The GPS-present flag follows the return value exactly.
        EXPECT_EQ(e.GetGpsPresent(), c.isBlock) << c.text;
        EXPECT_EQ(e.GetDateStamp(), c.dateStamp) << c.text;
        EXPECT_FLOAT_EQ(e.GetAltitude(), c.altitude) << c.text;
        EXPECT_EQ(e.GetMapDatum(), c.mapDatum) << c.text;
    }
}
