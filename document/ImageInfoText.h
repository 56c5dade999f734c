#pragma once

#include <string>

class CxImage;

// The multi-line description of an image for the information page: the
// active document's file, then what the camera recorded and the values the
// program keeps (thermal images), the EXIF and GPS data (JPEG), or the size
// (BMP, GIF, TIF). Every line ends with "\n"; numbers in the C locale.
std::string GetImageInfoText(CxImage* image);
