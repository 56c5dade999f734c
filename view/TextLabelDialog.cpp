/*
 * A Qt dialog that edits the fields of a text label held in m_model.m_fields. The constructor
 * builds the widgets and registers each one under an id in m_controls, so that Control(id) can
 * find it. OnInitDialog copies the fields into the widgets with their signals blocked, so that
 * filling them in changes nothing. The slots write each later change back into the fields, and
 * OnOK takes the text and the background box and calls StoreRecord. Fonts pass between CxLogFont
 * and QFont through FontFromLog and LogFromFont, colours are kept as packed integers, and both
 * pickers go through replaceable hooks.
 */
#include "view/TextLabelDialog.h"

#include "app/controls/ModifyCtrlStyle.h"
#include "app/imaging/Utf8Text.h"
#include "view/ViewPainter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTextCursor>

#include <cmath>
#include <cstring>

namespace {
// Red goes in the low byte, green in the next and blue in the third, and alpha is dropped. For
// example, QColor(255,128,0) becomes 0x000080FF.
std::uint32_t ToColorRef(const QColor& c) {
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// A one-line edit: Return does not start a new line.
class SingleLineFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true for Return and Enter keeps those presses from reaching the edit. Every other
    // event passes on.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(o, e);
    }
};
} // namespace

TextLabelDialog::ColourDialog& TextLabelDialog::ColourDialogHook() {
    // The default hook treats an invalid colour as cancel: it leaves colour untouched and answers
    // false.
    static ColourDialog hook = [](QColor& colour, QWidget* parent) {
        const QColor chosen = QColorDialog::getColor(colour, parent);
        if (!chosen.isValid())
            return false;
        colour = chosen;
        return true;
    };
    return hook;
}

TextLabelDialog::FontDialog& TextLabelDialog::FontDialogHook() {
    // The font is written only when the user accepts the font dialog.
    static FontDialog hook = [](QFont& font, QWidget* parent) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, parent);
        if (ok)
            font = chosen;
        return ok;
    };
    return hook;
}

