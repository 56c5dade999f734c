#pragma once

#include <QDockWidget>

// A docked pane whose contents come with a later layer: bar id, title and
// place are the real pane's. The project pane reports no current file.
class CStandInBar : public QDockWidget {
    Q_OBJECT
public:
    CStandInBar(int barId, const QString& title, QWidget* parent = nullptr);

    int BarId() const { return m_barId; }
    int CurrentFileIndex() const { return -1; }

private:
    int m_barId;
};
