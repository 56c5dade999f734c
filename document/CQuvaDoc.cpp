#include "document/CQuvaDoc.h"

#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "document/CDocView.h"
#include "document/CMultiDocTemplate.h"
#include "document/DocFormats.h"
#include "document/ThermalBridge.h"
#include "platform/thalix/CxImage.h"

#include <QObject>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
std::int64_t CounterNow() {
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

CQuvaDoc::CQuvaDoc(CMultiDocTemplate* docTemplate) : m_pDocTemplate(docTemplate) {
    using Period = std::chrono::steady_clock::period;
    m_freq = Period::num == 1 ? static_cast<std::int64_t>(Period::den) : 0;
}

CQuvaDoc::~CQuvaDoc() {
    // A running operation is asked to stop first, so that the waits are short.
    if (m_image)
        m_image->SetEscape(1);
    StopProcess();
    m_image.reset();
    for (auto& undo : m_undo)
        undo.reset();
}

CMultiDocTemplate* CQuvaDoc::Template() const {
    return m_pDocTemplate ? m_pDocTemplate : theApp.m_pDocTemplate;
}

void CQuvaDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (CMultiDocTemplate* t = Template())
        t->NotifyTitleChanged(*this);
}

void CQuvaDoc::SetPathName(const std::string& path, bool addToMRU) {
    m_strPathName = path;
    SetTitle(CFileName(path).GetFileName());
    if (addToMRU)
        if (CMultiDocTemplate* t = Template())
            t->AddToRecentFileList(path);
}

void CQuvaDoc::AddView(CDocView* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CQuvaDoc::RemoveView(CDocView* view) {
    std::erase(m_views, view);
}

void CQuvaDoc::UpdateAllViews(CDocView* sender, int hint) {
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
    m_tilePos = POS_DATA{};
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
    if (!(z >= 0.1 && z < 16.0))
        return;
    m_zoom = z;
    UpdateStatusBar();
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
}

void CQuvaDoc::SetZoomFactor(double z) {
    if (!(z >= 0.1 && z < 16.0))
        return;
    m_zoom = z;
    UpdateStatusBar();
}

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
    if (m_freq == 0)
        m_elapsed = -1.0f;
    else
        m_elapsed = static_cast<float>(static_cast<double>(m_tStop - m_tStart) /
                                       static_cast<double>(m_freq));
}

void CQuvaDoc::UpdateStatusBar() {
    if (!m_image || !theApp.m_windowHooks.setPaneText)
        return;
    const auto& setPane = theApp.m_windowHooks.setPaneText;
    char text[64];
    std::snprintf(text, sizeof text, "Time (s): %.3f", static_cast<double>(m_elapsed));
    setPane(2, text);
    setPane(3, DocFormatDescription(m_image->GetType()).substr(0, 3));
    std::snprintf(text, sizeof text, "(%ux%ux%u)", m_image->GetWidth(), m_image->GetHeight(),
                  m_image->GetBpp());
    setPane(4, text);
    std::snprintf(text, sizeof text, "Zoom:%4.0f %%", m_zoom * 100.0);
    setPane(5, text);
}

int CQuvaDoc::CircleToSquare(float x, float y, float* outX, float* outY) {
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
    const std::string name = CFileName(path).GetFileName();
    if (CMultiDocTemplate* t = theApp.m_pDocTemplate)
        for (CQuvaDoc* doc : t->GetDocuments())
            if (doc->GetFileName() == name || doc->GetPathName() == path)
                return true;
    return false;
}

bool CQuvaDoc::LoadSequenceFrame() {
    // Sequence documents come with the sequence reader.
    return false;
}
