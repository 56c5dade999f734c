/*
 * The image document's framework side and media handling. It keeps the title and path, reporting
 * them to its template and the recent-file list, passes updates on to its views, and holds the
 * zoom, stopwatch and status-bar state. Title marks are worked out again whenever the path changes
 * or the views are updated, from the image's georeference and wall side. Sequence frames are
 * decoded into the image, and while an AVI export runs, each newly loaded frame is rendered with
 * its thermal scale and appended. StartAviExport opens the file and StopAviExport closes it into
 * the project. Snapshots write the current frame to a new numbered file beside the source.
 */
#include "document/CQuvaDoc.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "document/AnalysisKeeper.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/DocFormats.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/export/ScaleDraw.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; all documents share it.
std::function<std::int64_t()>& Counter() {
    static std::function<std::int64_t()> counter;
    return counter;
}

// A hook's readings are divided by m_freq like steady-clock ticks, so a hook must count in the
// same unit.
std::int64_t CounterNow() {
    if (const auto& counter = Counter())
        return counter();
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

void CQuvaDoc::SetCounter(std::function<std::int64_t()> counter) {
    Counter() = std::move(counter);
}

CQuvaDoc::CQuvaDoc(CMultiDocTemplate* docTemplate) : m_pDocTemplate(docTemplate) {
    using Period = std::chrono::steady_clock::period;
    // Ticks per second when the steady clock's period is 1/den, e.g. nanoseconds give 1000000000;
    // any other period leaves 0, and StopWatch then reports -1.
    m_freq = Period::num == 1 ? static_cast<std::int64_t>(Period::den) : 0;
}

CQuvaDoc::~CQuvaDoc() {
    // A running operation is asked to stop first, so that the waits are short.
    if (m_image)
        m_image->SetEscape(1);
    // The worker is stopped while m_image still exists, before the image and the undo copies are
    // released.
    StopProcess();
    m_image.reset();
    for (auto& undo : m_undo)
        undo.reset();
    // Drops the analysis keeper's record of this document.
    analysis_keeper::Forget(this);
}

CMultiDocTemplate* CQuvaDoc::Template() const {
    // A document built without a template uses the application's.
    return m_pDocTemplate ? m_pDocTemplate : theApp.m_pDocTemplate;
}

void CQuvaDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (CMultiDocTemplate* t = Template())
        t->NotifyTitleChanged(*this);
}

void CQuvaDoc::SetPathName(const std::string& path, bool addToMRU) {
    // Compared before the assignment, since afterwards the two are equal.
    const bool renamed = path != m_strPathName;
    m_strPathName = path;
    SetTitle(CFileName(path).GetFileName());
    // Runs after SetTitle, so a georeferenced, audit or video file replaces the plain file name
    // with its marked title.
    ApplyTitleMarks();
    // Every way a document takes a name comes here: what it knew of the file
    // it showed says nothing of the new one.
    if (path != m_marksPath)
        TakeFileMarks();
    if (addToMRU)
        if (CMultiDocTemplate* t = Template())
            t->AddToRecentFileList(path);
    // The tool window's information page names the file.
    if (renamed)
        theApp.RedrawToolPane();
}

void CQuvaDoc::AddView(CDocView* view) {
    // Null and repeated views are ignored, so each view gets one OnUpdate per update.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CQuvaDoc::RemoveView(CDocView* view) {
    std::erase(m_views, view);
}

// Marks are prefixed in turn: georef and outside wall give "E m"; all three give "I E m"; none
// gives "".
std::string CQuvaDoc::TitleMarks(bool georef, bool outsideWall, bool insideWall) {
    std::string marks = georef ? "m" : "";
    if (outsideWall)
        marks = "E " + marks;
    if (insideWall)
        marks = "I " + marks;
    return marks;
}

void CQuvaDoc::ApplyTitleMarks() {
    // A document without a file keeps the title it was given.
    if (m_strPathName.empty())
        return;
    std::string title;
    if (IsAVI()) {
        title = GetFileName() + " - [VIDEO]";
    } else if (m_image) {
        const QUVA_DATA* q = m_image->GetQUVAData();
        // Side 2 is the outside wall and side 1 the inside wall; an image without QUVA data counts
        // as side 0.
        const int side = q ? q->GetWallSide() : 0;
        const std::string marks = TitleMarks(m_image->IsGeorefOn(), side == 2, side == 1);
        // A plain image keeps whatever title it has now.
        if (marks.empty())
            return;
        title = "[" + marks + "] - " + GetFileName();
    } else {
        return;
    }
    // Only a real change reaches the template's title notice.
    if (m_strTitle != title)
        SetTitle(title);
}

