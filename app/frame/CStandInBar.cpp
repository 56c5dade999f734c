#include "app/frame/CStandInBar.h"

#include <QListWidget>

CStandInBar::CStandInBar(int barId, const QString& title, QWidget* parent)
    : QDockWidget(title, parent), m_barId(barId), m_list(new QListWidget(this)) {
    // The object name is bar plus the id, e.g. bar3 for bar id 3, so each pane gets its own name.
    setObjectName(QStringLiteral("bar%1").arg(barId));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    m_list->setMinimumSize(150, 200);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    setWidget(m_list);
}

void CStandInBar::SetLines(const QStringList& lines) {
    m_list->clear();
    m_list->addItems(lines);
}

QStringList CStandInBar::Lines() const {
    QStringList lines;
    for (int i = 0; i < m_list->count(); ++i)
        lines << m_list->item(i)->text();
    return lines;
}
