/*
 * Builds report pictures from a thermal image, names them beside their source, opens each as a new
 * document and saves it at once; it also runs file-to-file batch tasks. NewImageDoc and
 * New3DPictureDoc make the picture (MakePicture, which goes through MakeThermalPart and LayOverAt,
 * or Make3DPicture), and NewGrabDoc takes a picture it is given. All three pick the file type with
 * ExportType and hand over to OpenAndSave. OpenAndSave creates the document through the
 * application's template and either refuses to overwrite the source or its companions or saves
 * through SaveNewDoc. The document makers read theApp's export type, document counter and export
 * folder; the Batch functions read none of these.
 */
#include "document/PictureExport.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatText.h"
#include "app/core/JpegExif.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/export/ScaleDraw.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>

namespace picture_export {
namespace {
namespace fs = std::filesystem;

// Type numbers passed to CxImage's SetType, Create and Save.
constexpr int kTypeBmp = 4;
constexpr int kTypeJpg = 6;
constexpr int kTypeTif = 7;

// Any type other than BMP or TIF gets the JPEG extension.
const char* ExtensionOf(int type) {
    switch (type) {
    case kTypeBmp:
        return ".bmp";
    case kTypeTif:
        return ".tif";
    default:
        return ".jpg";
    }
}

// The factor picks the variant by exact comparison: 1.5 gives index 0, 2.0 gives 1, and any other
// factor, 1.0 included, gives 2. So WithScale at 2.0 gives "_S2X" and at 1.0 gives "_S", and
// Scaled at 1.0 adds nothing. Both visible kinds share one suffix set.
const char* Suffix(Kind kind, double f) {
    const int at = f == 1.5 ? 0 : (f == 2.0 ? 1 : 2);
    switch (kind) {
    case Kind::Scaled: {
        static const char* const s[] = {"_1X5", "_2X", ""};
        return s[at];
    }
    case Kind::WithScale: {
        static const char* const s[] = {"_S1X5", "_S2X", "_S"};
        return s[at];
    }
    case Kind::WithScaleRoi: {
        static const char* const s[] = {"_R1X5", "_R2X", "_R"};
        return s[at];
    }
    case Kind::WithScaleVisible:
    case Kind::WithScaleRoiVisible: {
        static const char* const s[] = {"_SV1X5", "_SV2X", "_SV"};
        return s[at];
    }
    case Kind::View3D:
        return "_3D";
    case Kind::Grab:
        return "_g";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// weakly_canonical accepts a path whose tail does not exist yet, as a target about to be written
// does. On any error the raw path is compared instead. Lowercasing makes the comparison
// case-insensitive.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return Lower(ec ? path : p.string());
}

// Copies src's pixels into picture with src's column 0 at column dx; rows
// from the bottom, so pictures of different heights align at the bottom.
void LayOverAt(CxImage& picture, const CxImage& src, long dx) {
    // The width is clipped so that src never writes past the picture's right edge when placed at
    // column dx. The height is clipped to the lower of the two heights.
    const long w = std::min<long>(long(src.GetWidth()), long(picture.GetWidth()) - dx);
    const long h = std::min<long>(src.GetHeight(), picture.GetHeight());
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            RGBQUAD c = src.GetPixelColor(x, y);
            // Forced opaque, so the copied pixels show fully in the 32-bit picture.
            c.rgbReserved = 255;
            picture.SetPixelColor(x + dx, y, c);
        }
}

// Makes only the thermal half of the visible kinds. The ROI kinds draw their ROIs before the scale
// bar. View3D and Grab are not made here and give false.
bool MakeThermalPart(Kind kind, CxImage& source, double f, CxImage& picture) {
    switch (kind) {
    case Kind::Scaled:
        return MakeScaledPicture(&source, &picture, f);
    case Kind::WithScale:
    case Kind::WithScaleVisible:
        if (!MakeScaledPictureWithScale(&source, &picture, f))
            return false;
        DrawThermalScale(&source, &picture, GetScaleBarWidth(&source, f));
        return true;
    case Kind::WithScaleRoi:
    case Kind::WithScaleRoiVisible:
        if (!MakeScaledPictureWithScale(&source, &picture, f))
            return false;
        DrawROIs(&source, &picture, f, true, false);
        DrawThermalScale(&source, &picture, GetScaleBarWidth(&source, f));
        return true;
    default:
        return false;
    }
}

// Only a BMP setting is honoured; any other setting, TIF included, saves as JPEG.
int ExportType() {
    return theApp.m_nExportType == kTypeBmp ? kTypeBmp : kTypeJpg;
}

// Returns null, and the picture is destroyed with its unique_ptr, when there is no template or no
// document was created. If the name would hit the source or one of its companions, the document
// stays open and unsaved, and the refusal is shown. An empty sourcePath skips that check.
CQuvaDoc* OpenAndSave(std::unique_ptr<CxImage> picture, int type, const std::string& name,
                      const std::string& sourcePath) {
    CMultiDocTemplate* t = theApp.m_pDocTemplate;
    CQuvaDoc* doc = t ? t->CreateNewDocument() : nullptr;
    if (!doc)
        return nullptr;
    doc->m_image = std::move(picture);
    doc->m_imgType = type;
    if (!sourcePath.empty() && IsSourceOrCompanion(name, sourcePath)) {
        doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
        doc->UpdateStatusBar();
        ShowMessageBox(FormatChecked(LoadUiString(kSourceNotOverwritten), name.c_str()), MB_OK);
        return doc;
    }
    SaveNewDoc(doc, name);
    return doc;
}

// The palette's colours and name, without reverse or isotherms.
ThermPal ColoursOnly(const ThermPal& pal) {
    ThermPal plain;
    const auto colours = pal.GetPalette();
    const auto n = static_cast<std::size_t>(std::clamp(pal.GetNumcol(), 0, ThermPal::kMaxColours));
    plain.SetPalette(std::span<const RGBQUAD>(colours.data(), n));
    plain.SetPaletteName(pal.GetPaletteName());
    return plain;
}
} // namespace

// For example, "C:/x/a.sit" as WithScale at f 2.0 and type 6 gives "C:/x/a_S2X.jpg". A grab with
// number 3 as type 4 gives "a_g3.bmp".
std::string OutputName(Kind kind, const std::string& sourcePath, double f, int type, int number) {
    std::string name = CxFileName(sourcePath).GetPathName_WOExt() + Suffix(kind, f);
    if (kind == Kind::View3D || kind == Kind::Grab)
        name += std::to_string(number);
    return name + ExtensionOf(type);
}

// Besides the fixed companions, a base ending in "ir" (in any case) protects its "VB.jpg" partner,
// so "shotIR" protects "shotVB.jpg". A base ending in "i" protects "V.jpg", so "shotI" protects
// "shotV.jpg". Every candidate and the target go through Canonical, so relative paths and case
// differences still match.
bool IsSourceOrCompanion(const std::string& target, const std::string& sourcePath) {
    if (sourcePath.empty())
        return false;
    const std::string base = CxFileName(sourcePath).GetPathName_WOExt();
    std::vector<std::string> taken = {sourcePath,        base + ".zyk", base + ".wav",
                                      base + ".txt",     base + ".jpg", base + ".bmp",
                                      base + ".VIS.jpeg"};
    const std::string lowBase = Lower(base);
    if (lowBase.size() >= 2 && lowBase.ends_with("ir"))
        taken.push_back(base.substr(0, base.size() - 2) + "VB.jpg");
    if (!lowBase.empty() && lowBase.ends_with("i"))
        taken.push_back(base.substr(0, base.size() - 1) + "V.jpg");
    const std::string t = Canonical(target);
    return std::any_of(taken.begin(), taken.end(),
                       [&](const std::string& c) { return Canonical(c) == t; });
}

// The thresholds are strict: a view 1200 wide gets 160, and one 1201 wide gets 240.
int Legend3DWidth(int viewWidth) {
    if (viewWidth > 2000)
        return 320;
    if (viewWidth > 1200)
        return 240;
    if (viewWidth > 600)
        return 160;
    return 80;
}

// For the visible kinds, the canvas is as wide as both parts together and as tall as the taller
// part, at 32 bits. The thermal part sits at column 0 with the photograph to its right, and both
// are aligned at the bottom.
bool MakePicture(Kind kind, CxImage& source, const std::string& sourcePath, double f,
                 CxImage& picture) {
    if (kind != Kind::WithScaleVisible && kind != Kind::WithScaleRoiVisible)
        return MakeThermalPart(kind, source, f, picture);
    CxImage visible;
    if (!source.GetVisible(sourcePath, visible) || !visible.IsValid())
        return false;
    // The photograph goes in at half the factor of the thermal picture.
    if (f != 2.0) {
        // For example, at f 1.0 a 640x480 photograph becomes 320x240. At f 2.0 it is kept at its
        // own size.
        const long vw = long(visible.GetWidth() * f / 2), vh = long(visible.GetHeight() * f / 2);
        if (vw < 1 || vh < 1 || !visible.Resample(vw, vh, 1))
            return false;
    }
    CxImage thermalPart;
    if (!MakeThermalPart(kind, source, f, thermalPart))
        return false;
    const std::uint32_t w = thermalPart.GetWidth() + visible.GetWidth();
    const std::uint32_t h = std::max(thermalPart.GetHeight(), visible.GetHeight());
    if (!picture.Create(w, h, 32, kTypeBmp))
        return false;
    LayOverAt(picture, thermalPart, 0);
    LayOverAt(picture, visible, long(thermalPart.GetWidth()));
    picture.CopyEXIFINFO(source);
    return true;
}

// The canvas is the view plus the legend width. The view is laid at the left and the palette scale
// is drawn into the legend strip at the right.
bool Make3DPicture(const CxImage& view, double tMin, double tMax, const RGBQUAD* colours,
                   CxImage& picture) {
    if (!view.IsValid())
        return false;
    const int legend = Legend3DWidth(int(view.GetWidth()));
    if (!picture.Create(view.GetWidth() + std::uint32_t(legend), view.GetHeight(), 32, kTypeBmp))
        return false;
    LayOverAt(picture, view, 0);
    DrawPaletteScale(tMin, tMax, colours, &picture, legend);
    return true;
}

bool SaveNewDoc(CQuvaDoc* doc, const std::string& path) {
    if (!doc)
        return false;
    // The path is set before the views and status bar are refreshed and before the document is
    // written to it.
    doc->SetPathName(path, false);
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->UpdateStatusBar();
    // A JPEG is tagged with the picture's EXIF record on its way to the disk.
    if (!doc->OnSaveDocument(path))
        return false;
    // Written, the picture is what the disk holds: closing it asks nothing.
    doc->SetModifiedFlag(false);
    return true;
}

CQuvaDoc* NewImageDoc(Kind kind, CxImage* source, const std::string& sourcePath, double f) {
    if (!source || !source->IsValid())
        return nullptr;
    // Geo data goes into the source's EXIF for every kind except WithScaleVisible, so
    // WithScaleRoiVisible still gets it.
    if (kind != Kind::WithScaleVisible)
        SetExifGeoData(source);
    auto picture = std::make_unique<CxImage>();
    // Nothing opens for a picture that cannot be made, such as a visible
    // variant of an image without its photograph.
    if (!MakePicture(kind, *source, sourcePath, f, *picture))
        return nullptr;
    const int type = ExportType();
    picture->SetType(type);
    // Only a JPEG picture carries the source's EXIF record. A BMP picture gets none.
    if (type == kTypeJpg)
        picture->CopyEXIFINFO(*source);
    return OpenAndSave(std::move(picture), type, OutputName(kind, sourcePath, f, type), sourcePath);
}

CQuvaDoc* New3DPictureDoc(const CxImage& view, const std::string& sourcePath, double tMin,
                          double tMax, const RGBQUAD* colours) {
    auto picture = std::make_unique<CxImage>();
    if (!Make3DPicture(view, tMin, tMax, colours, *picture))
        return nullptr;
    const int type = ExportType();
    picture->SetType(type);
    // The document counter is read at call time, and factor 1.0 is passed, so the name ends in
    // "_3D" followed by that number.
    const int number = theApp.m_nDocCounter;
    return OpenAndSave(std::move(picture), type,
                       OutputName(Kind::View3D, sourcePath, 1.0, type, number), sourcePath);
}

CQuvaDoc* NewGrabDoc(std::unique_ptr<CxImage> grab, const std::string& namePath) {
    if (!grab || !grab->IsValid())
        return nullptr;
    const int type = ExportType();
    grab->SetType(type);
    const int number = theApp.m_nDocCounter;
    // A bare name would land in whatever folder the process runs in.
    std::string path = namePath;
    if (!fs::path(path).has_parent_path())
        path = theApp.m_expFolder + path;
    return OpenAndSave(std::move(grab), type, OutputName(Kind::Grab, path, 1.0, type, number),
                       namePath == path ? namePath : std::string());
}

bool BatchExtractVisible(const std::string& source, const std::string& target, double f) {
    // Works only on sources whose extension type is 1, and refuses a target that is the source or
    // one of its companions.
    if (CxFileName(source).GetTypeFromExt() != 1 || IsSourceOrCompanion(target, source))
        return false;
    CxImage image;
    if (!image.Load(source, 1))
        return false;
    CxImage visible;
    if (!image.GetVisible(source, visible) || !visible.IsValid())
        return false;
    // Here the whole factor applies, not half of it as in MakePicture. The result is always saved
    // as JPEG.
    if (f != 1.0) {
        const long vw = long(visible.GetWidth() * f), vh = long(visible.GetHeight() * f);
        if (vw < 1 || vh < 1 || !visible.Resample(vw, vh, 1))
            return false;
    }
    return visible.Save(target, kTypeJpg);
}

bool BatchExportMatLab(const std::string& source, const std::string& targetBase) {
    CxImage image;
    if (!image.Load(source))
        return false;
    // Without its analysis file, or with one the image's window would not
    // read (made for another size, say), it is exported as it was shot.
    image.LoadZYK(source, false, true);
    // The && stops at the first failure, so "_PAR.TXT" is not written when "_LAB.TXT" fails.
    return image.ExportThermo(targetBase + "_LAB.TXT", 2) &&
           image.ExportThermo(targetBase + "_PAR.TXT", 5);
}

bool BatchApplyPalette(const std::string& source, const std::string& target, const RGBQUAD* palette,
                       const QUVA_DATA* display, double f, bool withScale, int type) {
    if (IsSourceOrCompanion(target, source))
        return false;
    CxImage image;
    if (!image.Load(source))
        return false;
    // Reverse and isotherms are those of the analysis file as it is now: a
    // derived copy's own file keeps the ones it was made with, and an image
    // without an analysis file, or with one its window would not read, is
    // drawn with none.
    image.SetThermPal(ColoursOnly(image.GetThermPal()));
    image.LoadZYK(source, false, false);
    // A given palette replaces the colours after the analysis file has loaded. ThermPal_Recovery
    // is called after SetPalette.
    if (palette) {
        image.SetPalette(palette, 256);
        image.ThermPal_Recovery();
    }
    if (display) {
        // Gain mode 4 draws the fixed range from display; every other mode goes to
        // MakeThermalGain.
        if (display->GetGainMode() == 4)
            image.MakeTDib(display->GetRangeMin(), display->GetRangeMax(), true);
        else
            image.MakeThermalGain(display->GetGainMode(), true);
    }
    SetExifGeoData(&image);
    CxImage picture;
    if (withScale) {
        if (!MakeScaledPictureWithScale(&image, &picture, f))
            return false;
        DrawThermalScale(&image, &picture, GetScaleBarWidth(&image, f));
    } else if (!MakeScaledPicture(&image, &picture, f)) {
        return false;
    }
    if (!picture.Save(target, type))
        return false;
    // The EXIF record is written into the JPEG after it has been saved, and the result of that
    // write is returned.
    if (type == kTypeJpg && image.GetEXIFData())
        return WriteJpegExif(target, *image.GetEXIFData()).ok();
    return true;
}

} // namespace picture_export
