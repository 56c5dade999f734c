// The document's file exports: the temperature matrix as text and the ROIs
// as a DXF drawing.
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/imaging/CxFileName.h"
#include "document/CDxfFile.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/roi/RoiElem.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {
constexpr unsigned kExportDialogFlags =
    0x806; // hide read-only, ask before overwrite, path must exist
constexpr double kCrossSize = 10.0;
constexpr double kTextHeight = 6.0;
constexpr int kEllipsePoints = 60;
constexpr unsigned kWrongExtension = 63590; // "Nothing was written to %s: ... end in %s."

bool EndsWithNoCase(const std::string& s, const std::string& end) {
    if (s.size() < end.size())
        return false;
    for (std::size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) !=
            std::tolower(static_cast<unsigned char>(end[i])))
            return false;
    return true;
}

// An export writes only under its own extension ("dxf", any case); a name
// with another one, which the dialog's all-files filter lets through, is
// refused with the reason, and whatever is under it stays as it was.
bool HasExportExtension(const std::string& path, const std::string& ext) {
    if (CxFileName(path).GetExtensionLower() == ext)
        return true;
    ShowMessageBox(FormatUiText(LoadUiString(kWrongExtension), {path, "." + ext}), MB_OK);
    return false;
}

bool IsThermal(const CxImage* image) {
    return image && image->IsValid() && image->IsThermalImage();
}

// Points of the drawing: metres from the axis origin on a georeferenced
// image, else pixels with rows counted from the bottom.
DxfPoint ToDrawing(const CxImage& image, double x, double y) {
    DxfPoint p;
    image.Pix2Pos(x, y, p.x, p.y);
    return p;
}

void WriteTables(CDxfFile& dxf) {
    dxf.BeginSection(CDxfFile::kTables);

    dxf.BeginTable(CDxfFile::kLineType);
    DxfLineType solid;
    std::snprintf(solid.name, sizeof solid.name, "Continuous");
    std::snprintf(solid.description, sizeof solid.description, "Solid line");
    dxf.AddLineType(solid);
    DxfLineType dashDot;
    std::snprintf(dashDot.name, sizeof dashDot.name, "DASHDOT2");
    std::snprintf(dashDot.description, sizeof dashDot.description,
                  "Dash dot (.5x) _._._._._._._._._._._._._._._.");
    dashDot.elements = 4;
    dashDot.totalLength = 0.5;
    dashDot.lengths[0] = 0.25;
    dashDot.lengths[1] = -0.125;
    dashDot.lengths[2] = 0.0;
    dashDot.lengths[3] = -0.125;
    dxf.AddLineType(dashDot);
    dxf.EndTable();

    dxf.BeginTable(CDxfFile::kLayer);
    for (int i = 1; i <= 8; ++i)
        dxf.AddLayer(("Layer" + std::to_string(i)).c_str(), i, "Continuous");
    dxf.EndTable();

    dxf.BeginTable(CDxfFile::kStyle);
    DxfTextStyle style;
    std::snprintf(style.name, sizeof style.name, "Style1");
    std::snprintf(style.primaryFontFilename, sizeof style.primaryFontFilename, "TIMES.TTF");
    style.widthFactor = 1.0;
    style.lastHeightUsed = 0.3;
    dxf.AddTextStyle(style);
    dxf.EndTable();

    dxf.BeginTable(CDxfFile::kDimStyle);
    DxfDimStyle dim;
    std::snprintf(dim.name, sizeof dim.name, "DIM1");
    dxf.AddDimStyle(dim);
    dxf.EndTable();

    dxf.EndSection();
}

// The layer of a ROI kind; null for a kind the drawing does not know.
const char* LayerOf(int kind) {
    switch (kind) {
    case ROI_POINT:
        return "Layer1";
    case ROI_PLINE:
        return "Layer2";
    case ROI_LINE:
        return "Layer3";
    case ROI_RECT:
        return "Layer4";
    case ROI_CIRCLE:
        return "Layer5";
    case ROI_ELLIPSE:
        return "Layer6";
    case ROI_TAREA:
        return "Layer7";
    default:
        return nullptr;
    }
}

