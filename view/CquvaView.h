#pragma once

#include "document/CDocView.h"

#include <QImage>
#include <QScrollArea>
#include <QString>

class CQuvaDoc;

// The plain image view: the document's picture at its zoom, with the running
// operation's progress text over it.
class CquvaView : public QScrollArea, public CDocView {
    Q_OBJECT
public:
    explicit CquvaView(CQuvaDoc* doc, QWidget* parent = nullptr);
    ~CquvaView() override;

    CQuvaDoc* GetDocument() const { return m_doc; }
    // The document is going: the view no longer reaches it.
    void DetachDocument();

    void OnUpdate(CDocView* sender, int hint) override;
    void ShowProgressMessage(const std::string& text) override;

    // The picture as last taken from the document, unscaled.
    const QImage& Picture() const { return m_picture; }
    QString ProgressText() const { return m_progress; }
    // Size the child window needs to show the whole zoomed image.
    QSize ZoomedSize() const;

private:
    class Canvas;
    void Rebuild();

    CQuvaDoc* m_doc;
    Canvas* m_canvas;
    QImage m_picture;
    QString m_progress;
};
