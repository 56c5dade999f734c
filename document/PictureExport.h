#pragma once

#include "app/imaging/ImagingTypes.h"

#include <memory>
#include <string>

class CQuvaDoc;
class CxImage;
class QUVA_DATA;

// Pictures made from an image for reports and documentation, each saved at
// once beside its source as a new picture document, and the file-to-file
// tasks of the project batch.
namespace picture_export {

enum class Kind {
    Scaled,
    WithScale,
    WithScaleRoi,
    WithScaleVisible,
    WithScaleRoiVisible,
    View3D,
    Grab
};

// The name of a picture of kind made from sourcePath at factor f, as type 4
// (BMP) or 6 (JPG); number is the running document number of the 3-D and
// grab pictures. The base is the source path without its extension, so
// "a.jpeg" gives "a_S.jpg" like "a.sit" does.
std::string OutputName(Kind kind, const std::string& sourcePath, double f, int type,
                       int number = 0);

// The refusal shown instead of writing over such a file (%s: its path).
inline constexpr unsigned kSourceNotOverwritten = 63250;

// True when writing target would replace the source image or one of the
// files that belong to it (analysis data, visible photograph, notes).
bool IsSourceOrCompanion(const std::string& target, const std::string& sourcePath);

// Legend width of a 3-D view picture by the view's width.
int Legend3DWidth(int viewWidth);

// The picture of one of the five kinds made from an image; false when the
// image cannot give it (no visible photograph for the visible kinds).
bool MakePicture(Kind kind, CxImage& source, const std::string& sourcePath, double f,
                 CxImage& picture);
// The 3-D view with its temperature legend at the right.
bool Make3DPicture(const CxImage& view, double tMin, double tMax, const RGBQUAD* colours,
                   CxImage& picture);

// Names the new document path, refreshes it and saves it; false when the
// save failed (the document stays open).
bool SaveNewDoc(CQuvaDoc* doc, const std::string& path);

// The five makers for an image, the 3-D picture and a grabbed picture: a new
// document, saved at once. Null when nothing was made; a document that could
// not be saved stays open under its title.
CQuvaDoc* NewImageDoc(Kind kind, CxImage* source, const std::string& sourcePath, double f);
CQuvaDoc* New3DPictureDoc(const CxImage& view, const std::string& sourcePath, double tMin,
                          double tMax, const RGBQUAD* colours);
// namePath without a folder goes into the export folder.
CQuvaDoc* NewGrabDoc(std::unique_ptr<CxImage> grab, const std::string& namePath);

// Batch tasks; each true when its files were written. They read no
// application state, so several may run at once on other threads. The
// palette pictures are saved as type (4 BMP, 6 JPG with the source's EXIF
// data, 7 TIF).
bool BatchExtractVisible(const std::string& source, const std::string& target, double f);
bool BatchExportMatLab(const std::string& source, const std::string& targetBase);
bool BatchApplyPalette(const std::string& source, const std::string& target, const RGBQUAD* palette,
                       const QUVA_DATA* display, double f, bool withScale, int type);

} // namespace picture_export
