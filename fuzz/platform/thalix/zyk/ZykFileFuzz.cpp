#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiDraw.h"
#include "platform/thalix/zyk/ZykFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

// Analysis files: whatever parses must write back to bytes that parse to the
// same bytes again, and its ROIs must measure and draw on a small image
// without reading or writing outside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    ZykData d;
    std::string error;
    if (!ParseZyk(std::span(data, size), d, error))
        return 0;
    const auto once = SerializeZyk(d);
    ZykData again;
    if (!ParseZyk(once, again, error) || SerializeZyk(again) != once)
        std::abort();

    ThermalView view;
    view.width = 8;
    view.height = 6;
    view.at = [](int x, int y) {
        if (x < 0 || y < 0 || x >= 8 || y >= 6)
            std::abort();
        return static_cast<float>(x + 10 * y);
    };
    RoiList rois = d.rois;
    rois.ReCalcROI(view);
    std::vector<std::uint8_t> bits(8 * 6 * 4, 0);
    PictureView pic{8, 6, 32, bits.data(), 32, nullptr, 0};
    // Labels are drawn by the text tests; large fonts would only slow this down.
    for (const ROI_ELEM& r : rois.Items())
        DrawROI(pic, r, 1.0, "");

    // Whatever blend data parse place a photograph and its reference points
    // without reading outside it or trapping on a number out of range.
    if (d.mix.present) {
        CxImage image;
        if (!image.Create(8, 6, 8, kFormatIr))
            std::abort();
        Fusion::Picture photo;
        photo.width = 16;
        photo.height = 12;
        photo.bgr.assign(16 * 12 * 3, 128);
        Fusion& fusion = *image.GetFusionData();
        fusion.SetBase(photo);
        fusion.SetGeometry(d.mix.geometry);
        fusion.SetPoints(d.mix.points);
        image.RenderMix(d.mix.type);
        for (int i = 0; i < d.mix.points.count; ++i) {
            const POINT p{d.mix.points.points[i].x, d.mix.points.points[i].y};
            image.PBack2PMix(image.PMix2PBack(p));
        }
    }
    return 0;
}
