#pragma once

#include "platform/thalix/text/CxTextInfo.h"

#include <string>

struct PictureView;

// Draws the record's text (UTF-8; a byte that is not UTF-8 is taken as
// Latin-1) into the picture with FreeType, the face found by fontconfig from
// the record's face name, weight and italic flag. (x, y) is the top of the text
// box, y counted from the top; align says whether x is its left edge, centre
// or right edge. Lines break at '\n'. With opaque, a background box in bcolor
// (padded, corners rounded by b_round percent of its height, a frame of
// b_outline pixels in fcolor) is laid first; b_opacity between 0 and 1 mixes
// it over the picture, 0 or 1 and above paints it solid. Escapement and
// orientation are not applied. False, with the text why, when the picture is
// not valid or no font could be loaded.
bool DrawStringEx(PictureView& picture, long x, long y, const tagCxTextInfo* info,
                  std::string* error = nullptr);

// Size in pixels of the text box the record would take (without background padding).
bool MeasureStringEx(const tagCxTextInfo* info, long& width, long& height,
                     std::string* error = nullptr);
