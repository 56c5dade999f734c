/*
 * An MDI sub-window that holds one document's view and deletes itself once closed. Closing it asks
 * the document to close first and keeps the window open when that is refused.
 */
#include "app/frame/CChildFrame.h"

#include "document/CQuvaDoc.h"
#include "view/CquvaView.h"

#include <QCloseEvent>
#include <QIcon>

CChildFrame::CChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
}

void CChildFrame::AttachDocument(CQuvaDoc* doc) {
    m_doc = doc;
    m_view = new CquvaView(doc, this);
    setWidget(m_view);
}

void CChildFrame::DetachDocument() {
    if (m_view)
        m_view->DetachDocument();
    m_doc = nullptr;
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    if (m_doc) {
        CQuvaDoc* doc = m_doc;
        // A one-element list holding this document is passed; a false return means the close was
        // refused, so the event is ignored and the window stays.
        ClosingDocument* docs[] = {doc};
        // The document's close detaches this window through the template.
        if (!CloseAllDocuments(docs)) {
            event->ignore();
            return;
        }
    }
    QMdiSubWindow::closeEvent(event);
}
