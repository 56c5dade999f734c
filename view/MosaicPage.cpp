/*
 * Runs the mosaic page through m_host. In mode 9 it lists project thermal files that can start a
 * mosaic or be inserted into one; in the other modes it lists the components of the mosaic held by
 * the tracked document's image. The tracked image is the pair m_doc and m_serial: MosaicImage
 * accepts it only while the document is open and its image still has that serial, so each compose
 * must refresh m_serial. Position, crop, transparency and reference-point edits are written into
 * the Mosaic record and followed by a rebuild, either at once or later through the single-flag
 * timer (Schedule, CancelRebuild, OnTimer).
 */
#include "view/MosaicPage.h"

#include "app/core/BaseApp.h"
#include "app/core/MatrixFile.h"
#include "app/imaging/CxFileName.h"
#include "document/CDocView.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mosaicpage {

// Keeps files with a thermal extension whose type is neither 2 nor 3 and that the mosaic does not
// already hold, in project order. With no mosaic, every such file qualifies.
std::vector<Candidate> InsertCandidates(Project& project, const Mosaic* mosaic) {
    std::vector<Candidate> out;
    for (int i = 0; i < project.GetFileCount(); ++i) {
        std::string path, name;
        int type = 0;
        if (!project.GetFileInfoAt(i, path, name, type) || !CxFileName(path).IsThermalExt())
            continue;
        if (type == 2 || type == 3)
            continue;
        if (mosaic && mosaic->FindFile(path))
            continue;
        out.push_back({path, name});
    }
    return out;
}

// Finds files that InsertCandidates turns away yet could be thermal: a thermal extension with type
// 3, or another extension whose IR EXIF check gives 1. FillInsertCombo uses this to explain an
// empty list.
bool HoldsFilesNoMosaicTakes(Project& project) {
    for (int i = 0; i < project.GetFileCount(); ++i) {
        std::string path, name;
        int type = 0;
        if (!project.GetFileInfoAt(i, path, name, type))
            continue;
        const CxFileName file(path);
        // A FLIR JPEG is a thermal file too, though listed as a picture.
        if ((file.IsThermalExt() && type == 3) ||
            (!file.IsThermalExt() && file.IsWithIR_Exif() == 1))
            return true;
    }
    return false;
}

// Walks the layout from its last line to its first, columns left to right. Each file goes in with
// place 0 when it is on the same line as the previous one and 1 when it starts a new line.
// Example: files at (0,1), (1,1) and (0,0) are added with 0, 0 and 1. If the last line is empty,
// the first file found goes in with 1.
Mosaic LayoutToMosaic(const MatrixFile& layout) {
    Mosaic mosaic;
    int lastLine = -1;
    for (int line = layout.GetLine() - 1; line >= 0; --line) {
        for (int col = 0; col < layout.GetCol(); ++col) {
            std::string file;
            if (!layout.GetFileAt(col, line, file))
                continue;
            const bool sameRow = line == lastLine || (lastLine < 0 && line == layout.GetLine() - 1);
            mosaic.AddFile(file, sameRow ? 0 : 1);
            lastLine = line;
        }
    }
    return mosaic;
}

// The order x, y, scale, rotation is the same order ApplyTilePosition reads back. The origin is
// written as whole numbers and the rest with two decimals.
std::array<std::string, 4> PositionTexts(const POS_DATA& pos) {
    char x[32], y[32], scale[64], rotation[64];
    std::snprintf(x, sizeof x, "%d", static_cast<int>(pos.ptOrigin.x));
    std::snprintf(y, sizeof y, "%d", static_cast<int>(pos.ptOrigin.y));
    std::snprintf(scale, sizeof scale, "%.2f", static_cast<double>(pos.scale));
    std::snprintf(rotation, sizeof rotation, "%.2f", static_cast<double>(pos.rotation));
    return {x, y, scale, rotation};
}

} // namespace mosaicpage

