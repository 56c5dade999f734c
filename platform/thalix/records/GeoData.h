#pragma once

#include "platform/thalix/records/tag_ExifInfo.h"

#include <string_view>

// Reads the GPS block that a camera may write into the set-up record's free
// text (the first line "GEODATA", then date, time, latitude, longitude,
// altitude, speed, track, DOP, satellites, status and measure mode, one per
// line) into the EXIF record's GPS fields. Lines end with a line feed; an
// empty line or the end of the text ends the block, and what was filled so far
// stays. A line that does not parse leaves its own fields as they were.
// Returns false, with the record unchanged, when the first line is not
// exactly "GEODATA". After the twelfth line the display texts ("N 45 30 12.5",
// "123.46 m") and the map datum are set. Numbers are read and written without
// the locale.
bool ReadGeoDataBlock(std::string_view freeText, tag_ExifInfo& exif);

// The display forms of the record's GPS position ("N 45 30 12.5", "123.46 m").
void SetGpsDisplayTexts(tag_ExifInfo& exif);