void CQuvaDoc::UpdateAllViews(CDocView* sender, int hint) {
    // Whatever changed may change the title's marks.
    ApplyTitleMarks();
    // Iterates a copy, so a view that adds or removes views inside OnUpdate cannot invalidate the
    // loop.
    for (CDocView* view : std::vector<CDocView*>(m_views))
        if (view != sender)
            view->OnUpdate(sender, hint);
}

void CQuvaDoc::ShowProgressMessage(const std::string& text) {
    for (CDocView* view : m_views)
        view->ShowProgressMessage(text);
}

bool CQuvaDoc::OnNewDocument() {
    m_image.reset();
    m_mosaic = Mosaic{};
    m_bModified = false;
    return true;
}

SIZE CQuvaDoc::GetImageSize() const {
    if (!m_image)
        return {};
    return {static_cast<long>(m_image->GetWidth()), static_cast<long>(m_image->GetHeight())};
}

SIZE CQuvaDoc::GetZoomedSize() const {
    if (!m_image)
        return {};
    return {static_cast<long>(m_image->GetWidth() * m_zoom),
            static_cast<long>(m_image->GetHeight() * m_zoom)};
}

void CQuvaDoc::SetZoom(double z) {
    // Written as a negation so that NaN is rejected along with values outside [0.1, 16).
    if (!(z >= 0.1 && z < 16.0))
        return;
    m_zoom = z;
    UpdateStatusBar();
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
}

// Same range check as SetZoom, but the views are not told to redraw.
void CQuvaDoc::SetZoomFactor(double z) {
    if (!(z >= 0.1 && z < 16.0))
        return;
    m_zoom = z;
    UpdateStatusBar();
}

// Returns the document so that the setters can be chained.
CQuvaDoc& CQuvaDoc::SetDynamicZoom(int on) {
    m_dynamicZoom = on;
    return *this;
}

CQuvaDoc& CQuvaDoc::SetSmooth(int on) {
    m_smooth = on;
    return *this;
}

CQuvaDoc& CQuvaDoc::SetPickTransparency(int on) {
    m_pickTransparency = on;
    return *this;
}

std::int64_t CQuvaDoc::TimerReading() {
    return CounterNow();
}

void CQuvaDoc::StopWatch(int mode) {
    if (mode == 0) {
        m_tStart = CounterNow();
        return;
    }
    m_tStop = CounterNow();
    // Elapsed seconds are the tick difference over the frequency, e.g. 1500000000 ns ticks /
    // 1000000000 = 1.5 s.
    if (m_freq == 0)
        m_elapsed = -1.0f;
    else
        m_elapsed = static_cast<float>(static_cast<double>(m_tStop - m_tStart) /
                                       static_cast<double>(m_freq));
}

void CQuvaDoc::UpdateStatusBar() {
    if (!m_image)
        return;
    AppWindows& windows = theApp.Windows();
    const auto setPane = [&windows](int pane, const std::string& text) {
        windows.SetPaneText(pane, text);
    };
    // snprintf truncates to the 64-byte buffer rather than overrunning it.
    char text[64];
    std::snprintf(text, sizeof text, "Time (s): %.3f", static_cast<double>(m_elapsed));
    setPane(2, text);
    // Only the first three characters of the format description fit the pane.
    setPane(3, DocFormatDescription(m_image->GetType()).substr(0, 3));
    std::snprintf(text, sizeof text, "(%ux%ux%u)", m_image->GetWidth(), m_image->GetHeight(),
                  m_image->GetBpp());
    setPane(4, text);
    // A zoom of 1.5 shows as "Zoom: 150 %".
    std::snprintf(text, sizeof text, "Zoom:%4.0f %%", m_zoom * 100.0);
    setPane(5, text);
}

