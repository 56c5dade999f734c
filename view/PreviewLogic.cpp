/*
 * Holds the preview window's decisions as plain stateless functions: its name and caption, status
 * texts, the save path, the mapping of a selection through a correction record, and the grid-size
 * dialog's values. MapSelection is the only one that calls into CxImage; InitialGridSize and
 * GridSizeFromChoice share the floor of 4.
 */
#include "view/PreviewLogic.h"

#include "app/core/CFileName.h"
#include "platform/thalix/CxImage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace previewlogic {

std::string PreviewName(const std::string& previewName) {
    return previewName.empty() ? std::string() : previewName + "_rad";
}

std::string PreviewCaption(const std::string& name) {
    return "Preview (" + (name.empty() ? std::string("-") : name) + ")";
}

std::string ScaleText(double scale) {
    // Example: 1.257 gives 125.7, truncated to "125%"; 0.004 truncates to 0 and NaN fails both
    // comparisons, so both give empty text.
    const double percent = std::trunc(scale * 100);
    if (!(percent > 0 && percent <= 1000))
        return {};
    return std::to_string(int(percent)) + "%";
}

std::string SelectionText(const RECT& r) {
    char text[96];
    std::snprintf(text, sizeof text, "R:(%ld,%ld)-(%ld,%ld)", r.top, r.left, r.bottom, r.right);
    return text;
}

std::string SavePath(const std::string& imageFolder, const std::string& name) {
    if (name.empty())
        return {};
    // The file lands in imageFolder itself, under the title CFileName gives for the joined path
    // and the ".sit" extension.
    return imageFolder + CFileName(imageFolder + name).GetFileTitle() + ".sit";
}

std::array<POINT, 4> MapSelection(const ASF& record, RECT r, long correctedHeight,
                                  long imageHeight) {
    // Rows are flipped by the corrected height before omo_i and back by the uncorrected height
    // after; with height 480, row 0 becomes 479.
    auto flip = [](long y, long height) { return height - 1 - y; };
    const POINT corners[4] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    std::array<POINT, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        DPoint src;
        CxImage::omo_i(&record, {double(corners[k].x), double(flip(corners[k].y, correctedHeight))},
                       src);
        // Points that land nowhere stay where the corrected corner was.
        if (!std::isfinite(src.x) || !std::isfinite(src.y) || std::fabs(src.x) > 1e9 ||
            std::fabs(src.y) > 1e9)
            src = {double(corners[k].x), double(flip(corners[k].y, correctedHeight))};
        // Truncated, but a rounding error just under a whole pixel is that pixel.
        auto whole = [](double v) { return long(std::trunc(v + (v >= 0 ? 1e-7 : -1e-7))); };
        out[k] = {whole(src.x), flip(whole(src.y), imageHeight)};
    }
    return out;
}

int InitialGridSize(int size) {
    return size < 4 ? 4 : size;
}

GridChoice ChoiceForSize(int size) {
    switch (size) {
    case 8:
        return kGrid8;
    case 16:
        return kGrid16;
    case 24:
        return kGrid24;
    case 32:
        return kGrid32;
    default:
        return kGridCustom;
    }
}

int GridSizeFromChoice(GridChoice choice, const std::string& customText) {
    int size = 4;
    switch (choice) {
    case kGrid8:
        size = 8;
        break;
    case kGrid16:
        size = 16;
        break;
    case kGrid24:
        size = 24;
        break;
    case kGrid32:
        size = 32;
        break;
    case kGridCustom: {
        // atoi's reading, without its undefined result beyond int range.
        const long long v = std::strtoll(customText.c_str(), nullptr, 10);
        // Text with no number reads as 0; values above 100000 are capped before the cast to int.
        size = v > 100000 ? 100000 : int(v);
        break;
    }
    }
    return size < 4 ? 4 : size;
}

} // namespace previewlogic
