/*
 * Runs a modal palette editor in which a gradient of coloured pegs is edited and turned into a new
 * palette, previewed beside the palette it started from. The constructor builds every control at
 * fixed coordinates and records it by id in a map, and exec runs OnInitDialog before the modal
 * loop. Each edit, whether adding, deleting or recolouring a peg or changing the shading method,
 * changes the model's gradient and then calls MakeNewPalette so that both colour strips show the
 * model's current data. Open, Save and OK keep m_name in step with the name edit, and the model
 * does the file work.
 */
#include "palette/DlgPalEditor.h"

#include "app/controls/CColorButton.h"
#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "palette/CGradientCtrl.h"
#include "palette/CPalWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <charconv>
#include <cmath>

namespace {
constexpr unsigned kNumberOutOfRange = 63256, kCountOutOfRange = 63257;

constexpr unsigned kColourButton = 63472;

QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// A whole number or decimal as typed, without the locale; false when the
// text holds anything else.
bool ParseNumber(const QString& text, double& value) {
    // Only surrounding whitespace is removed. A single leading '+' is skipped because from_chars
    // rejects it, so "+0.5" parses while "++1" and "0,5" fail. Overflow such as "1e400" fails
    // through the error code, and "inf" is caught by the isfinite test.
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(begin, s.data() + s.size(), value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(value);
}

// Shows a warning box with one OK button, using the resource text whose id is passed in.
void Complain(unsigned textId) {
    ShowMessageBox(theApp.LoadResString(textId), MB_OK | MB_ICONWARNING);
}
} // namespace

// The model is built from the application's palette folder. Every child sits at a fixed position
// because the dialog's size is fixed.
DlgPalEditor::DlgPalEditor(QWidget* parent) : QDialog(parent), m_model(theApp.m_palFolder) {
    setWindowTitle(QStringLiteral("Editor Palette"));
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(475, 352);

    m_gradient = new CGradientCtrl(this);
    m_gradient->SetGradient(&m_model.Gradient());
    Place(m_gradient, IdGradient, 11, 11, 107, 330);

    // These helpers create a widget, place it and register it under its id. Edits are 22 pixels
    // high and push buttons are 24.
    auto group = [&](int id, int x, int y, int w, int h) {
        auto* g = new QGroupBox(this);
        Place(g, id, x, y, w, h);
        return g;
    };
    auto edit = [&](int id, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        Place(e, id, x, y, w, 22);
        return e;
    };
    auto button = [&](int id, int x, int y, int w) {
        auto* b = new QPushButton(this);
        Place(b, id, x, y, w, 24);
        return b;
    };
    group(IdNameGroup, 128, 4, 205, 52);
    m_nameEdit = edit(IdName, 136, 24, 154);
    auto* open = new QToolButton(this);
    open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Place(open, IdOpen, 296, 22, 28, 26);

    group(IdAddGroup, 128, 60, 205, 56);
    auto* add = button(IdAdd, 136, 82, 70);
    m_newPosEdit = edit(IdNewPos, 210, 83, 50);
    m_newColour = new CColorButton(IdNewColour, this);
    Place(m_newColour, IdNewColour, 266, 80, 58, 28);
    m_newColour->SetLabel(Text(kColourButton));

    // Only this group box is kept, because OnSelection retitles it to match the selected peg.
    m_currentGroup = group(IdCurrentGroup, 128, 120, 205, 56);
    auto* del = button(IdDelete, 136, 142, 70);
    m_curPosEdit = edit(IdCurrentPos, 210, 143, 50);
    m_curColour = new CColorButton(IdCurrentColour, this);
    Place(m_curColour, IdCurrentColour, 266, 140, 58, 28);
    m_curColour->SetLabel(Text(kColourButton));

    group(IdSegmentGroup, 128, 180, 205, 48);
    m_quantizeCheck = new QCheckBox(this);
    Place(m_quantizeCheck, IdQuantize, 136, 200, 70, 22);
    Place(new QLabel(this), IdElementLabel, 210, 200, 60, 22);
    m_elementsEdit = edit(IdElements, 272, 200, 50);

    group(IdShadeGroup, 128, 232, 205, 50);
    Place(new QLabel(this), IdMethodLabel, 136, 254, 44, 22);
    m_method = new QComboBox(this);
    m_method->addItems({"Linear", "Flat Start", "Flat Middle", "Flat End", "Cosine",
                        "HSL Clockwise", "HSL Anti-Clockwise", "HSL Shortest", "HSL Longest",
                        "Reverse"});
    Place(m_method, IdMethod, 182, 252, 142, 24);

    group(IdOriginGroup, 340, 4, 62, 337);
    m_originStrip = new CPalWnd(this);
    Place(m_originStrip, IdOriginStrip, 348, 24, 46, 310);
    group(IdNewGroup, 406, 4, 62, 337);
    m_newStrip = new CPalWnd(this);
    Place(m_newStrip, IdNewStrip, 414, 24, 46, 310);

    auto* ok = button(IdOk, 128, 300, 64);
    auto* save = button(IdSave, 198, 300, 64);
    auto* cancel = button(IdCancel, 268, 300, 64);
    ok->setDefault(true);

    connect(add, &QPushButton::clicked, this, &DlgPalEditor::OnAdd);
    connect(del, &QPushButton::clicked, this, &DlgPalEditor::OnDelete);
    connect(m_newColour, &CColorButton::colourPicked, this, &DlgPalEditor::OnColourPicked);
    connect(m_curColour, &CColorButton::colourPicked, this, &DlgPalEditor::OnColourPicked);
    connect(m_method, &QComboBox::activated, this, &DlgPalEditor::OnMethod);
    connect(open, &QToolButton::clicked, this, &DlgPalEditor::OnOpen);
    connect(save, &QPushButton::clicked, this, &DlgPalEditor::OnSave);
    connect(ok, &QPushButton::clicked, this, &DlgPalEditor::OnOk);
    connect(cancel, &QPushButton::clicked, this, &DlgPalEditor::reject);
    connect(m_gradient, &CGradientCtrl::selectionChanged, this, &DlgPalEditor::OnSelection);

    // Returns an empty string when the dialog is cancelled or nothing is selected. For saving, the
    // starting path is also preselected as the file name, and a typed name without an extension
    // gets ".pal".
    chooseFile = [this](const QString& title, const QString& start, const QString& filter,
                        bool saving) {
        QFileDialog dlg(this, title, start, filter);
        // Qt's own dialog, as everywhere else, and its list in the interface's formats.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        ShowListInInterfaceFormats(dlg);
        dlg.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(QStringLiteral("pal"));
        if (saving)
            dlg.selectFile(start);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().first()
                   : QString();
    };
}

DlgPalEditor::~DlgPalEditor() = default;

// Sets the geometry, names the widget "ctl<id>" and records it in m_controls. Placing a second
// widget under the same id replaces the first entry.
void DlgPalEditor::Place(QWidget* w, int id, int x, int y, int wd, int ht) {
    w->setGeometry(x, y, wd, ht);
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    m_controls[id] = w;
}

// Returns nullptr for an id that was never placed.
QWidget* DlgPalEditor::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

std::function<int(DlgPalEditor&)> DlgPalEditor::s_runModal;

// When s_runModal is set it replaces the modal loop completely, but the start still runs first, so
// both paths begin in the same state.
int DlgPalEditor::exec() {
    OnInitDialog();
    return s_runModal ? s_runModal(*this) : QDialog::exec();
}

// Each run resets the gradient to a white start peg and a black end peg, and puts back the default
// new-peg position, colour and element count. Any gradient the editor had before is therefore
// replaced by the one the model loads in Start.
void DlgPalEditor::OnInitDialog() {
    m_model.Gradient().SetStartPegColour(0xFFFFFF);
    m_model.Gradient().SetEndPegColour(0);
    m_model.Gradient().SetFlag(0);
    m_newPos = 0.5f;
    m_newColour->SetColor(0x0000FF);
    m_elements = 8;
    ShowData();

    auto* open = static_cast<QToolButton*>(Control(IdOpen));
    open->setToolTip(Text(541));
    const struct {
        int id;
        unsigned text;
    } texts[] = {{IdNameGroup, 530},    {IdAddGroup, 531},    {IdSegmentGroup, 532},
                 {IdShadeGroup, 533},   {IdOriginGroup, 534}, {IdNewGroup, 535},
                 {IdSave, 536},         {IdAdd, 542},         {IdDelete, 543},
                 {IdElementLabel, 544}, {IdMethodLabel, 545}, {IdQuantize, 546},
                 {IdOk, 200},           {IdCancel, 201}};
    // Sets a caption according to the widget's kind. The check box is a QAbstractButton, so it
    // takes setText like the push buttons. A widget of any other kind is left unchanged.
    for (const auto& t : texts) {
        QWidget* w = Control(t.id);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(Text(t.text));
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(Text(t.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(Text(t.text));
    }
    m_originStrip->ClearPalette();
    m_newStrip->ClearPalette();
    m_nameEdit->setText(QString::fromStdString(m_name));

    // The model is started only after the name edit shows m_name. The selection is then cleared,
    // so RefreshControls opens with the current-peg controls disabled.
    m_model.Start(m_name);
    m_gradient->SetSelIndex(CGradient::kNone);
    MakeNewPalette();
    RefreshControls();
}

std::string DlgPalEditor::NameText() const {
    return m_nameEdit->text().toStdString();
}

// Rebuilds the model's new palette and points both strips at the model's current arrays again.
void DlgPalEditor::MakeNewPalette() {
    m_model.MakeNewPalette();
    m_newStrip->SetPalette(m_model.NewPalette().data());
    m_originStrip->SetPalette(m_model.Origin().data());
}

// Shows the gradient's interpolation method in the combo box and clears the selection controls
// through OnSelection. The gradient is placed again at its constructor geometry.
void DlgPalEditor::RefreshControls() {
    m_method->setCurrentIndex(m_model.Gradient().GetInterpolationMethod());
    m_elementsEdit->setEnabled(false);
    OnSelection(CGradient::kNone, 0, 0);
    m_gradient->ShowPegsOnBothSides(true, true);
    m_gradient->setGeometry(11, 11, 107, 330);
}

// With no selection, the colour, position and delete controls are all disabled. Otherwise a
// position of -1 shows as 0, because of the max with 0, and leaves the position edit disabled.
// Delete is enabled only for an index of 0 or more. The title comes from the start-peg text, the
// end-peg text, or the numbered text filled in with the index.
void DlgPalEditor::OnSelection(int index, std::uint32_t colour, float position) {
    QWidget* del = Control(IdDelete);
    if (index == CGradient::kNone) {
        m_curColour->setEnabled(false);
        m_curPosEdit->setEnabled(false);
        del->setEnabled(false);
        m_currentGroup->setTitle(Text(540));
        return;
    }
    m_curColour->setEnabled(true);
    m_curColour->SetColor(colour);
    m_curPos = std::max(0.0f, position);
    m_curPosEdit->setText(QString::number(double(m_curPos), 'g', 6));
    m_curPosEdit->setEnabled(position != -1.0f);
    del->setEnabled(index >= 0);
    if (index == CGradient::kStartPeg)
        m_currentGroup->setTitle(Text(537));
    else if (index == CGradient::kEndPeg)
        m_currentGroup->setTitle(Text(538));
    else
        m_currentGroup->setTitle(QString::fromStdString(
            FormatUiText(theApp.LoadResString(539), {std::to_string(index)})));
}

void DlgPalEditor::ShowData() {
    m_newPosEdit->setText(QString::number(double(m_newPos), 'g', 6));
    m_curPosEdit->setText(QString::number(double(m_curPos), 'g', 6));
    m_elementsEdit->setText(QString::number(m_elements));
    m_quantizeCheck->setChecked(m_quantize);
}

// Positions must lie in [0,1]; a position edit holding "1.5" or "abc" gives the first message. The
// element count must be a whole number from 1 to 1000, so "12" and "12.0" pass while "12.5", "0"
// and "1001" give the second message. Members change only when every value passes.
bool DlgPalEditor::UpdateData() {
    double newPos = 0, curPos = 0, elements = 0;
    if (!ParseNumber(m_newPosEdit->text(), newPos) || newPos < 0 || newPos > 1 ||
        !ParseNumber(m_curPosEdit->text(), curPos) || curPos < 0 || curPos > 1) {
        Complain(kNumberOutOfRange);
        return false;
    }
    if (!ParseNumber(m_elementsEdit->text(), elements) || elements != std::floor(elements) ||
        elements < 1 || elements > 1000) {
        Complain(kCountOutOfRange);
        return false;
    }
    m_newPos = float(newPos);
    m_curPos = float(curPos);
    m_elements = int(elements);
    m_quantize = m_quantizeCheck->isChecked();
    return true;
}

void DlgPalEditor::OnAdd() {
    UpdateData(); // a refused value leaves the previous one in place
    m_model.Gradient().AddPeg(m_newColour->GetColor(), m_newPos);
    m_gradient->update();
    MakeNewPalette();
}

// Lets the gradient control delete its selected peg, then rebuilds the preview.
void DlgPalEditor::OnDelete() {
    m_gradient->DeleteSelected();
    MakeNewPalette();
}

// Both colour buttons come here, but only the current peg is recoloured. Its position is kept, and
// the selection follows the index that SetPeg returns. With no selection the preview is still
// rebuilt.
void DlgPalEditor::OnColourPicked(std::uint32_t, int) {
    const int sel = m_gradient->GetSelIndex();
    if (sel != CGradient::kNone && sel >= CGradient::kStartPeg) {
        const CPeg peg = m_model.Gradient().GetPeg(sel);
        m_gradient->SetSelIndex(
            m_model.Gradient().SetPeg(sel, m_curColour->GetColor(), peg.position));
    }
    m_gradient->update();
    MakeNewPalette();
}

// A negative index, which means nothing is chosen, is ignored. Otherwise the combo's row number is
// used directly as the interpolation method.
void DlgPalEditor::OnMethod(int index) {
    if (index < 0)
        return;
    m_model.Gradient().SetInterpolationMethod(index);
    m_gradient->update();
    MakeNewPalette();
}

// The typed name goes to the model first, so PalPath can be built from it. A non-empty name that
// passes IsSafeName opens the browser at that palette's file, and any other name opens it at the
// folder. After a successful open the name, selection and controls follow the loaded palette. The
// preview is rebuilt even after a cancel.
void DlgPalEditor::OnOpen() {
    m_name = NameText();
    m_model.SetName(m_name);
    const bool named = !m_name.empty() && PalEditorModel::IsSafeName(m_name);
    const QString start = QString::fromStdString(named ? m_model.PalPath() : m_model.Folder());
    const QString path =
        chooseFile(QStringLiteral("Apri file"), start,
                   QStringLiteral("File Palette *.pal (*.pal);;Tutti i file *.* (*)"), false);
    if (!path.isEmpty() && m_model.Open(path.toStdString())) {
        m_name = m_model.Name();
        m_nameEdit->setText(QString::fromStdString(m_name));
        m_gradient->SetSelIndex(CGradient::kNone);
        RefreshControls();
    }
    MakeNewPalette();
}

// The suggested path is Folder() followed by the name and ".pal", joined with no separator added.
// A name that fails IsSafeName gives Folder() + ".pal". On success the name edit shows the name
// the model reports.
void DlgPalEditor::OnSave() {
    m_name = NameText();
    const QString start = QString::fromStdString(
        m_model.Folder() + (PalEditorModel::IsSafeName(m_name) ? m_name : std::string()) + ".pal");
    const QString path = chooseFile(QString(), start, QStringLiteral("Palette (*.pal)"), true);
    if (!path.isEmpty() && m_model.SaveAs(path.toStdString())) {
        m_name = m_model.Name();
        m_nameEdit->setText(QString::fromStdString(m_name));
    }
    MakeNewPalette();
}

// If the model refuses the name, the dialog stays open after the preview is refreshed. Otherwise
// the dialog closes only when every typed value passes UpdateData, which shows its own message
// when one does not.
void DlgPalEditor::OnOk() {
    m_name = NameText();
    if (!m_model.Confirm(m_name)) {
        MakeNewPalette();
        return;
    }
    MakeNewPalette();
    if (UpdateData())
        accept();
}

// While minimized, draws only the window icon at 32x32 in the middle. A 475x352 area, for example,
// puts it at (221,160).
void DlgPalEditor::paintEvent(QPaintEvent* e) {
    if (isMinimized()) {
        QPainter p(this);
        const QIcon icon = windowIcon();
        const QSize s(32, 32);
        icon.paint(&p, QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
        return;
    }
    QDialog::paintEvent(e);
}