namespace {
// The resource id of the help text shown when the project holds only files that no mosaic takes.
constexpr unsigned kNoFileForMosaic = 63381;

// The selected tile lives with the view of the mosaic's document.
SelectionState* SelectionOf(CQuvaDoc* doc) {
    return doc ? doc->Selection() : nullptr;
}

// A typed number in the C locale; false when the text does not start with one.
bool ReadNumber(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Truncates toward zero and clamps to ±1e9 so the result fits an int; "-3.7" gives -3, and
// unreadable text gives 0.
int ReadInt(const std::string& text) {
    double v = 0;
    if (!ReadNumber(text, v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

void Offset(RECT& r, long dx, long dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

std::string Line(const std::string& a, const std::string& b, const std::string& c) {
    return a + "\n" + b + "\n" + c;
}

} // namespace

// Cycles 9, 10, 11 and back to 9; any other value also goes to 9.
void MosaicPage::CycleMode() {
    m_mode = m_mode == 9 ? 10 : m_mode == 10 ? 11 : 9;
}

// --- the image edited --------------------------------------------------------

void MosaicPage::SetMosaicImage(CQuvaDoc* doc, CxImage* image) {
    if (image) {
        // The same pointer with the same serial means nothing changed, and the page is not
        // refreshed.
        if (image == m_lastImage && image->GetSerial() == m_lastSerial)
            return;
        m_lastImage = image;
        m_lastSerial = image->GetSerial();
        const Mosaic* data = image->GetMOSAICData();
        // An image without valid mosaic data is still remembered in m_lastImage, so a repeated
        // call skips the refresh, but it is not tracked.
        if (doc && data && data->IsValid()) {
            m_doc = doc;
            m_serial = image->GetSerial();
        } else {
            m_doc = nullptr;
        }
    } else {
        m_doc = nullptr;
        m_lastImage = nullptr;
        m_lastSerial = 0;
    }
    RefreshPage();
}

CxImage* MosaicPage::MosaicImage() const {
    if (!m_doc || !m_host.IsOpen(m_doc))
        return nullptr;
    CxImage* image = m_doc->GetImage();
    // A changed serial means the document's image was recomposed or replaced without this page, so
    // the page lets go of it.
    return image && image->GetSerial() == m_serial ? image : nullptr;
}

Mosaic* MosaicPage::GetMosaicData() const {
    CxImage* image = MosaicImage();
    return image ? image->GetMOSAICData() : nullptr;
}

long MosaicPage::GetMosaicTransparency() const {
    CxImage* image = MosaicImage();
    CQuvaDoc* active = m_host.ActiveDoc();
    // Reports the transparency only while the mosaic's document is the active one, and 0
    // otherwise.
    if (!image || !active || active->GetImage() != image)
        return 0;
    return image->GetMOSAICData()->GetTrasparent();
}

// --- lists and texts -------------------------------------------------------------

void MosaicPage::RefreshPage() {
    if (m_mode == 9) {
        // The help text is recomputed after the fill, because the fill sets m_onlyUntakable.
        FillInsertCombo();
        // The page says why it offers nothing, or stops saying it.
        SetMosaicHelpText(std::string());
    } else {
        FillComponentCombo(std::string());
    }
    m_host.UpdateButtons();
}

void MosaicPage::SetMosaicHelpText(const std::string& text) {
    if (!text.empty()) {
        m_host.SetPageText(text);
        return;
    }
    const Mosaic* data = GetMosaicData();
    if (m_mode == 9 && m_onlyUntakable) {
        m_host.SetPageText(theApp.LoadResString(kNoFileForMosaic));
    } else if (m_mode == 9) {
        m_host.SetPageText(
            Line(theApp.LoadResString(423), theApp.LoadResString(424), theApp.LoadResString(425)));
    } else if (data) {
        // The tile counter comes from the active document's selection; " 3/5" means the third of
        // five components.
        const SelectionState* active = SelectionOf(m_host.ActiveDoc());
        char count[64];
        std::snprintf(count, sizeof count, " %d/%d\n", active ? active->m_mosaicTile + 1 : 0,
                      static_cast<int>(data->GetNumFile()));
        m_host.SetPageText(theApp.LoadResString(426) + "\n" + theApp.LoadResString(427) + count +
                           theApp.LoadResString(425));
    } else {
        m_host.SetPageText(
            Line(theApp.LoadResString(428), theApp.LoadResString(429), theApp.LoadResString(430)));
    }
}

void MosaicPage::FillInsertCombo() {
    if (m_mode != 9)
        return;
    Project* project = m_host.CurrentProject();
    m_candidates = project ? mosaicpage::InsertCandidates(*project, GetMosaicData())
                           : std::vector<mosaicpage::Candidate>{};
    // Set only when the list is empty and a project exists that holds files the candidate filter
    // rejects.
    m_onlyUntakable =
        m_candidates.empty() && project && mosaicpage::HoldsFilesNoMosaicTakes(*project);
    std::vector<std::string> names;
    for (const mosaicpage::Candidate& c : m_candidates)
        names.push_back(c.name);
    // Selects the first entry, or -1 when there is none, then previews it.
    m_host.SetEntries(names, names.empty() ? -1 : 0);
    OnSelchangeFile();
}

void MosaicPage::FillComponentCombo(const std::string& name) {
    if (m_mode == 9)
        return;
    Mosaic* data = GetMosaicData();
    // Mosaic data that is present but invalid empties the list and leaves the previews as they
    // are. With no data at all, the list is emptied and OnSelchangeFile clears the previews.
    if (data && !data->IsValid()) {
        m_host.SetEntries({}, -1);
        return;
    }
    std::vector<std::string> names;
    int selected = -1;
    if (data) {
        for (long i = 0; i < data->GetNumFile(); ++i) {
            std::string path, file;
            data->GetFile(i, path, file);
            names.push_back(file);
        }
        // A matching name wins, and with duplicates the first one does. Otherwise the active
        // document's tile is used, and any index out of range falls back to 0.
        const auto match = std::find(names.begin(), names.end(), name);
        if (!name.empty() && match != names.end()) {
            selected = static_cast<int>(match - names.begin());
        } else {
            const SelectionState* active = SelectionOf(m_host.ActiveDoc());
            selected = active ? active->m_mosaicTile : 0;
        }
        if (selected < 0 || selected >= static_cast<int>(names.size()))
            selected = names.empty() ? -1 : 0;
    }
    m_host.SetEntries(names, selected);
    OnSelchangeFile();
}

void MosaicPage::OnSelchangeFile() {
    const int i = m_host.SelectedEntry();
    // In mode 9 with no candidates, data stays null below, so the previews are cleared.
    if (m_mode == 9 && !m_candidates.empty()) {
        if (i >= 0 && i < static_cast<int>(m_candidates.size()))
            m_host.ShowFile(m_candidates[static_cast<std::size_t>(i)].path);
        return;
    }
    Mosaic* data = m_mode == 9 ? nullptr : GetMosaicData();
    if (data) {
        std::string path, name;
        const POS_DATA* pos = data->GetFilePOSData(i);
        if (!data->GetFile(i, path, name) || !pos)
            return;
        // After the preview, the edits are filled from the record and read straight back, which
        // re-renders the component and updates the selection.
        m_host.ShowComponent(path, pos->rcRect[POS_DATA::kCrop], pos->rcRect[POS_DATA::kArea], i);
        ShowTilePosition();
        ApplyTilePosition();
        return;
    }
    m_host.ClearPreviews();
}

// Selects the first entry whose text equals name; with no match, nothing changes.
void MosaicPage::SelectFile(const std::string& name) {
    for (int i = 0; i < m_host.EntryCount(); ++i) {
        if (m_host.EntryText(i) == name) {
            m_host.SelectEntry(i);
            OnSelchangeFile();
            return;
        }
    }
}

// --- the selected component's position -------------------------------------------

POS_DATA* MosaicPage::SelectedPos() const {
    Mosaic* data = GetMosaicData();
    return data ? data->GetFilePOSData(m_host.SelectedEntry()) : nullptr;
}

void MosaicPage::ShowTilePosition() {
    const POS_DATA* pos = m_mode == 9 ? nullptr : SelectedPos();
    if (!pos)
        return;
    // The page's own writing is no edit of the user's.
    m_armed = false;
    // OnChangeTileEdit may fire while SetPositionEdits writes the edits; m_armed is false during
    // that, so the write does not schedule a rebuild.
    m_offsetX = static_cast<int>(pos->ptOrigin.x);
    m_offsetY = static_cast<int>(pos->ptOrigin.y);
    m_scale = pos->scale;
    m_rotation = pos->rotation;
    m_host.SetPositionEdits(mosaicpage::PositionTexts(*pos));
    m_armed = true;
    SetMosaicHelpText(std::string());
}

void MosaicPage::ApplyTilePosition() {
    Mosaic* data = GetMosaicData();
    const long i = m_host.SelectedEntry();
    POS_DATA* pos = data ? data->GetFilePOSData(i) : nullptr;
    if (!pos)
        return;
    const std::array<std::string, 4> texts = m_host.PositionEdits();
    // Unreadable x or y text becomes 0. Unreadable scale or rotation text keeps the member's
    // previous value.
    m_offsetX = ReadInt(texts[0]);
    m_offsetY = ReadInt(texts[1]);
    double scale = 0, rotation = 0;
    // A scale of 0 or less would make the component vanish: it is kept.
    if (ReadNumber(texts[2], scale) && scale > 0)
        m_scale = static_cast<float>(scale);
    if (ReadNumber(texts[3], rotation))
        m_rotation = static_cast<float>(rotation);
    pos->ptOrigin.x = m_offsetX;
    pos->ptOrigin.y = m_offsetY;
    pos->scale = m_scale;
    pos->rotation = m_rotation;
    // Renders with the new values before their frame and corners are copied into the selection.
    data->SimulaRenderFile(pos);
    if (SelectionState* sel = SelectionOf(MosaicDoc())) {
        sel->m_mosaicTile = static_cast<int>(i);
        RECT frame = pos->rcRect[POS_DATA::kFrame];
        Offset(frame, m_offsetX, m_offsetY);
        sel->m_tilePos.rcRect[POS_DATA::kFrame] = frame;
        // The frame and the five corners are shifted by the origin; a corner at (10, 0) with
        // origin (100, 50) becomes (110, 50).
        for (std::size_t k = 0; k < 5; ++k) {
            sel->m_tilePos.ptCorner[k].x = pos->ptCorner[k].x + m_offsetX;
            sel->m_tilePos.ptCorner[k].y = pos->ptCorner[k].y + m_offsetY;
        }
    }
    m_host.RedrawActiveFrame();
}

void MosaicPage::OnChangeTileEdit() {
    // Ignores changes while ShowTilePosition writes the edits.
    if (!m_armed)
        return;
    ApplyTilePosition();
    ScheduleRebuildLong();
}

void MosaicPage::OnCropChanged(long index, const RECT& rect) {
    Mosaic* data = GetMosaicData();
    POS_DATA* pos = data ? data->GetFilePOSData(index) : nullptr;
    if (!pos)
        return;
    const bool empty = rect.right <= rect.left || rect.bottom <= rect.top;
    // An empty or inverted rectangle resets the crop to the component's whole area. The text below
    // still shows the rectangle as passed, top and left first.
    pos->rcRect[POS_DATA::kCrop] = empty ? pos->rcRect[POS_DATA::kArea] : rect;
    char text[160];
    std::snprintf(text, sizeof text, "Rect:\n(%d,%d)\n(%d,%d)", static_cast<int>(rect.top),
                  static_cast<int>(rect.left), static_cast<int>(rect.bottom),
                  static_cast<int>(rect.right));
    m_host.SetPageText(text);
    ApplyTilePosition();
    ScheduleRebuildLong();
}

void MosaicPage::OnTransparency(int percent) {
    CxImage* image = MosaicImage();
    if (!image)
        return;
    // A pending rebuild is cancelled even when the transparency is not applied, so the timer stays
    // stopped in that case.
    CancelRebuild();
    CQuvaDoc* active = m_host.ActiveDoc();
    if (active && active->GetImage() == image) {
        image->GetMOSAICData()->SetTrasparent(percent);
        ScheduleRebuild();
    }
}

// --- the rebuild timer -------------------------------------------------------------

void MosaicPage::Schedule(int ms) {
    m_rebuildPending = true;
    m_host.StartTimer(ms);
}

void MosaicPage::CancelRebuild() {
    m_rebuildPending = false;
    m_host.StopTimer();
}

void MosaicPage::OnTimer(int id) {
    // Only the rebuild timer with a rebuild pending acts; the flag is cleared before the rebuild.
    if (id != mosaicpage::kTimerId || !m_rebuildPending)
        return;
    m_rebuildPending = false;
    RebuildMosaic();
}

// --- the image view's calls --------------------------------------------------------

void MosaicPage::PickComponent(long index) {
    Mosaic* data = GetMosaicData();
    std::string path, name;
    if (!data || !data->GetFile(index, path, name))
        return;
    // Selects the picked component by name, which previews it and applies its edits, then
    // schedules the longer rebuild.
    FillComponentCombo(name);
    ScheduleRebuildLong();
}

void MosaicPage::MoveComponent(long index, long dx, long dy) {
    Mosaic* data = GetMosaicData();
    POS_DATA pos;
    if (!data || !data->GetFilePos(index, &pos))
        return;
    // Moves the stored origin by the drag. ShowTilePosition then shows the selected entry's
    // values, which may belong to another index.
    pos.ptOrigin.x += dx;
    pos.ptOrigin.y += dy;
    data->SetFilePos(index, &pos);
    ShowTilePosition();
    data->RecalcOffsetRefPoint();
    ScheduleRebuild();
}

void MosaicPage::EditRefPoints(const std::function<void(Mosaic&)>& edit) {
    CxImage* image = MosaicImage();
    if (!image)
        return;
    // A pending rebuild is cancelled first, and the edit runs only while the mosaic's document is
    // active.
    CancelRebuild();
    CQuvaDoc* active = m_host.ActiveDoc();
    if (active && active->GetImage() == image) {
        edit(*image->GetMOSAICData());
        ScheduleRebuild();
    }
}

void MosaicPage::AddRefPoint(long x, long y) {
    EditRefPoints([x, y](Mosaic& m) { m.AddRefPoint(POINT{x, y}); });
}

void MosaicPage::DeleteRefPoint() {
    EditRefPoints([](Mosaic& m) { m.DelRefPoint(); });
}

// --- commands ---------------------------------------------------------------------

void MosaicPage::OnButton(int button) {
    // In mode 9, button 1 starts a mosaic from the selected file. Button 2 opens the matrix dialog
    // when there is no mosaic or it is empty, and otherwise removes the last component. Buttons 3
    // and 4 insert with place 0 and place 1.
    if (m_mode == 9) {
        switch (button) {
        case 1:
            NewMosaicFromFile();
            break;
        case 2: {
            const Mosaic* data = GetMosaicData();
            if (!data || data->GetNumFile() == 0)
                NewMosaicFromMatrix();
            else
                RemoveMosaicComponent();
            break;
        }
        case 3:
            InsertFileRight();
            break;
        case 4:
            InsertFileNewLine();
            break;
        default:
            break;
        }
        return;
    }
    // In the other modes, button 1 applies the edits and rebuilds at once, and buttons 2 to 4
    // remove, raise or lower the selected component.
    switch (button) {
    case 1:
        ApplyTilePosition();
        RebuildMosaic();
        break;
    case 2:
        RemoveMosaicComponent();
        break;
    case 3:
        ComponentToFront();
        break;
    case 4:
        ComponentToBack();
        break;
    default:
        break;
    }
}

void MosaicPage::OnEdgeBlend() {
    // In mode 9 this runs NewMosaicFromFile, like button 1.
    OnButton(1);
}

void MosaicPage::NewMosaicFromFile() {
    const int i = m_host.SelectedEntry();
    if (m_mode != 9 || i < 0 || i >= static_cast<int>(m_candidates.size()))
        return;
    Mosaic mosaic;
    // The new mosaic holds only the selected candidate, at place 0.
    mosaic.AddFile(m_candidates[static_cast<std::size_t>(i)].path, 0);
    NewMosaicDocument(mosaic);
    ShowTilePosition();
    FillInsertCombo();
}

void MosaicPage::NewMosaicFromMatrix() {
    std::vector<std::string> paths;
    for (const mosaicpage::Candidate& c : m_candidates)
        paths.push_back(c.path);
    // The dialog fills the application's shared matrix layout; an empty layout ends here, with
    // nothing created.
    MatrixFile& layout = theApp.m_matrixFile;
    m_host.RunNewMosaicDialog(paths, layout);
    if (layout.GetCount() == 0)
        return;
    if (!NewMatrixMosaicDocument(mosaicpage::LayoutToMosaic(layout)))
        return;
    ShowTilePosition();
    FillInsertCombo();
    // After a successful matrix mosaic, the page switches to component mode 10.
    m_mode = 10;
    m_host.BeginMosaicEdit();
    m_host.ShowPage();
    RefreshPage();
}

void MosaicPage::InsertFileRight() {
    InsertFile(0);
}

void MosaicPage::InsertFileNewLine() {
    InsertFile(1);
}

void MosaicPage::InsertFile(int place) {
    Mosaic* data = GetMosaicData();
    const int i = m_host.SelectedEntry();
    if (!data || m_mode != 9 || i < 0 || i >= static_cast<int>(m_candidates.size()))
        return;
    // Place 0 puts the file to the right, 1 starts a new line. The mosaic is recomposed at once,
    // then the list is refilled.
    data->AddFile(m_candidates[static_cast<std::size_t>(i)].path, place);
    RebuildMosaic();
    ShowTilePosition();
    FillInsertCombo();
}

void MosaicPage::RemoveMosaicComponent() {
    Mosaic* data = GetMosaicData();
    if (!data)
        return;
    // A mosaic must keep at least two components; otherwise a message is shown.
    if (data->GetNumFile() < 2) {
        m_host.ShowMessage(theApp.LoadResString(432));
        return;
    }
    // Mode 10 removes the selected entry and mode 9 the last component. Mode 11 removes nothing
    // but still refreshes and rebuilds.
    if (m_mode == 10)
        data->RemoveFile(m_host.SelectedEntry());
    else if (m_mode == 9)
        data->RemoveFile(data->GetNumFile() - 1);
    // The selected tile must still be a component.
    if (SelectionState* sel = SelectionOf(MosaicDoc())) {
        const long last = data->GetNumFile() - 1;
        // Keeps the selection on a component that still exists: tile 4 with four components left
        // becomes 3.
        sel->m_mosaicTile = static_cast<int>(std::clamp<long>(sel->m_mosaicTile, 0, last));
        data->SetCurrentIndex(sel->m_mosaicTile);
    }
    FillComponentCombo(std::string());
    RebuildMosaic();
    ShowTilePosition();
}

void MosaicPage::ComponentToFront() {
    Mosaic* data = GetMosaicData();
    if (!data || data->GetNumFile() <= 1)
        return;
    // The reorder happens only in mode 10. Every mode still rebuilds and selects the first
    // component by name.
    if (m_mode == 10)
        data->ToFirstEMsc(m_host.SelectedEntry());
    RebuildMosaic();
    if (SelectionState* sel = SelectionOf(MosaicDoc()))
        sel->m_mosaicTile = 0;
    std::string path, name;
    data->GetFile(0, path, name);
    FillComponentCombo(name);
}

void MosaicPage::ComponentToBack() {
    Mosaic* data = GetMosaicData();
    if (!data || data->GetNumFile() <= 1)
        return;
    // As in ComponentToFront, only mode 10 moves the entry; the selection then goes to the last
    // component.
    if (m_mode == 10)
        data->ToLastEMsc(m_host.SelectedEntry());
    RebuildMosaic();
    const long last = data->GetNumFile() - 1;
    if (SelectionState* sel = SelectionOf(MosaicDoc()))
        sel->m_mosaicTile = static_cast<int>(last);
    std::string path, name;
    data->GetFile(last, path, name);
    FillComponentCombo(name);
}

// --- composing ---------------------------------------------------------------------

bool MosaicPage::RebuildMosaic() {
    return Rebuild(false);
}

bool MosaicPage::RecalcMosaic() {
    return Rebuild(true);
}

bool MosaicPage::Rebuild(bool zeroTransparency) {
    // A document closed meanwhile is not touched, and its timer goes too.
    CancelRebuild();
    CxImage* image = MosaicImage();
    CQuvaDoc* doc = MosaicDoc();
    CQuvaDoc* active = m_host.ActiveDoc();
    if (!image || !doc || !active || active->GetImage() != image)
        return false;
    Mosaic* data = image->GetMOSAICData();
    ++m_rebuilds;
    if (SelectionState* sel = doc->Selection())
        data->CheckLimit(&sel->m_tilePos);
    // Up to 256 colours are saved before composing; a shorter palette leaves the rest zero. They
    // are written back only when the image had a palette.
    std::array<RGBQUAD, 256> palette{};
    if (const RGBQUAD* colours = image->GetPalette())
        std::copy_n(colours, std::min<std::size_t>(256, image->GetNumColors()), palette.begin());
    const bool hadPalette = image->GetPalette() != nullptr;
    if (TSETUP_DATA* setup = image->GetTSETUPData())
        setup->SetRebuildFlag(1);
    SetMosaicHelpText(
        Line(theApp.LoadResString(421), theApp.LoadResString(422), theApp.LoadResString(418)));
    m_host.SetWaitCursor(true);
    doc->StopWatch(0);

    // A recalculation composes with transparency 0 and then restores the stored value.
    const long transparency = data->GetTrasparent();
    if (zeroTransparency)
        data->SetTrasparent(0);
    const bool composed = image->CreateMosaic(m_host.EdgeBlendChecked() ? 0 : 1, data->GetKind());
    if (zeroTransparency)
        data->SetTrasparent(transparency);
    // MosaicImage compares m_serial with the image's serial, so it is refreshed after composing.
    // m_lastSerial follows only when the remembered image is this one, so SetMosaicImage still
    // sees it as unchanged.
    m_serial = image->GetSerial();
    m_lastSerial = m_lastImage == image ? m_serial : m_lastSerial;

    if (composed) {
        doc->SetModifiedFlag(true);
        if (hadPalette)
            image->SetPalette(palette.data(), 256);
        const QUVA_DATA* quva = image->GetQUVAData();
        const int gain = quva ? quva->GetGainMode() : 1;
        // Gain modes 1 and 2 rebuild the thermal gain. Other modes use the stored range, treating
        // 0..0 as unset and skipping any range where lo is not below hi. With no QUVA data, gain 1
        // is used.
        if (gain == 1 || gain == 2) {
            image->MakeThermalGain(gain, true);
        } else if (quva) {
            const double lo = quva->GetRangeMin(), hi = quva->GetRangeMax();
            if (!(lo == 0 && hi == 0) && lo < hi)
                image->MakeTDib(lo, hi, true);
        }
        doc->SelectCurrentMosaicFile(data);
        SetMosaicHelpText(std::string());
    }
    // Views, stopwatch, status bar, cursor and buttons are updated whether or not composing
    // succeeded.
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->StopWatch(1);
    doc->UpdateStatusBar();
    m_host.SetWaitCursor(false);
    m_host.UpdateButtons();
    return composed;
}

bool MosaicPage::NewDocumentOfKind(const Mosaic& mosaic, int kind) {
    // No new document is made while a tracked mosaic image is still open.
    if (MosaicImage())
        return false;
    CQuvaDoc* doc = m_host.NewDocument();
    if (!doc)
        return false;
    auto owned = std::make_unique<CxImage>(0);
    CxImage* image = owned.get();
    image->SetTypeFile(1);
    image->RestoreMOSAIC_DATA(&mosaic);
    // The document takes ownership; image stays usable through the raw pointer while the document
    // is open.
    doc->TakeMosaicImage(std::move(owned));

    m_host.SetWaitCursor(true);
    doc->StopWatch(0);
    if (!image->CreateMosaic(m_host.EdgeBlendChecked() ? 0 : 1, kind)) {
        // Nothing to show: the empty document goes and the reason is told.
        const std::string reason = image->GetLastError();
        m_host.SetWaitCursor(false);
        m_host.CloseDocument(doc);
        m_doc = nullptr;
        m_host.ShowMessage(reason);
        return false;
    }
    // Every component was read: the image's mosaic is as valid as the document's.
    image->GetMOSAICData()->SetValid(true);
    m_doc = doc;
    m_serial = image->GetSerial();
    image->DestroyROI();
    image->SetZero_ORX();
    image->SetZero_GeoRef();
    theApp.SetThermalPalette(image);
    const QUVA_DATA* quva = image->GetQUVAData();
    image->MakeThermalGain(quva ? quva->GetGainMode() : 1, true);
    // The title wording depends on m_wLangId: 1040 gives one string, any other value the other.
    doc->SetTitle(theApp.m_wLangId == 1040 ? "Nuovo Mosaico" : "NewMosaic");
    if (SelectionState* sel = doc->Selection()) {
        sel->m_mosaicTile = 0;
        // The new document starts with its first component selected.
        sel->SelectMosaicFile(image->GetMOSAICData(), 0);
    }
    doc->UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
    doc->StopWatch(1);
    doc->UpdateStatusBar();
    m_host.SetWaitCursor(false);
    m_host.UpdateButtons();
    return true;
}
