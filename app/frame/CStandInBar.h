#pragma once

#include <QDockWidget>
#include <QStringList>

class QListWidget;

// A docked pane whose contents come with a later layer: bar id, title and
// place are the real pane's. It lists what the start-up hands it (palette
// names).
class CStandInBar : public QDockWidget {
    Q_OBJECT
public:
    CStandInBar(int barId, const QString& title, QWidget* parent = nullptr);

    int BarId() const { return m_barId; }
    void SetLines(const QStringList& lines);
    QStringList Lines() const;

private:
    int m_barId;
    QListWidget* m_list;
};
