/*
 * Builds the image save-options dialog and moves values between FormatOptions and its controls.
 * The constructor lays out a SIT box with the two resolution edits and four radio groups whose
 * button ids are the ControlId values, and m_edits maps edit ids to line edits. OnInitDialog sets
 * the controls from m_options through the static value-to-button mappers. OnOK parses the three
 * edits with ParseField and writes the controls back through the button-to-value mappers. The OK
 * button reaches the overridden accept, which closes the dialog only when OnOK succeeds.
 */
#include "app/frame/DlgOptions.h"

#include "app/core/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>

namespace {

// Builds one titled group box of radio buttons and adds each button to a new button group under
// its given id. The box goes into a three-column grid: slot 1 lands at row 0 column 1, slot 3 at
// row 1 column 0, slot 4 at row 1 column 1. The box is parented to owner and the buttons to the
// box.
QButtonGroup* RadioGroup(QWidget* owner, QGridLayout* grid, int row, const char* title,
                         std::initializer_list<std::pair<int, const char*>> items) {
    auto* box = new QGroupBox(QString::fromUtf8(title), owner);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (const auto& [id, text] : items) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id);
        layout->addWidget(radio);
    }
    grid->addWidget(box, row / 3, row % 3);
    return group;
}

} // namespace

DlgOptions::DlgOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Opzioni immagini"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);

    auto* sit = new QGroupBox(QStringLiteral("SIT"), this);
    auto* sitForm = new QFormLayout(sit);
    m_edits[kXDpi] = new QLineEdit(sit);
    m_edits[kYDpi] = new QLineEdit(sit);
    sitForm->addRow(QStringLiteral("X resolution [DPI]"), m_edits[kXDpi]);
    sitForm->addRow(QStringLiteral("Y resolution [DPI]"), m_edits[kYDpi]);
    // The SIT box takes grid slot 0, so the radio groups fill slots 1 to 4.
    grid->addWidget(sit, 0, 0);

    m_tiff = RadioGroup(this, grid, 1, "TIFF",
                        {{kTiffAuto, "Default : auto"},
                         {kTiffNone, "none"},
                         {kTiffRle, "RLE"},
                         {kTiffFax, "Fax"},
                         {kTiffPackbits, "Packbits"},
                         {kTiffJpeg, "Jpeg"},
                         {kTiffLzw, "LZW"}});
    m_gif = RadioGroup(this, grid, 2, "GIF",
                       {{kGifLzw, "Compressione:  LZW (Default)"},
                        {kGifNone, "Compressione: Nessuna"},
                        {kGifRle, "Compressione: RLE"}});
    m_png = RadioGroup(this, grid, 3, "PNG",
                       {{kPngPlain, "Default : not interlaced"}, {kPngInterlaced, "interlaced"}});
    m_jpeg = RadioGroup(this, grid, 4, "JPEG",
                        {{kJpegBaseline, "Default : baseline"}, {kJpegProgressive, "progressive"}});
    // RadioGroup returns only the button group, so the JPEG box is reached through its baseline
    // button's parent; the checkbox and the quality edit are then added to that box.
    auto* jpegBox = qobject_cast<QGroupBox*>(m_jpeg->button(kJpegBaseline)->parentWidget());
    m_optimized = new QCheckBox(QStringLiteral("Ottimizzata"), jpegBox);
    jpegBox->layout()->addWidget(m_optimized);
    m_edits[kQuality] = new QLineEdit(jpegBox);
    auto* qualityForm = new QFormLayout;
    qualityForm->addRow(QString::fromUtf8("qualità JPEG [0 ... 100]"), m_edits[kQuality]);
    // The cast holds because RadioGroup gives every box a QVBoxLayout.
    static_cast<QVBoxLayout*>(jpegBox->layout())->addLayout(qualityForm);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    // The connection names QDialog::accept, but that slot is virtual, so the overridden accept
    // runs and OK passes through OnOK.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
}

int DlgOptions::TiffButton(int value) {
    switch (value) {
    // Values 3 and 4 both select the Fax button, which TiffValue turns back into 4, so 3 comes
    // back as 4. Any unlisted value selects auto, which is saved as 0.
    case 1:
        return kTiffNone;
    case 2:
        return kTiffRle;
    case 3:
    case 4:
        return kTiffFax;
    case 5:
        return kTiffLzw;
    case 7:
        return kTiffJpeg;
    case 32773:
        return kTiffPackbits;
    default:
        return kTiffAuto;
    }
}

int DlgOptions::TiffValue(int button) {
    // An id of -1, which checkedId gives when nothing is checked, falls to default like auto and
    // yields 0.
    switch (button) {
    case kTiffNone:
        return 1;
    case kTiffRle:
        return 2;
    case kTiffFax:
        return 4;
    case kTiffPackbits:
        return 32773;
    case kTiffJpeg:
        return 7;
    case kTiffLzw:
        return 5;
    default:
        return 0;
    }
}

