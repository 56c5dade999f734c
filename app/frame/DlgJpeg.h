#pragma once

#include "document/ProcessChoices.h"

#include <QDialog>

class QRadioButton;
class QSpinBox;

// Asks the level and kind of JPEG compression to preview.
class DlgJpeg : public QDialog {
    Q_OBJECT
public:
    DlgJpeg(int level, QWidget* parent = nullptr);
    JpegChoice Choice() const;
    QSpinBox* Level() const { return m_level; }
    QRadioButton* Jpeg2000() const { return m_jp2; }

private:
    QSpinBox* m_level;
    QRadioButton* m_jpg;
    QRadioButton* m_jp2;
};