void WriteRoi(CDxfFile& dxf, const CxImage& image, const ROI_ELEM& roi, double cross,
              double textHeight) {
    const char* layer = LayerOf(roi.m_kind);
    if (!layer)
        return;
    std::vector<DxfPoint> pts;
    pts.reserve(roi.m_points.size());
    for (const POINT& p : roi.m_points)
        pts.push_back(ToDrawing(image, double(p.x), double(p.y)));
    const bool boxKind = roi.m_kind == ROI_ELLIPSE || roi.m_kind == ROI_CIRCLE;
    // Shapes without the points they are made of are left out.
    if (pts.empty() || (boxKind && pts.size() < 4))
        return;

    dxf.SetCurrent(layer);
    const int n = static_cast<int>(pts.size());
    switch (roi.m_kind) {
    case ROI_POINT: {
        const DxfPoint& p = pts[0];
        dxf.Point(p.x, p.y);
        dxf.Line(p.x - cross / 2, p.y, p.x + cross / 2, p.y);
        dxf.Line(p.x, p.y - cross / 2, p.x, p.y + cross / 2);
        break;
    }
    case ROI_LINE:
        if (n == 2)
            dxf.Line(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
        else
            dxf.PolyLine(n, pts.data());
        break;
    case ROI_ELLIPSE: {
        const double cx = (pts[0].x + pts[1].x) / 2, cy = (pts[0].y + pts[3].y) / 2;
        const double a = std::abs(pts[1].x - pts[0].x) / 2, b = std::abs(pts[1].y - pts[2].y) / 2;
        std::vector<DxfPoint> ring(kEllipsePoints + 1);
        for (int i = 0; i < kEllipsePoints; ++i) {
            const double t = 2 * std::numbers::pi * i / kEllipsePoints;
            ring[std::size_t(i)] = {cx + a * std::cos(t), cy + b * std::sin(t), 0.0};
        }
        ring[kEllipsePoints] = ring[0];
        dxf.PolyLine(kEllipsePoints + 1, ring.data());
        break;
    }
    case ROI_CIRCLE:
        dxf.Circle((pts[0].x + pts[1].x) / 2, (pts[0].y + pts[3].y) / 2,
                   std::abs(pts[1].x - pts[0].x) / 2);
        break;
    default: // polylines, rectangles and test areas
        dxf.PolyLine(n, pts.data());
        break;
    }
    const std::string name = roi.GetName();
    if (!name.empty()) {
        const DxfPoint at = ToDrawing(image, double(roi.m_text.x), double(roi.m_text.y));
        dxf.Text(name.c_str(), at.x, at.y, textHeight);
    }
}
} // namespace

std::string CQuvaDoc::ExportFileName(const std::string& ext) const {
    std::string name = GetFileTitle();
    if (name.empty()) {
        name = GetTitle();
        if (name.find_first_of("#%;/\\") != std::string::npos)
            name = "Export";
    }
    if (!EndsWithNoCase(name, ext))
        name += ext;
    return name;
}

bool CQuvaDoc::IsExportMatLabEnabled() const {
    return m_image && !IsBusy() && !IsSVT() && !IsAVI();
}

bool CQuvaDoc::ExportMatLab(const std::string&) {
    if (!IsThermal(m_image.get()))
        return false;
    std::string path = theApp.m_expFolder + ExportFileName(".txt");
    if (!theApp.Windows().PromptTxtFileName(path, kExportDialogFlags, false))
        return false;
    return WriteMatLabText(path);
}

bool CQuvaDoc::WriteMatLabText(const std::string& path) {
    if (!HasExportExtension(path, "txt") || !IsThermal(m_image.get()))
        return false;
    StopWatch(0);
    const bool ok = m_image->ExportThermo(path, 2);
    StopWatch(1);
    UpdateStatusBar();
    if (ok)
        return true;
    ShowMessageBox(UiWriteError(m_image->GetLastError()), MB_OK);
    return false;
}

bool CQuvaDoc::IsExportDxfEnabled() const {
    return m_image && m_image->GetNumROI() > 0;
}

bool CQuvaDoc::OnExportDxf() {
    if (!IsThermal(m_image.get()))
        return false;
    std::string path = theApp.m_expFolder + ExportFileName(".dxf");
    if (!theApp.Windows().PromptDxfFileName(path, kExportDialogFlags, false))
        return false;
    // The drawing reaches the disk whole or not at all, so a failure leaves
    // nothing to clean up, and a file the user had under that name stays.
    return WriteRoiDxf(path);
}

bool CQuvaDoc::WriteRoiDxf(const std::string& path) {
    if (!HasExportExtension(path, "dxf"))
        return false;
    StopWatch(0);
    if (!IsThermal(m_image.get()) || m_image->GetNumROI() <= 0)
        return false;
    CxImage& image = *m_image;
    CDxfFile dxf;
    if (!dxf.Open(path)) {
        ShowMessageBox("Errore in apertura file: \n" + path, MB_OK);
        return false;
    }
    double cross = kCrossSize, textHeight = kTextHeight;
    const double ppm = image.GetScaleZoom(); // 0 unless the metre scale is on and positive
    if (image.IsGeorefOn() && ppm > 0.0) {
        cross /= ppm;
        textHeight /= ppm;
    }

    dxf.BeginSection(CDxfFile::kHeader);
    dxf.EndSection();
    WriteTables(dxf);
    dxf.BeginSection(CDxfFile::kEntities);
    for (ROI_ELEM* roi = image.GetROINext(nullptr); roi; roi = image.GetROINext(roi))
        WriteRoi(dxf, image, *roi, cross, textHeight);
    dxf.EndSection();
    const bool closed = dxf.Close() != 0;

    StopWatch(1);
    UpdateStatusBar();
    if (closed)
        return true;
    ShowMessageBox(UiWriteError(dxf.LastError()), MB_OK);
    return false;
}
