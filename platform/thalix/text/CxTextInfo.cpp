/*
 * Sets a new text record to its library defaults: value-initialised fields, then Arial at a
 * 12-pixel character height and normal weight. The text is black and anti-aliased, drawn on a
 * solid white background rounded at 10 percent.
 */
#include "platform/thalix/text/CxTextInfo.h"

#include <cstring>

void InitTextInfo(tagCxTextInfo* info) {
    *info = tagCxTextInfo{};
    info->lfont.lfHeight = -12;
    info->lfont.lfWeight = 400;
    info->lfont.lfCharSet = 238;
    std::strcpy(info->lfont.lfFaceName, "Arial");
    info->fcolor = 0x000000;
    info->bcolor = 0xFFFFFF;
    info->opaque = 1;
    info->b_opacity = 0.0f;
    info->b_round = 10;
    info->smooth = 1;
}
