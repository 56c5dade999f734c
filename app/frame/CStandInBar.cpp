#include "app/frame/CStandInBar.h"

#include <QWidget>

CStandInBar::CStandInBar(int barId, const QString& title, QWidget* parent)
    : QDockWidget(title, parent), m_barId(barId) {
    setObjectName(QStringLiteral("bar%1").arg(barId));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    body->setMinimumSize(150, 200);
    body->setAutoFillBackground(true);
    setWidget(body);
}