// Stretches the point along its ray by r / max(|x|,|y|), so a circle of radius r maps onto the
// square of half-side r. For example (3,4): r=5, and |y| is larger, so factor 1.25 gives (3.75,5).
// Always returns 1.
int CQuvaDoc::CircleToSquare(float x, float y, float* outX, float* outY) {
    // The origin is returned as it is, since the factor would divide by zero.
    if (x == 0.0f && y == 0.0f) {
        *outX = x;
        *outY = y;
        return 1;
    }
    const double r = std::sqrt(double(x) * x + double(y) * y);
    const double factor = std::fabs(x) > std::fabs(y) ? std::fabs(r / x) : std::fabs(r / y);
    *outX = static_cast<float>(x * factor);
    *outY = static_cast<float>(y * factor);
    return 1;
}

bool CQuvaDoc::IsNameInUse(const std::string& path) {
    if (CFileName(path).Exist())
        return true;
    // An open document counts by file name alone, so the same name in another folder also blocks
    // the path.
    const std::string name = CFileName(path).GetFileName();
    if (CMultiDocTemplate* t = theApp.m_pDocTemplate)
        for (CQuvaDoc* doc : t->GetDocuments())
            if (doc->GetFileName() == name || doc->GetPathName() == path)
                return true;
    return false;
}

bool CQuvaDoc::LoadSequenceFrame() {
    const std::uint8_t* frame = m_svtReader.ReadFrame(-1);
    bool ok = false;
    if (frame != nullptr && m_image) {
        ok = m_image->DecodeRT(frame, m_svtReader.GetFrameBytes(), 1, m_svtReader.GetDecodeFlag());
        // The ROIs are recalculated only after a successful decode.
        if (ok)
            m_image->ReCalcRTROI();
    }
    // A frame loaded again in place (a step clamped at an end, the first
    // frame chosen again) is already in the file once.
    if (ok && m_aviExportOn && m_svtReader.GetCurrentFrame() != m_aviLastFrame)
        AddShownFrame();
    // The video dialog is refreshed whether or not the frame loaded.
    theApp.RefreshVideoDlg();
    return ok;
}

bool CQuvaDoc::AddShownFrame() {
    // The frame goes out as shown: rendered with its thermal scale.
    CxImage picture;
    // The comma expression draws the scale, ignores its result and then appends the frame; a
    // failed render or append ends the export.
    if (!MakeScaledPictureWithScale(m_image.get(), &picture, 1.0) ||
        (DrawThermalScale(m_image.get(), &picture, GetScaleBarWidth(m_image.get(), 1.0)),
         !AddAviFrame(picture))) {
        StopAviExport();
        return false;
    }
    // Recorded so that LoadSequenceFrame does not append this frame again.
    m_aviLastFrame = m_svtReader.GetCurrentFrame();
    return true;
}

void CQuvaDoc::PlayVideo() {
    if (IsAVI())
        m_aviGraph.Run();
}

void CQuvaDoc::PauseVideo() {
    if (IsAVI())
        m_aviGraph.Pause();
}

void CQuvaDoc::SeekVideo(long position) {
    if (IsAVI())
        m_aviGraph.Seek(position);
}

void CQuvaDoc::VideoGoStart() {
    if (IsAVI())
        m_aviGraph.Rewind();
}

void CQuvaDoc::VideoGoEnd() {
    if (!IsAVI())
        return;
    m_aviGraph.SetPosition(m_aviGraph.GetStopPosition());
    if (!m_aviGraph.IsRunning())
        m_aviGraph.Pause();
}

void CQuvaDoc::VideoStepBack() {
    if (IsAVI())
        m_aviGraph.Step(-1);
}

void CQuvaDoc::VideoStepForward() {
    if (IsAVI())
        m_aviGraph.Step(1);
}

