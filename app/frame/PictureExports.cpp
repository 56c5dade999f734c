/*
 * Turns the active thermal image into new picture documents and registers the frame's Convert and
 * export menu commands. Every Convert handler reaches ConvertActive, which checks for an active
 * thermal image and its document, then passes a picture kind, the document's path and a scale
 * factor to picture_export. The NewImage*, 3-D, grab, save and batch methods forward to the same
 * module. Grabbing a window copies its pixels into a 24-bit image before that image becomes a
 * document.
 */
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/ExportCommands.h"
#include "document/CQuvaDoc.h"
#include "document/PictureExport.h"
#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstring>

namespace {
using picture_export::Kind;

// The active thermal image with its document, or nothing.
bool ActiveThermal(CxImage*& image, CQuvaDoc*& doc) {
    // Both outputs are written even when the result is false, so a caller may hold a non-thermal
    // image or a null document.
    image = theApp.GetActiveImage();
    doc = theApp.GetActiveDoc();
    return image && image->IsThermalImage() && doc;
}

// Restores the cursor on scope exit, also when the export throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

struct ConvertCommand {
    int id;
    double factor;
    void (CMainFrame::*method)(double);
};

// One row per menu id, and the same method appears with different factors; for example, id 30990
// calls ConvertScale(2.0). ConvertImage has no 1.0 row.
const ConvertCommand kConvertCommands[] = {
    {30987, 1.0, &CMainFrame::ConvertScale},
    {31001, 1.0, &CMainFrame::ConvertScaleVisible},
    {30986, 1.0, &CMainFrame::ConvertScaleROI},
    {31388, 1.0, &CMainFrame::ConvertScaleROIVisible},
    {30995, 1.5, &CMainFrame::ConvertImage},
    {30993, 1.5, &CMainFrame::ConvertScale},
    {30999, 1.5, &CMainFrame::ConvertScaleVisible},
    {30994, 1.5, &CMainFrame::ConvertScaleROI},
    {31391, 1.5, &CMainFrame::ConvertScaleROIVisible},
    {30992, 2.0, &CMainFrame::ConvertImage},
    {30990, 2.0, &CMainFrame::ConvertScale},
    {30997, 2.0, &CMainFrame::ConvertScaleVisible},
    {30991, 2.0, &CMainFrame::ConvertScaleROI},
    {31392, 2.0, &CMainFrame::ConvertScaleROIVisible},
};
constexpr int kExportMatLab = 30937;
constexpr int kExportDxf = 31119;
} // namespace

void RegisterExportCommands(CommandRegistry& r, CMainFrame& frame) {
    auto thermalActive = [](CmdUI& ui) {
        CxImage* image = nullptr;
        CQuvaDoc* doc = nullptr;
        ui.Enable(ActiveThermal(image, doc));
    };
    for (const ConvertCommand& c : kConvertCommands) {
        // c is copied into each handler, so each command keeps its own row; frame is held by
        // reference and must outlive these handlers.
        r.SetHandler(c.id, [&frame, c] { (frame.*c.method)(c.factor); });
        // All Convert items share one rule: they are enabled only while the active image is
        // thermal and has a document.
        r.SetUpdateRule(c.id, thermalActive);
    }
    r.SetHandler(kExportMatLab, [] {
        // Without an active document the command does nothing, and the document itself decides
        // whether the item is enabled.
        if (CQuvaDoc* doc = theApp.GetActiveDoc())
            doc->OnExportMatLab();
    });
    r.SetUpdateRule(kExportMatLab, [](CmdUI& ui) {
        CQuvaDoc* doc = theApp.GetActiveDoc();
        ui.Enable(doc && doc->IsExportMatLabEnabled());
    });
    r.SetHandler(kExportDxf, [] {
        if (CQuvaDoc* doc = theApp.GetActiveDoc())
            doc->OnExportDxf();
    });
    r.SetUpdateRule(kExportDxf, [](CmdUI& ui) {
        CQuvaDoc* doc = theApp.GetActiveDoc();
        ui.Enable(doc && doc->IsExportDxfEnabled());
    });
}

// The Convert commands differ only in the picture they make of the active
// thermal image.
void CMainFrame::ConvertActive(Kind kind, double f) {
    CxImage* image = nullptr;
    CQuvaDoc* doc = nullptr;
    if (ActiveThermal(image, doc))
        NewImage(kind, image, doc->GetPathName(), f);
}

