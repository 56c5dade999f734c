/*
 * Handles the document's zoom and display commands, and tells whether each one is enabled or
 * checked. Step zoom goes through ZoomSteps and SetZoom. The 1x and 2x commands set m_zoom
 * directly and send kHintImageReplaced. The dynamic-zoom and smoothing toggles flip between 0 and
 * 1 and send hint 0.
 */
#include "app/core/BaseApp.h"
#include "document/CDocView.h"
#include "document/CQuvaDoc.h"
#include "document/ZoomSteps.h"
#include "platform/thalix/CxImage.h"

void CQuvaDoc::OnZoomIn() {
    SetZoom(ZoomSteps::ZoomIn(m_zoom));
}

void CQuvaDoc::OnZoomOut() {
    SetZoom(ZoomSteps::ZoomOut(m_zoom));
}

void CQuvaDoc::OnZoomNormal() {
    m_zoom = 1.0;
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
}

void CQuvaDoc::OnZoomDouble() {
    m_zoom = 2.0;
    UpdateAllViews(nullptr, CDocView::kHintImageReplaced);
}

void CQuvaDoc::OnDynamicZoom() {
    m_dynamicZoom = m_dynamicZoom ? 0 : 1;
    UpdateAllViews(nullptr, 0);
}

void CQuvaDoc::OnSmoothImage() {
    m_smooth = m_smooth ? 0 : 1;
    UpdateAllViews(nullptr, 0);
}

void CQuvaDoc::OnZoomScale() {
    // Without an image the scale zoom falls back to 1.0.
    const double z =
        m_image ? ZoomSteps::ForScale(m_image->GetScaleZoom(), theApp.GetScaleRatio()) : 1.0;
    // A fixed scale cannot follow the window.
    m_dynamicZoom = 0;
    SetZoom(z);
}

// Commands not listed here are always enabled. The zoom limits are the same as in
// SelectCommandState.
bool CQuvaDoc::IsViewCommandEnabled(int id) const {
    switch (id) {
    case ViewCmd::kZoomIn:
        return m_zoom < 16;
    case ViewCmd::kZoomOut:
        return m_zoom > 0.125;
    case ViewCmd::kZoomNormal:
        return m_zoom != 1.0;
    case ViewCmd::kZoomDouble:
        return m_zoom != 2.0;
    case ViewCmd::kZoomScale:
        return m_image && m_image->IsGeorefOn();
    default:
        return true;
    }
}

bool CQuvaDoc::IsViewCommandChecked(int id) const {
    switch (id) {
    case ViewCmd::kDynamicZoom:
        return m_dynamicZoom != 0;
    case ViewCmd::kSmoothImage:
        return m_smooth != 0;
    default:
        return false;
    }
}