bool CQuvaDoc::StartAviExport() {
    if (!IsSVT())
        return false;
    const int count = m_svtReader.GetFrameCount();
    const int interval = m_svtReader.GetFrameInterval();
    if (count < 1)
        return false;
    // What an earlier export left open is finished, not added to the project.
    if (m_aviTool.Close() < 0)
        ShowSaveError(m_aviTool.GetPath(), m_aviTool.GetLastError());
    m_aviExportOn = false;
    const std::string base = CFileName(GetFullPath()).GetPathName_WOExt();
    std::string path;
    // Takes the first free name: base "scan" gives scan_Exp01.AVI, or scan_Exp02.AVI when that
    // exists. At 9999 the name is taken even if it exists.
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "_Exp%02d.AVI", n);
        path = base + name;
        if (!CFileName(path).Exist() || n >= 9999)
            break;
    }
    const std::string codec = theApp.GetProfileString("AVI", "codec", "DIB");
    // A period of a second or more still gives one frame per second.
    const int fps = interval > 0 ? std::max(1, 1000 / interval) : 1;
    m_aviExportOn = m_aviTool.Open(path, codec, fps);
    if (!m_aviExportOn)
        return false;
    // The frame on screen opens the file: playing on loads only the ones
    // after it. Should it fail, the export ends with the file kept.
    m_aviLastFrame = -1;
    if (m_image)
        AddShownFrame();
    return true;
}

bool CQuvaDoc::AddAviFrame(const CxImage& picture) {
    if (!IsSVT() || !m_aviExportOn)
        return false;
    std::vector<std::uint8_t> dib;
    // 24-bit pictures are copied straight; other depths are copied pixel by pixel into a 24-bit
    // image, so every frame reaches the writer in one format.
    if (picture.GetBpp() == 24) {
        if (!picture.CopyToDIB(dib))
            return false;
    } else {
        CxImage rgb;
        if (!rgb.Create(picture.GetWidth(), picture.GetHeight(), 24))
            return false;
        for (std::uint32_t y = 0; y < picture.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < picture.GetWidth(); ++x)
                rgb.SetPixelColor(long(x), long(y), picture.GetPixelColor(long(x), long(y)));
        if (!rgb.CopyToDIB(dib))
            return false;
    }
    return m_aviTool.AddFrame(dib.data(), dib.size());
}

int CQuvaDoc::StopAviExport() {
    if (!IsSVT() || !m_aviExportOn)
        return -1;
    // Cleared before Close, so no frame is added while the file is being finished.
    m_aviExportOn = false;
    // Close gives the number of frames written, or a negative value when the file failed.
    const int frames = m_aviTool.Close();
    if (frames < 0) {
        // Nothing reached the disk: the project gets no file, the user the
        // reason.
        ShowSaveError(m_aviTool.GetPath(), m_aviTool.GetLastError());
        return -1;
    }
    if (theApp.m_project)
        theApp.m_project->AddFile(m_aviTool.GetPath());
    theApp.RefreshProjectPane();
    return frames;
}

void CQuvaDoc::OnSnapshot() {
    // Numbers only grow during a run, so a later snapshot never takes a
    // lower number than an earlier one.
    static int counter = 1;
    if (!IsAVI() && !IsSVT())
        return;
    const std::string base = CFileName(GetFullPath()).GetPathName_WOExt();
    const char* ext = IsAVI() ? "bmp" : "eir";
    std::string name;
    do {
        char suffix[32];
        // The counter rises on every attempt, so names that already exist are skipped for the rest
        // of the run.
        std::snprintf(suffix, sizeof suffix, "_Snap%02d.%s", counter++, ext);
        name = base + suffix;
    } while (CFileName(name).Exist());
    if (IsAVI()) {
        // A nonzero result means the frame was not saved; nothing is added to the project.
        if (m_aviGraph.SaveFrame(name) != 0)
            return;
    } else {
        // A new image: an analysis file already under its name is another's.
        std::vector<std::uint8_t> analysis;
        analysis_keeper::Request request;
        request.zyk = CFileName(name).GetPathName_WOExt() + ".zyk";
        request.imageName = CFileName(name).GetFileName();
        // False without an image or without analysis bytes; the save then counts as failed and the
        // error is shown.
        const bool described = m_image && m_image->GetZYKBytes(analysis);
        request.analysis = analysis;
        // When the user keeps the other analysis file, nothing is written and no message is shown.
        if (described && !analysis_keeper::MayReplace(request))
            return;
        std::string error;
        const bool saved =
            described && m_image->Save(name, kFormatIr) &&
            analysis_keeper::Write(request, error) == analysis_keeper::Outcome::Written;
        if (!saved)
            ShowSaveError(name, error.empty() && m_image ? m_image->GetLastError() : error);
    }
    // Added only when the file is really on disk, so a failed save adds nothing.
    if (theApp.m_project && CFileName(name).Exist())
        theApp.m_project->AddFile(name);
    theApp.RefreshProjectPane();
}
