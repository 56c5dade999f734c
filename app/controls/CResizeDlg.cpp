/*
 * Keeps a dialog's controls placed by anchor rules as the dialog resizes: ResizeAnchorEngine
 * computes the new rectangles and this class applies them to the widgets. OnInitDialog records the
 * starting client rectangle, adds a size grip and fixes the minimum size. AddControl registers
 * each widget under its id both here and in the engine. A resize of the dialog, or of the page set
 * with SetClient, reaches ApplyAnchors. HoldAnchors counts nested holds, and the last release
 * rebases the engine.
 */
#include "app/controls/CResizeDlg.h"

#include <QCursor>
#include <QEvent>
#include <QResizeEvent>
#include <QSizeGrip>

namespace {
// Right and bottom are exclusive: QRect(10, 20, 100, 50) gives {10, 20, 110, 70}, where
// QRect::right() would give 109.
AnchorRect FromQRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
} // namespace

CResizeDlg::CResizeDlg(int templateId, QWidget* parent)
    : QDialog(parent), m_templateId(templateId) {
    setMinimumSize(32, 32);
}

AnchorRect CResizeDlg::ClientInScreen() const {
    const QWidget* client = m_client ? m_client : this;
    const QPoint origin = client->mapToGlobal(QPoint(0, 0));
    return FromQRect(QRect(origin, client->size()));
}

void CResizeDlg::SetClient(QWidget* page) {
    if (m_client == page)
        return;
    if (m_client)
        m_client->removeEventFilter(this);
    m_client = page;
    if (m_client)
        m_client->installEventFilter(this);
    // The hold and release pair rebases the engine on the new page at once, unless a hold is
    // already open, in which case the count stays positive.
    HoldAnchors(true);
    HoldAnchors(false);
}

bool CResizeDlg::eventFilter(QObject* watched, QEvent* event) {
    // With a page set, only its resizes drive the layout and resizeEvent skips the dialog's own,
    // so each size change is applied once.
    if (watched == m_client && event->type() == QEvent::Resize)
        ApplyAnchors();
    return QDialog::eventFilter(watched, event);
}

void CResizeDlg::OnInitDialog() {
    if (m_initialised)
        return;
    m_initialised = true;
    m_engine.Init(ClientInScreen());
    m_grip = new QSizeGrip(this);
    const QSize g = m_grip->sizeHint();
    m_grip->setGeometry(width() - g.width(), height() - g.height(), g.width(), g.height());
    m_grip->raise();
    m_grip->show();
    AddControl(kSizeGripId, m_grip, 2, 2, 2, 2);
    // The size just laid out becomes the minimum and replaces the 32 by 32 set in the constructor.
    setMinimumSize(size());
}

void CResizeDlg::AddControl(int id, QWidget* control, int leftH, int rightH, int upperV, int lowerV,
                            unsigned flags, double hRatio1, double hRatio2, double vRatio1,
                            double vRatio2) {
    if (!control)
        return;
    m_controls[id] = control;
    m_engine.AddControl(id, FromQRect(control->geometry()), leftH, rightH, upperV, lowerV, flags,
                        hRatio1, hRatio2, vRatio1, vRatio2);
}

void CResizeDlg::HideSizeGrip() {
    if (m_grip)
        m_grip->hide();
}

void CResizeDlg::HoldAnchors(bool hold) {
    m_held += hold ? 1 : -1;
    if (m_held > 0 || !m_initialised)
        return;
    // Resets an unbalanced release to zero, so the next hold still counts as held.
    m_held = 0;
    m_engine.Rebase(ClientInScreen(), [this](int id) {
        const auto it = m_controls.find(id);
        return it == m_controls.end() ? AnchorRect{} : FromQRect(it->second->geometry());
    });
}

// Virtual so a subclass can supply another position.
QPoint CResizeDlg::CursorPos() const {
    return QCursor::pos();
}

void CResizeDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_client)
        ApplyAnchors();
}

void CResizeDlg::ApplyAnchors() {
    if (!m_initialised || m_held > 0)
        return;
    const QPoint cursor = CursorPos();
    // An id that is not in m_controls reports an empty rectangle to the engine.
    const auto moves = m_engine.OnSize(ClientInScreen(), cursor.x(), cursor.y(), [this](int id) {
        const auto it = m_controls.find(id);
        return it == m_controls.end() ? AnchorRect{} : FromQRect(it->second->geometry());
    });
    // Geometry first, repaint after, so the window shows one consistent layout.
    for (const auto& move : moves) {
        const auto it = m_controls.find(move.id);
        if (it == m_controls.end())
            continue;
        it->second->setGeometry(move.rect.left, move.rect.top, move.rect.Width(),
                                move.rect.Height());
    }
    for (const auto& move : moves)
        if (move.repaint)
            if (const auto it = m_controls.find(move.id); it != m_controls.end())
                it->second->update();
}