int DlgOptions::GifButton(int value) {
    // 1 selects none and 2 selects RLE; any other value, 0 included, selects LZW.
    return value == 1 ? kGifNone : (value == 2 ? kGifRle : kGifLzw);
}

int DlgOptions::GifValue(int button) {
    return button == kGifNone ? 1 : (button == kGifRle ? 2 : 0);
}

int DlgOptions::PngButton(int value) {
    return value == 1 ? kPngInterlaced : kPngPlain;
}

int DlgOptions::PngValue(int button) {
    return button == kPngInterlaced ? 1 : 0;
}

int DlgOptions::JpegValue(int button, bool optimized) {
    // Bit 16 marks progressive and bit 8 marks optimized. Progressive with optimized gives 24,
    // baseline without it gives 0. JpegButton reads bit 16 back and OnInitDialog reads bit 8.
    return (button == kJpegProgressive ? 16 : 0) | (optimized ? 8 : 0);
}

bool DlgOptions::ParseField(const std::string& text, long lo, long hi, long& value,
                            std::string& message) {
    // Only spaces and tabs are trimmed. An all-blank text leaves both positions at npos, and t is
    // empty.
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    const std::string t = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
    long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars must consume the whole trimmed text, so " 42 " passes as 42, while "42x", "+5" or
    // "4.0" fail, and a number beyond long's range fails through ec. With lo 1 and hi 255, "300"
    // gives "Please enter an integer between 1 and 255." and value stays unchanged.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || v < lo || v > hi) {
        message = "Please enter an integer between " + std::to_string(lo) + " and " +
                  std::to_string(hi) + ".";
        return false;
    }
    value = v;
    return true;
}

QAbstractButton* DlgOptions::Button(int id) const {
    // Control ids differ across groups, so the first group that knows the id holds the only match.
    // The result is nullptr for any id no radio button has, such as an edit id.
    for (QButtonGroup* g : {m_tiff, m_gif, m_png, m_jpeg})
        if (QAbstractButton* b = g->button(id))
            return b;
    return nullptr;
}

QLineEdit* DlgOptions::Edit(int id) const {
    const auto it = m_edits.find(id);
    // Unlike m_edits[id], this lookup does not insert a null entry for an unknown id.
    return it == m_edits.end() ? nullptr : it->second;
}

void DlgOptions::OnInitDialog() {
    // Each mapper falls back to a button of its own group, so Button finds a button here whatever
    // m_options holds.
    Button(TiffButton(m_options.tiff))->setChecked(true);
    Button(GifButton(m_options.gif))->setChecked(true);
    Button(PngButton(m_options.png))->setChecked(true);
    Button(JpegButton(m_options.jpeg))->setChecked(true);
    m_optimized->setChecked((m_options.jpeg & 8) != 0);
    m_edits[kQuality]->setText(QString::number(m_options.quality));
    m_edits[kXDpi]->setText(QString::number(m_options.xDpi));
    m_edits[kYDpi]->setText(QString::number(m_options.yDpi));
}

bool DlgOptions::OnOK() {
    // Radio values are written before any edit is checked, so they stay stored in m_options even
    // when OnOK returns false.
    m_options.tiff = TiffValue(m_tiff->checkedId());
    m_options.gif = GifValue(m_gif->checkedId());
    m_options.png = PngValue(m_png->checkedId());
    m_options.jpeg = JpegValue(m_jpeg->checkedId(), m_optimized->isChecked());
    struct Field {
        int id;
        long lo, hi;
    };
    long values[3] = {0, 0, 0};
    // Fields are checked in this order, and the first that fails is the one reported and focused.
    const Field fields[] = {{kQuality, 1, 255}, {kXDpi, 0, 10000}, {kYDpi, 0, 10000}};
    for (int i = 0; i < 3; ++i) {
        std::string message;
        if (!ParseField(m_edits[fields[i].id]->text().toStdString(), fields[i].lo, fields[i].hi,
                        values[i], message)) {
            ShowMessageBox(message, MB_OK);
            m_edits[fields[i].id]->setFocus();
            m_edits[fields[i].id]->selectAll();
            return false;
        }
    }
    // The numeric fields are written only after all three pass, so a failed OK leaves quality and
    // both resolutions as they were. The range 1 to 255 keeps the 8-bit cast lossless.
    m_options.quality = static_cast<std::uint8_t>(values[0]);
    m_options.xDpi = values[1];
    m_options.yDpi = static_cast<unsigned long>(values[2]);
    return true;
}

void DlgOptions::accept() {
    if (OnOK())
        QDialog::accept();
}
