#pragma once

#include <QImage>

class CxImage;

// The image as Qt draws it: rows from the top, 32-bit RGB; a null QImage for
// an invalid image.
QImage ImageToQImage(const CxImage& image);