// The wait cursor stays up for the whole document creation.
void CMainFrame::NewImage(Kind kind, CxImage* source, const std::string& sourcePath, double f) {
    WaitCursor wait;
    picture_export::NewImageDoc(kind, source, sourcePath, f);
}

void CMainFrame::ConvertImage(double f) {
    ConvertActive(Kind::Scaled, f);
}
void CMainFrame::ConvertScale(double f) {
    ConvertActive(Kind::WithScale, f);
}
void CMainFrame::ConvertScaleROI(double f) {
    ConvertActive(Kind::WithScaleRoi, f);
}
void CMainFrame::ConvertScaleVisible(double f) {
    ConvertActive(Kind::WithScaleVisible, f);
}
void CMainFrame::ConvertScaleROIVisible(double f) {
    ConvertActive(Kind::WithScaleRoiVisible, f);
}

void CMainFrame::NewImageScaled(CxImage* source, std::string sourcePath, double f) {
    NewImage(Kind::Scaled, source, sourcePath, f);
}
void CMainFrame::NewImageWithScale(CxImage* source, std::string sourcePath, double f) {
    NewImage(Kind::WithScale, source, sourcePath, f);
}
void CMainFrame::NewImageWithScaleROI(CxImage* source, std::string sourcePath, double f) {
    NewImage(Kind::WithScaleRoi, source, sourcePath, f);
}
void CMainFrame::NewImageWithScaleVisible(CxImage* source, std::string sourcePath, double f) {
    NewImage(Kind::WithScaleVisible, source, sourcePath, f);
}
void CMainFrame::NewImageWithScaleROIVisible(CxImage* source, std::string sourcePath, double f) {
    NewImage(Kind::WithScaleRoiVisible, source, sourcePath, f);
}

void CMainFrame::New3DPictureDoc(CxImage* view, std::string sourcePath, double tMin, double tMax,
                                 const RGBQUAD* colours) {
    // A null view makes no document.
    if (view)
        picture_export::New3DPictureDoc(*view, sourcePath, tMin, tMax, colours);
}

// If window is null or the grab fails, GrabWindow leaves the image as constructed, and that image
// is still handed to picture_export.
void CMainFrame::NewGrabDoc(QWidget* window, std::string namePath) {
    auto grab = std::make_unique<CxImage>();
    GrabWindow(window, grab.get());
    picture_export::NewGrabDoc(std::move(grab), namePath);
}

void CMainFrame::GrabWindow(QWidget* window, CxImage* into) {
    if (!window || !into)
        return;
    // RGB32 makes every scanline an array of QRgb, which the loop below reads directly.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.isNull() || shot.width() <= 0 || shot.height() <= 0)
        return;
    // A zero-size or failed grab, or a failed Create, leaves into without new pixels.
    if (!into->Create(std::uint32_t(shot.width()), std::uint32_t(shot.height()), 24))
        return;
    // Qt rows run from the top, the library's from the bottom.
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const long row = long(into->GetYFlip(std::uint32_t(y)));
        for (int x = 0; x < shot.width(); ++x) {
            RGBQUAD c;
            c.rgbRed = std::uint8_t(qRed(line[x]));
            c.rgbGreen = std::uint8_t(qGreen(line[x]));
            c.rgbBlue = std::uint8_t(qBlue(line[x]));
            // Only red, green and blue are copied; the shot's alpha is dropped.
            into->SetPixelColor(x, row, c);
        }
    }
}

bool CMainFrame::SaveNewDoc(CQuvaDoc* doc, std::string path) {
    return picture_export::SaveNewDoc(doc, path);
}

bool CMainFrame::BatchExtractVisible(std::string source, std::string target, double f) {
    return picture_export::BatchExtractVisible(source, target, f);
}

bool CMainFrame::BatchExportMatLab(std::string source, std::string targetBase) {
    return picture_export::BatchExportMatLab(source, targetBase);
}

bool CMainFrame::BatchApplyPalette(std::string source, std::string target, const RGBQUAD* palette,
                                   const QUVA_DATA* display, double f, int type) {
    // The two BatchApplyPalette methods differ only in this flag: false here, true in the Scale
    // variant.
    return picture_export::BatchApplyPalette(source, target, palette, display, f, false, type);
}

bool CMainFrame::BatchApplyPaletteScale(std::string source, std::string target,
                                        const RGBQUAD* palette, const QUVA_DATA* display, double f,
                                        int type) {
    return picture_export::BatchApplyPalette(source, target, palette, display, f, true, type);
}
