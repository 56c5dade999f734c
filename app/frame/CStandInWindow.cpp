#include "app/frame/CStandInWindow.h"

CStandInWindow::CStandInWindow(int templateId, const QString& title, QWidget* parent)
    : CResizeDlg(templateId, parent) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("window%1").arg(templateId));
    // Modeless tool windows of the frame: they float over it and never block it.
    setModal(false);
    setWindowFlag(Qt::Tool);
    resize(320, 240);
    OnInitDialog();
}