QFont TextLabelDialog::FontFromLog(const CxLogFont& lf) {
    // The face name may fill its array without a terminator, so its length is bounded by the array
    // size.
    QFont f(QString::fromUtf8(lf.lfFaceName, int(strnlen(lf.lfFaceName, sizeof lf.lfFaceName))));
    // A height of zero keeps Qt's default size. A negative or positive height is taken as a pixel
    // size through abs.
    if (lf.lfHeight != 0)
        f.setPixelSize(std::abs(int(lf.lfHeight)));
    // A weight of 0 keeps Qt's default weight. Any other value is clamped into QFont's 1..1000
    // range.
    if (lf.lfWeight > 0)
        f.setWeight(QFont::Weight(std::clamp(int(lf.lfWeight), 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

CxLogFont TextLabelDialog::LogFromFont(const QFont& font, const CxLogFont& base) {
    CxLogFont lf = base;
    // The pixel size is used when Qt has one. Otherwise the point size is converted at 96 dpi, so
    // 12 pt gives 16 px, and the height is stored negated.
    const int px =
        font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    lf.lfHeight = -px;
    lf.lfWeight = int(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // The face is cut to one byte less than the array, so after the memset the last byte always
    // stays a terminator. Fields not set here keep base's values.
    const std::string face =
        Utf8TruncateBytes(font.family().toStdString(), sizeof lf.lfFaceName - 1);
    std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    return lf;
}

TextLabelDialog::TextLabelDialog(bool multiLine, bool withOpacity, QWidget* parent)
    : ControlDialog(parent), m_multiLine(multiLine), m_withOpacity(withOpacity) {
    auto* grid = new QGridLayout(this);
    m_edit = new QPlainTextEdit(this);
    if (!multiLine) {
        m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The single-line edit is two line spacings plus 8 pixels high.
        m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 2 + 8);
        m_edit->installEventFilter(new SingleLineFilter(m_edit));
    }
    auto* font = new QPushButton(QStringLiteral("Font"), this);
    auto* textColour = new QPushButton(QStringLiteral("Colore..."), this);
    auto* backColour = new QPushButton(
        withOpacity ? QStringLiteral("Color...") : QStringLiteral("Colore..."), this);
    m_background = new QCheckBox(QStringLiteral("Testo con sfondo"), this);
    auto* centre = new QRadioButton(QStringLiteral("centrato"), this);
    auto* left = new QRadioButton(QStringLiteral("sinistra"), this);
    auto* right = new QRadioButton(QStringLiteral("destra"), this);
    auto* radios = new QButtonGroup(this);
    radios->addButton(centre, IdCentre);
    radios->addButton(left, IdLeft);
    radios->addButton(right, IdRight);
    m_rounding = new QSlider(Qt::Horizontal, this);
    m_roundingLabel = new QLabel(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Annulla"), this);
    ok->setDefault(true);

    grid->addWidget(m_edit, 0, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(font);
    buttons->addWidget(textColour);
    buttons->addWidget(backColour);
    grid->addLayout(buttons, 1, 0, 1, 4);
    auto* align = new QHBoxLayout;
    align->addWidget(left);
    align->addWidget(centre);
    align->addWidget(right);
    grid->addLayout(align, 2, 0, 1, 4);
    grid->addWidget(m_background, 3, 0, 1, 4);
    int row = 4;
    // Both the opacity controls and the model slots look widgets up through these ids. The opacity
    // slider and its label join the map only in the withOpacity case.
    m_controls = {{IdText, m_edit},
                  {IdFont, font},
                  {IdTextColour, textColour},
                  {IdBackColour, backColour},
                  {IdBackground, m_background},
                  {IdRounding, m_rounding},
                  {IdRoundingLabel, m_roundingLabel},
                  {IdCentre, centre},
                  {IdLeft, left},
                  {IdRight, right},
                  {IdOk, ok},
                  {IdCancel, cancel}};
    // The opacity row takes the row above the rounding slider, so row moves on.
    if (withOpacity) {
        m_opacity = new QSlider(Qt::Horizontal, this);
        m_opacityLabel = new QLabel(this);
        grid->addWidget(m_opacity, row, 0, 1, 3);
        grid->addWidget(m_opacityLabel, row, 3);
        ++row;
        m_controls[IdOpacity] = m_opacity;
        m_controls[IdOpacityLabel] = m_opacityLabel;
        connect(m_opacity, &QSlider::valueChanged, this, [this](int v) {
            m_model.SetOpacityPosition(v);
            m_opacityLabel->setText(QString::fromStdString(m_model.OpacityLabel()));
        });
    }
    grid->addWidget(m_rounding, row, 0, 1, 3);
    grid->addWidget(m_roundingLabel, row, 3);
    ++row;
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    grid->addLayout(bottom, row, 0, 1, 4);

    // Every move of a slider, by mouse, keys, clicks or wheel, is a new value.
    connect(m_rounding, &QSlider::valueChanged, this, [this](int v) {
        m_model.SetRoundingPosition(v);
        m_roundingLabel->setText(QString::fromStdString(m_model.RoundingLabel()));
    });
    connect(radios, &QButtonGroup::idClicked, this,
            [this](int id) { m_model.m_fields.align = TextLabelModel::AlignOfRadio(id); });
    connect(font, &QPushButton::clicked, this, [this] { OnFont(); });
    connect(textColour, &QPushButton::clicked, this, [this] { OnColour(false); });
    connect(backColour, &QPushButton::clicked, this, [this] { OnColour(true); });
    // Without opacity the box is not connected, and its state is read only at OK.
    if (withOpacity)
        connect(m_background, &QCheckBox::toggled, this,
                [this](bool on) { OnBackgroundCheck(on); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TextLabelDialog::SetupSlider(QSlider* slider, const LabelSlider& s, int position) {
    // Opening shows the record; only a move changes it.
    const QSignalBlocker block(slider);
    ModifyCtrlStyle(this, slider, TBS_AUTOTICKS | TBS_BOTH, true);
    slider->setTickInterval(s.tickInterval);
    slider->setPageStep(s.pageStep);
    slider->setSingleStep(s.lineStep);
    slider->setRange(s.minimum, s.maximum);
    slider->setValue(position);
}

void TextLabelDialog::OnInitDialog() {
    const TextLabelModel::Fields& f = m_model.m_fields;
    m_font = FontFromLog(f.font);
    m_edit->setFont(m_font);
    m_edit->setPlainText(QString::fromStdString(f.text));
    // Selecting all of the text lets the first keystroke replace the old text.
    m_edit->selectAll();
    m_edit->ensureCursorVisible();
    {
        // The blocker keeps OnBackgroundCheck from running while the dialog opens.
        const QSignalBlocker block(m_background);
        m_background->setChecked(f.opaque);
    }
    // The alignment is mapped to its radio id. If that control is not a radio button, none is
    // checked.
    if (auto* radio = qobject_cast<QRadioButton*>(Control(TextLabelModel::RadioOfAlign(f.align))))
        radio->setChecked(true);
    const int rounding = m_model.RoundingPosition();
    SetupSlider(m_rounding, kRoundingSlider, rounding);
    m_roundingLabel->setText(QString::fromStdString(m_model.RoundingLabel()));
    if (m_withOpacity) {
        SetupSlider(m_opacity, kOpacitySlider, m_model.OpacityPosition());
        m_opacityLabel->setText(QString::fromStdString(m_model.OpacityLabel()));
    }
    PaintEdit();
}

void TextLabelDialog::PaintEdit() {
    // Text in the label's colour on its background colour; the rest of the
    // edit black.
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, FromColorRef(m_model.m_fields.fcolor));
    m_edit->setPalette(p);
    m_edit->setFont(m_font);
    QTextCharFormat format;
    format.setForeground(FromColorRef(m_model.m_fields.fcolor));
    format.setBackground(FromColorRef(m_model.m_fields.bcolor));
    format.setFont(m_font);
    // The format is merged into all existing text and into the current format, so newly typed
    // characters take the same colours and font.
    const QSignalBlocker block(m_edit);
    QTextCursor all(m_edit->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
}

void TextLabelDialog::OnColour(bool background) {
    std::uint32_t& target = background ? m_model.m_fields.bcolor : m_model.m_fields.fcolor;
    // Qt keeps custom colours for the whole program: this dialog's own go
    // in before and come back after.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, FromColorRef(m_model.m_customColours[std::size_t(i)]));
    QColor colour = FromColorRef(target);
    // An empty hook counts as cancel.
    const bool ok = ColourDialogHook() && ColourDialogHook()(colour, this);
    for (int i = 0; i < 16; ++i)
        m_model.m_customColours[std::size_t(i)] = ToColorRef(QColorDialog::customColor(i));
    if (ok) {
        target = ToColorRef(colour);
        PaintEdit();
    }
}

void TextLabelDialog::OnFont() {
    QFont font = m_font;
    if (!FontDialogHook() || !FontDialogHook()(font, this))
        return;
    m_model.m_fields.font = LogFromFont(font, m_model.m_fields.font);
    // m_font is rebuilt from the stored log font, so the edit shows what the record holds, with
    // points already converted to pixels.
    m_font = FontFromLog(m_model.m_fields.font);
    PaintEdit();
}

void TextLabelDialog::OnBackgroundCheck(bool on) {
    m_model.m_fields.opaque = on;
    // Control can return null for ids that were not registered, so each lookup is tested before
    // use.
    for (int id : {IdBackColour, IdOpacity, IdOpacityLabel, IdRounding, IdRoundingLabel})
        if (QWidget* w = Control(id))
            w->setEnabled(on);
}

void TextLabelDialog::OnOK() {
    QString text = m_edit->toPlainText();
    // Newlines, for example pasted ones, become spaces in a single-line label.
    if (!m_multiLine)
        text.replace(u'\n', u' ');
    m_model.m_fields.text = text.toStdString();
    // The box is read here because without opacity its toggle never reaches the model.
    m_model.m_fields.opaque = m_background->isChecked();
    StoreRecord();
    accept();
}
