#pragma once

#include "view/ControlDialog.h"
#include "view/TextLabelModel.h"

#include <QFont>

#include <functional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// What the label dialogs share: the text edit painted in the label's
// colours, font and colour buttons, background check, alignment radios and
// the sliders. The subclasses hold the record and copy it in and out.
class TextLabelDialog : public ControlDialog {
    Q_OBJECT
public:
    enum Id {
        IdText = 1041,
        IdFont = 3,
        IdTextColour = 1388,
        IdBackColour = 1390,
        IdBackground = 1050,
        IdOpacity = 1392,
        IdOpacityLabel = 1395,
        IdRounding = 1394,
        IdRoundingLabel = 1400,
        IdCentre = 1070,
        IdLeft = 1071,
        IdRight = 1072,
        IdOk = 1,
        IdCancel = 2
    };

    // The colour and font dialogs; tests replace them. True on OK.
    using ColourDialog = std::function<bool(QColor& colour, QWidget* parent)>;
    using FontDialog = std::function<bool(QFont& font, QWidget* parent)>;
    static ColourDialog& ColourDialogHook();
    static FontDialog& FontDialogHook();

    void OnInitDialog() override;
    const TextLabelModel& Model() const { return m_model; }

    static QFont FontFromLog(const CxLogFont& lf);
    // The font's description; the fields Qt has no word for stay as in base.
    static CxLogFont LogFromFont(const QFont& font, const CxLogFont& base);

protected:
    TextLabelDialog(bool multiLine, bool withOpacity, QWidget* parent);
    // Copies the dialog's fields into the subclass's record.
    virtual void StoreRecord() = 0;

    TextLabelModel m_model;

private:
    void OnColour(bool background);
    void OnFont();
    void OnBackgroundCheck(bool on);
    void OnOK();
    void PaintEdit();
    void SetupSlider(QSlider* slider, const LabelSlider& s, int position);

    bool m_multiLine;
    bool m_withOpacity;
    QFont m_font;
    QPlainTextEdit* m_edit;
    QCheckBox* m_background;
    QSlider* m_opacity = nullptr;
    QLabel* m_opacityLabel = nullptr;
    QSlider* m_rounding;
    QLabel* m_roundingLabel;
};
