#include "view/CquvaView.h"

#include "document/CQuvaDoc.h"
#include "document/ImageToQImage.h"
#include "platform/thalix/CxImage.h"

#include <QPainter>

class CquvaView::Canvas : public QWidget {
public:
    explicit Canvas(CquvaView* view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (!m_view->m_picture.isNull()) {
            const bool smooth = m_view->m_doc && m_view->m_doc->m_smooth != 0;
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            p.drawImage(QRect(QPoint(0, 0), size()), m_view->m_picture);
        }
        if (!m_view->m_progress.isEmpty()) {
            const QRect box =
                p.fontMetrics().boundingRect(m_view->m_progress).adjusted(-4, -2, 4, 2);
            const QRect placed = box.translated(6 - box.left(), 6 - box.top());
            p.fillRect(placed, QColor(255, 255, 225));
            p.setPen(Qt::black);
            p.drawText(placed, Qt::AlignCenter, m_view->m_progress);
        }
    }

private:
    CquvaView* m_view;
};

CquvaView::CquvaView(CQuvaDoc* doc, QWidget* parent)
    : QScrollArea(parent), m_doc(doc), m_canvas(new Canvas(this)) {
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (m_doc)
        m_doc->AddView(this);
    Rebuild();
}

CquvaView::~CquvaView() {
    DetachDocument();
}

void CquvaView::DetachDocument() {
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = nullptr;
}

QSize CquvaView::ZoomedSize() const {
    if (!m_doc)
        return {};
    const SIZE s = m_doc->GetZoomedSize();
    return {static_cast<int>(s.cx), static_cast<int>(s.cy)};
}

void CquvaView::Rebuild() {
    const CxImage* image = m_doc ? m_doc->GetImage() : nullptr;
    m_picture = image ? ImageToQImage(*image) : QImage();
    m_canvas->resize(ZoomedSize().expandedTo(QSize(1, 1)));
    m_canvas->update();
}

void CquvaView::OnUpdate(CDocView*, int) {
    Rebuild();
}

void CquvaView::ShowProgressMessage(const std::string& text) {
    m_progress = QString::fromStdString(text);
    m_canvas->update();
}
