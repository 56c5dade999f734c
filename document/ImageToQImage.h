#pragma once

#include <QImage>

class CxImage;

// The image as Qt draws it: rows from the top, 32-bit RGB; a null QImage for
// an invalid image.
QImage ImageToQImage(const CxImage& image);
// The same into `picture`, whose pixels are reused when it already has the
// size and format: a view re-rendered on every slider step keeps one buffer.
void ImageToQImage(const CxImage& image, QImage& picture);
// The same as a shown blend draws it over its background (ARGB32): an 8-bit
// thermogram is see-through wherever the blend lets the photograph through
// (CxImage::MixCovers over its temperatures and blend range), an 8-bit
// picture without temperatures at its entry CxImage::kMixSeeThroughIndex.
// The holes are the drawing's own: the image's pixels and its transparent
// colour are not asked.
void ImageToQImageBlend(const CxImage& image, QImage& picture);
// The image's blend background (the photograph on its grid, made when due)
// straight into `picture`; false when the image has none.
bool BackgroundToQImage(const CxImage& image, QImage& picture);
