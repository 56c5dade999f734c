#pragma once

class CxImage;
class ROI_ELEM;

// The pictures the reports put into documents and sheets: the image at a
// factor, with its thermal scale, its ROIs, a profile line, a profile graph.
int GetScaleBarWidth(const CxImage* image, double factor);
bool MakeScaledPicture(const CxImage* image, CxImage* picture, double factor);
bool MakeScaledPictureWithScale(const CxImage* image, CxImage* picture, double factor);
void DrawThermalScale(const CxImage* image, CxImage* picture, int stripWidth);
void DrawROIs(CxImage* image, CxImage* picture, double factor, bool withProfile, bool numbered);
void DrawROI(CxImage* image, CxImage* picture, long index, double factor, bool withProfile);
void DrawProfileGraph(const ROI_ELEM* roi, CxImage* picture);
