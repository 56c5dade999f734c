#include "reports/PictureMakers.h"

#include "platform/thalix/CxImage.h"

// Plain versions until the drawing of scales, ROIs and graphs joins them:
// the pictures are the image itself at the factor, with nothing drawn on it.

int GetScaleBarWidth(const CxImage* image, double) {
    (void)image;
    return 0;
}

bool MakeScaledPicture(const CxImage* image, CxImage* picture, double factor) {
    if (!image || !picture || !image->IsValid() || factor <= 0)
        return false;
    picture->Copy(*image);
    const long w = static_cast<long>(image->GetWidth() * factor);
    const long h = static_cast<long>(image->GetHeight() * factor);
    if ((w != static_cast<long>(image->GetWidth()) || h != static_cast<long>(image->GetHeight())) &&
        !picture->Resample(w, h))
        return false;
    return picture->IsValid();
}

bool MakeScaledPictureWithScale(const CxImage* image, CxImage* picture, double factor) {
    return MakeScaledPicture(image, picture, factor);
}

void DrawThermalScale(const CxImage*, CxImage*, int) {}

void DrawROIs(CxImage*, CxImage*, double, bool, bool) {}

void DrawROI(CxImage*, CxImage*, long, double, bool) {}

void DrawProfileGraph(const ROI_ELEM* roi, CxImage* picture) {
    if (!roi || !picture)
        return;
    picture->Create(600, 240, 24);
}
