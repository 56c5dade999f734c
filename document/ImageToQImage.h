#pragma once

#include <QImage>

class CxImage;

// The image as Qt draws it: rows from the top, 32-bit RGB; a null QImage for
// an invalid image.
QImage ImageToQImage(const CxImage& image);
// The same into `picture`, whose pixels are reused when it already has the
// size and format: a view re-rendered on every slider step keeps one buffer.
void ImageToQImage(const CxImage& image, QImage& picture);
// The same with the pixels of an 8-bit image's palette entry `clearIndex`
// see-through (ARGB32), as a picture laid over a background is drawn. The
// entry is the drawing's own: the image's transparent colour is not asked.
void ImageToQImageClear(const CxImage& image, QImage& picture, long clearIndex);
// The image's blend background (the photograph on its grid, made when due)
// straight into `picture`; false when the image has none.
bool BackgroundToQImage(const CxImage& image, QImage& picture);
