#pragma once

#include <QMdiSubWindow>

class CQuvaDoc;
class CquvaView;

// The window of one document inside the main frame, with its view.
class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    // Gives the window a view of the document.
    void AttachDocument(CQuvaDoc* doc);
    // The document is closing: the window lets go of it before it goes.
    void DetachDocument();

    CQuvaDoc* GetActiveDocument() const { return m_doc; }
    CquvaView* GetActiveView() const { return m_view; }

protected:
    // Closing the window closes its document, after the save question.
    void closeEvent(QCloseEvent* event) override;

private:
    CQuvaDoc* m_doc = nullptr;
    CquvaView* m_view = nullptr;
};
