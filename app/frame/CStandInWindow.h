#pragma once

#include "app/controls/CResizeDlg.h"

// A modeless window whose contents come with a later layer: it has its
// template id and title and shows and hides like the real one.
class CStandInWindow : public CResizeDlg {
    Q_OBJECT
public:
    CStandInWindow(int templateId, const QString& title, QWidget* parent = nullptr);
};
