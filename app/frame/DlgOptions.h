#pragma once

#include "document/ProcessChoices.h"

#include <QDialog>

#include <map>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;

// The save-options dialog: how an image is encoded when it is saved.
class DlgOptions : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kQuality = 1041,
        kXDpi = 1042,
        kYDpi = 1043,
        kOptimized = 1054,
        kTiffAuto = 1070,
        kTiffNone = 1071,
        kTiffRle = 1072,
        kTiffFax = 1073,
        kTiffPackbits = 1074,
        kTiffJpeg = 1075,
        kTiffLzw = 1076,
        kGifLzw = 1077,
        kGifNone = 1078,
        kGifRle = 1079,
        kPngPlain = 1080,
        kPngInterlaced = 1081,
        kJpegBaseline = 1082,
        kJpegProgressive = 1083
    };

    explicit DlgOptions(QWidget* parent = nullptr);

    // Values the caller fills before exec() and reads after OK.
    FormatOptions m_options;

    // Button checked at opening for a value, and the value a button stands for.
    static int TiffButton(int value);
    static int TiffValue(int button);
    static int GifButton(int value);
    static int GifValue(int button);
    static int PngButton(int value);
    static int PngValue(int button);
    static int JpegButton(int value) { return (value & 16) ? kJpegProgressive : kJpegBaseline; }
    static int JpegValue(int button, bool optimized);
    // Reads an edit: a whole number in [lo, hi]; otherwise the message the
    // dialog shows.
    static bool ParseField(const std::string& text, long lo, long hi, long& value,
                           std::string& message);

    // The opening step: controls from m_options.
    void OnInitDialog();
    // The OK step: radio values stored, then the edits checked; false keeps
    // the dialog open with the focus on the edit that failed.
    bool OnOK();

    QAbstractButton* Button(int id) const;
    QLineEdit* Edit(int id) const;
    QCheckBox* Optimized() const { return m_optimized; }

    void accept() override;

private:
    QButtonGroup* m_tiff;
    QButtonGroup* m_gif;
    QButtonGroup* m_png;
    QButtonGroup* m_jpeg;
    QCheckBox* m_optimized;
    std::map<int, QLineEdit*> m_edits;
};
