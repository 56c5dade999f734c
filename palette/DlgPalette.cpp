/*
 * Implements the palette bar: a palette list, a temperature scale, a range slider, and buttons for
 * isotherms, background blending, typed ranges, scan animation and emissivity. Its state lives in
 * the model owned by the range slider. The bar wires the model's callbacks back into repainting,
 * check-box syncing and a delayed project save, and three timers drive the model's periodic ticks.
 * Each paint reloads the bar from the active document, so calling update() is how actions
 * elsewhere refresh it. LoadFromImage and EnableForImage keep the controls matched to whether a
 * thermal image is loaded.
 */
#include "palette/DlgPalette.h"

#include "palette/DlgMixImg.h"

#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/CursorTemperature.h"
#include "app/core/MessageBox.h"
#include "app/core/PaletteFile.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "palette/CRangeSlider.h"
#include "palette/CTemPalWnd.h"
#include "palette/DlgPalEditor.h"
#include "platform/thalix/CxImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace {
QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}
} // namespace

// The model is the one held by the slider, so slider moves and the bar's handlers act on the same
// state.
DlgPalette::DlgPalette(QWidget* parent)
    : QWidget(parent), m_slider(new CRangeSlider(this)), m_model(m_slider->Model()) {
    m_model.repaint = [this] {
        ShowRangeText();
        update();
    };
    m_model.rangeButtonsChanged = [this] { SyncChecks(); };
    // The save timer is single-shot and each start restarts it. Changes at 0.0 s, 0.4 s and 0.9 s
    // therefore give one save at 1.9 s.
    m_model.projectChanged = [this] { m_saveTimer.start(); };
    connect(m_slider, &CRangeSlider::rangeChanged, this, &DlgPalette::OnRangeChanged);
    m_timer300.setInterval(250);
    m_timer200.setInterval(100);
    m_timer400.setInterval(250);
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(1000);
    connect(&m_timer200, &QTimer::timeout, this, [this] { m_model.ApplyTick(); });
    // Besides the model's text tick, this repaints only when g_cursorMoved was set since the last
    // tick, and clears the flag.
    connect(&m_timer300, &QTimer::timeout, this, [this] {
        m_model.TextTick();
        if (g_cursorMoved) {
            g_cursorMoved = false;
            update();
        }
    });
    // Runs only while Animate is ticked, because OnAnimate starts and stops this timer.
    connect(&m_timer400, &QTimer::timeout, this, [this] { m_model.ScanStep(); });
    connect(&m_saveTimer, &QTimer::timeout, this, &DlgPalette::SaveProjectNow);
    InitControls();
}

DlgPalette::~DlgPalette() {
    // A pending project save is not lost with the bar.
    if (m_model.ProjectSaveDue())
        SaveProjectNow();
}

// Returns nullptr for an id that was never placed.
QWidget* DlgPalette::Control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// Names the widget "ctl<id>" and records it by id. Placing a second widget under the same id
// replaces the first entry.
void DlgPalette::Place(QWidget* w, int id, int x, int y, int wd, int ht) {
    w->setGeometry(x, y, wd, ht);
    w->setObjectName(QStringLiteral("ctl%1").arg(id));
    m_controls[id] = w;
}

// Runs only once because of m_created. The bar is 300 wide at 144 dpi, 280 at 120 dpi and 260
// otherwise. At 260, W=86, W3=27 and W2=42, so the three top buttons start at x=168, 197 and 226
// and end at 253.
void DlgPalette::InitControls() {
    if (m_created)
        return;
    const qreal dpi = screen() ? screen()->logicalDotsPerInchY() : 96;
    m_barWidth = dpi == 144 ? 300 : dpi == 120 ? 280 : 260;
    setMinimumWidth(m_barWidth);
    const int x0 = 168, W = m_barWidth - 174, W3 = W / 3 - 1, W2 = W / 2 - 1;

    auto iconButton = [&](int id, QStyle::StandardPixmap icon, unsigned tip, int x, int y, int w,
                          bool toggle = false) {
        auto* b = new QToolButton(this);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(Text(tip));
        b->setCheckable(toggle);
        Place(b, id, x, y, w, 26);
        return b;
    };
    // A tip id of 0 gives the check box no tool tip.
    auto check = [&](int id, unsigned text, unsigned tip, int y) {
        auto* c = new QCheckBox(this);
        Place(c, id, x0, y, W, 26);
        SetFittedText(c, Text(text), tip ? Text(tip) : QString());
        return c;
    };

    m_combo = new QComboBox(this);
    Place(m_combo, IdCombo, 2, 2, 136, 26);
    auto* apply = iconButton(IdApply, QStyle::SP_DialogApplyButton, 307, 140, 2, 26);
    auto* editor = iconButton(IdEditor, QStyle::SP_FileDialogNewFolder, 304, x0, 2, W3);
    auto* withScale =
        iconButton(IdWithScale, QStyle::SP_FileDialogDetailedView, 305, x0 + W3 + 2, 2, W3);
    m_reverse = iconButton(IdReverse, QStyle::SP_BrowserReload, 306, x0 + 2 * W3 + 4, 2, W3, true);
    m_applyAll = check(IdApplyAll, 300, 301, 29);
    m_iso = check(IdIso, 302, 303, 56);
    m_isoWindow = iconButton(IdIsoWindow, QStyle::SP_FileDialogListView, 332, x0, 83, W, true);
    m_background = check(IdBackground, 787, 788, 110);
    auto* editBackground = iconButton(IdEditBackground, QStyle::SP_DesktopIcon, 550, x0, 137, W2);
    m_blendType =
        iconButton(IdBackgroundColour, QStyle::SP_DriveDVDIcon, 551, x0 + W2 + 2, 137, W2);
    m_auto = check(IdAutoRange, 793, 794, 164);
    m_camera = check(IdCameraRange, 795, 796, 191);
    m_rangeText = new QLabel(this);
    m_rangeText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_rangeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(m_rangeText, IdRangeText, x0, 218, W, 70);
    Place(new QGroupBox(this), IdGroup, x0, 289, W, 100);
    auto* filter = new QPushButton(this);
    Place(filter, IdFilter, x0 + 6, 301, W - 10, 26);
    SetFittedText(filter, Text(315));
    Place(new QLabel(QStringLiteral("Max"), this), IdMaxLabel, x0 + 4, 330, W3, 26);
    m_maxEdit = new QLineEdit(this);
    Place(m_maxEdit, IdMax, x0 + W3 + 4, 330, W2, 26);
    Place(new QLabel(QStringLiteral("min"), this), IdMinLabel, x0 + 4, 359, W3, 26);
    m_minEdit = new QLineEdit(this);
    Place(m_minEdit, IdMin, x0 + W3 + 4, 359, W2, 26);
    m_imageText = new QLabel(this);
    m_imageText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_imageText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(m_imageText, IdImageText, x0, 390, W, 120);
    m_animate = check(IdAnimate, 308, 309, 511);
    auto* speedLabel = new QLabel(this);
    Place(speedLabel, IdSpeedLabel, x0, 538, W2, 26);
    SetFittedText(speedLabel, Text(320));
    // The speed edit and its up-down control in one box.
    m_speed = new QSpinBox(this);
    m_speed->setRange(-1000, 1000);
    m_speed->setValue(1);
    Place(m_speed, IdSpeed, x0 + W2 + 2, 538, W3 + W3 / 2 + 2, 26);
    auto* shot = iconButton(IdShot, QStyle::SP_FileDialogInfoView, 310, x0, 565, W);
    auto* smax = new QToolButton(this);
    Place(smax, IdScaleMaxButton, 140, 30, 24, 15);
    smax->setArrowType(Qt::UpArrow);
    Place(m_slider, IdSlider, 140, 45, 24, 470);
    auto* smin = new QToolButton(this);
    smin->setArrowType(Qt::DownArrow);
    Place(smin, IdScaleMinButton, 140, 500, 24, 15);
    m_scale = new CTemPalWnd(this);
    Place(m_scale, IdScale, 2, 30, 138, 500);
    m_scale->ResetPalette(1);
    // The scale reads temperature data only from the active thermal image whose serial matches the
    // image loaded into the model. It gets nullptr while another image is active or none is.
    m_scale->SetDataSource([this]() -> QUVA_DATA* {
        CxImage* image = theApp.GetActiveThermalImage();
        if (!image || image->GetSerial() != m_model.LoadedSerial())
            return nullptr;
        return image->GetQUVAData();
    });
    m_slider->ShowBlend(true);

    connect(m_combo, &QComboBox::activated, this, [this] { OnSelectPalette(); });
    connect(apply, &QToolButton::clicked, this, &DlgPalette::OnApplyPalette);
    connect(editor, &QToolButton::clicked, this, &DlgPalette::OnPaletteEditor);
    connect(withScale, &QToolButton::clicked, this, &DlgPalette::OnImageWithScale);
    connect(m_reverse, &QToolButton::clicked, this, &DlgPalette::OnReverse);
    connect(m_applyAll, &QCheckBox::clicked, this, &DlgPalette::OnApplyToAll);
    connect(m_iso, &QCheckBox::clicked, this, &DlgPalette::OnIsothermal);
    connect(m_isoWindow, &QToolButton::clicked, this, &DlgPalette::OnIsothermWindow);
    connect(m_background, &QCheckBox::clicked, this, &DlgPalette::OnBackground);
    connect(editBackground, &QToolButton::clicked, this, [this] { OnEditBackground(); });
    connect(m_blendType, &QToolButton::clicked, this, [this] { OnBackgroundColour(); });
    connect(m_auto, &QCheckBox::clicked, this, &DlgPalette::OnAutoRange);
    connect(m_camera, &QCheckBox::clicked, this, &DlgPalette::OnCameraRange);
    connect(filter, &QPushButton::clicked, this, &DlgPalette::OnApplyRange);
    connect(m_maxEdit, &QLineEdit::textChanged, this, &DlgPalette::OnChangeMaxMin);
    connect(m_minEdit, &QLineEdit::textChanged, this, &DlgPalette::OnChangeMaxMin);
    connect(m_speed, &QSpinBox::textChanged, this, &DlgPalette::OnChangeSpeed);
    connect(m_animate, &QCheckBox::clicked, this, &DlgPalette::OnAnimate);
    connect(shot, &QToolButton::clicked, this, &DlgPalette::OnEmissivity);
    connect(smax, &QToolButton::clicked, this, &DlgPalette::OnScaleMaxButton);
    connect(smin, &QToolButton::clicked, this, &DlgPalette::OnScaleMinButton);

    // Down to its last button: a lower dock scrolls the bar.
    setMinimumHeight(shot->geometry().bottom() + 5);
    m_created = true;
    UpdateLimitTooltips();
    // The bar starts disabled and becomes usable only when LoadFromImage or EnableForImage finds a
    // thermal image.
    EnableControls(false);
}

// Right and bottom are left+width and top+height, one past the last pixel. A 260x600 bar at
// (10,20) gives (10,20,270,620).
WindowRect DlgPalette::BarRect() const {
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Restarts both tick timers. Only the first call applies the first listed palette. Later calls
// leave the combo at its first entry without reloading the palette in use.
void DlgPalette::LoadPaletteList() {
    m_combo->clear();
    for (const std::string& title : ListPaletteFiles(theApp.m_palFolder))
        m_combo->addItem(QString::fromStdString(title));
    m_combo->setCurrentIndex(m_combo->count() > 0 ? 0 : -1);
    m_timer300.start();
    m_timer200.start();
    if (m_firstList) {
        m_firstList = false;
        OnSelectPalette();
    }
}

void DlgPalette::OnSelectPalette() {
    const int index = m_combo->currentIndex();
    if (index < 0)
        return;
    const std::string name = m_combo->itemText(index).toStdString();
    // The array starts as the current palette, so a file with fewer than 256 entries presumably
    // keeps the current colours in the remaining slots.
    std::array<RGBQUAD, 256> colours = m_model.Palette().GetPalette();
    // The reader has told the user why a file could not be read; the bar
    // keeps the palette it had.
    if (!LoadPaletteFile(theApp.m_palFolder + "/" + name + ".pal", 256, colours))
        return;
    m_model.SelectPalette(colours, name);
    m_scale->SetPalette(m_model.ScaleColours().data());
}

// The list is read again after the editor closes, whatever its result, so saved palettes appear in
// the combo.
void DlgPalette::OnPaletteEditor() {
    DlgPalEditor dlg(this);
    dlg.SetPaletteName(m_model.Palette().GetPaletteName());
    dlg.exec();
    LoadPaletteList();
}

// Stores the flag and then applies the palette again, so the isotherm colours take effect at once.
void DlgPalette::OnIsothermal() {
    m_model.m_bIso = m_iso->isChecked();
    OnApplyPalette();
    theApp.RefreshIsothermDlg();
    update();
}

// The isotherm window is placed next to the bar only when it is being shown.
void DlgPalette::OnIsothermWindow() {
    const bool show = m_isoWindow->isChecked();
    theApp.ShowIsothermDlg(show);
    if (show)
        theApp.PlaceIsothermDlg(BarRect());
    theApp.RefreshIsothermDlg();
}

// The range filter button needs both edits filled and the max edit enabled, which is the case only
// while an image is loaded.
void DlgPalette::OnChangeMaxMin() {
    Control(IdFilter)->setEnabled(!m_maxEdit->text().isEmpty() && !m_minEdit->text().isEmpty() &&
                                  m_maxEdit->isEnabled());
}

void DlgPalette::OnChangeSpeed() {
    // Passes the spin box's text to the model unchanged.
    m_model.SetScanSpeed(m_speed->text().toStdString());
}

void DlgPalette::OnApplyPalette() {
    m_model.ApplyPalette();
    m_scale->SetPalette(m_model.ScaleColours().data());
}

// Paints nothing itself; each paint only reloads the bar from the active document.
void DlgPalette::paintEvent(QPaintEvent*) {
    RefreshFromActiveDoc();
}

// With no thermal image the scale marker is moved to -1000. The empty range and image texts are
// written only when there is no document at all.
void DlgPalette::RefreshFromActiveDoc() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? theApp.GetActiveImage() : nullptr;
    if (doc && image && image->IsThermalImage()) {
        LoadFromImage(image, false);
        m_scale->SetMarker(g_cursorTemperature);
        ShowImageText();
    } else {
        LoadFromImage(nullptr, false);
        m_scale->SetMarker(-1000);
        if (!doc) {
            SetFittedText(m_rangeText, QString::fromStdString(PaletteBarModel::EmptyRangeText()));
            SetFittedText(m_imageText, {});
        }
    }
}

void DlgPalette::OnEmissivity() {
    CxImage* image = theApp.GetActiveThermalImage();
    if (!image || !runShotDialog)
        return;
    ShotDialogRequest request;
    request.applyAll = m_model.m_bApplyAll;
    // Both limits are converted from display units to Celsius for the dialog.
    request.tminC = theApp.UnitToCelsius(m_model.Tmin());
    request.tmaxC = theApp.UnitToCelsius(m_model.Tmax());
    request.emissivity = image->GetEmissivity();
    request.background = image->GetTBackGround();
    if (!runShotDialog(request))
        return;
    // The dialog re-rendered the images for their converted ranges: reload
    // them into the bar rather than apply the bar's old range over them.
    LoadFromImage(theApp.GetActiveThermalImage(), true);
    update();
    // The ROI grid shows the statistics measured again.
    theApp.RedrawToolPane();
}

// With no image, the controls are recomputed only when an image had been loaded or force is set,
// so repeated paints without an image do no further work. With an image, nothing changes when the
// model's LoadFromImage returns false.
void DlgPalette::LoadFromImage(CxImage* image, bool force) {
    const bool hadImage = m_model.HasImage();
    if (!image) {
        m_model.LoadFromImage(nullptr, false);
        if (hadImage || force)
            EnableForImage();
        return;
    }
    if (!m_model.LoadFromImage(image, force))
        return;
    // The typed range belongs to the image it was typed on: the edits show
    // the range of the image now loaded.
    m_maxEdit->setText(QString::fromStdString(m_model.TypedMaxText()));
    m_minEdit->setText(QString::fromStdString(m_model.TypedMinText()));
    m_iso->setChecked(m_model.m_bIso);
    m_reverse->setChecked(m_model.m_bReverse);
    m_scale->SetPalette(m_model.ScaleColours().data());
    m_scale->SetBlendRange(m_model.m_mixLow, m_model.m_mixHigh);
    // The exact-match lookup gives -1 when the image's palette is not in the list, and the combo
    // then shows no entry.
    m_combo->setCurrentIndex(
        m_combo->findText(QString::fromStdString(m_model.m_paletteName), Qt::MatchExactly));
    theApp.RefreshIsothermDlg();
    UpdateLimitTooltips();
    ShowRangeText();
    EnableForImage();
}

// Forces a reload from the active thermal image. The slider-limits window gets the new values only
// while it is shown.
void DlgPalette::UpdateFromImage() {
    if (CxImage* image = theApp.GetActiveThermalImage())
        LoadFromImage(image, true);
    if (theApp.IsSliderLimitsOn()) {
        theApp.SetSliderLimits(m_model.ScaleMax(), m_model.ScaleMin(), m_model.ImageMax(),
                               m_model.ImageMin());
        theApp.ShowSliderLimits(true);
    }
    theApp.RefreshIsothermDlg();
}

// The limit tool tips are rewritten only when the model accepts the range.
bool DlgPalette::SetScaleRange(double max, double min) {
    const bool ok = m_model.SetScaleRange(max, min);
    if (ok)
        UpdateLimitTooltips();
    return ok;
}

void DlgPalette::SetIsothermButton(bool checked) {
    m_isoWindow->setChecked(checked);
}

// The flag is ignored; the scale is only repainted.
void DlgPalette::InvalidateScale(bool) {
    if (m_scale)
        m_scale->update();
}

// Returns before the controls exist. The controls count as usable only when there is an active
// thermal image and the model holds an image. The blend-type button stays disabled unless the
// image has a background and its mixed display is on.
void DlgPalette::EnableForImage() {
    if (!m_created)
        return;
    CxImage* image = theApp.GetActiveThermalImage();
    const bool thermal = image && m_model.HasImage();
    EnableControls(thermal);
    Control(IdEditBackground)->setEnabled(thermal);
    m_blendType->setEnabled(false);
    if (thermal && image->IsWithBackGround()) {
        const bool on = image->IsMixDisplayOn();
        m_scale->ShowBlend(on);
        m_blendType->setEnabled(on);
        // The icon shows the type a click gives.
        m_blendType->setProperty("iconId", image->GetMixType() == 1 ? 3269 : 3268);
        m_blendType->setToolTip(Text(551));
        m_background->setChecked(on);
        m_background->setEnabled(true);
        m_slider->ShowBlend(on);
        m_slider->update();
        return;
    }
    // Nothing to blend: a photograph removed or never linked leaves neither
    // the box ticked nor the band on the scale.
    m_scale->ShowBlend(false);
    m_background->setChecked(false);
    m_background->setEnabled(false);
    m_slider->ShowBlend(false);
    m_slider->update();
}

// The palette list and the editor button stay enabled either way. The filter button also needs
// both range edits filled. Disabling resets the slider to a -100..100 extent with no marked zone,
// with m_bReady false only while those calls run.
void DlgPalette::EnableControls(bool on) {
    for (int id : {IdApplyAll, IdIso, IdApply, IdWithScale, IdReverse, IdAnimate, IdFilter, IdShot,
                   IdSlider, IdAutoRange, IdCameraRange, IdSpeed, IdMax, IdMin})
        Control(id)->setEnabled(on);
    m_combo->setEnabled(true);
    Control(IdEditor)->setEnabled(true);
    Control(IdFilter)->setEnabled(on && !m_maxEdit->text().isEmpty() &&
                                  !m_minEdit->text().isEmpty());
    m_isoWindow->setEnabled(on);
    if (!on) {
        m_model.m_bReady = false;
        m_slider->SetExtent(-100, 100);
        m_slider->SetRange(-100, 100);
        m_slider->SetMarkedZone(0, 0);
        m_model.m_bReady = true;
        SetFittedText(m_rangeText, QString::fromStdString(PaletteBarModel::EmptyRangeText()));
        SetFittedText(m_imageText, {});
    }
}

// Shows the model's range text only while an image is loaded, so the empty-range text set
// elsewhere stays in place otherwise.
void DlgPalette::ShowRangeText() {
    if (m_rangeText && m_model.HasImage())
        SetFittedText(m_rangeText, QString::fromStdString(m_model.m_rangeText));
}

void DlgPalette::ShowImageText() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    const QString title = doc ? QString::fromStdString(doc->GetFileTitle()) : QString();
    m_imageFullText = QString::fromStdString(m_model.ImageText(title.toStdString()));
    // The bar is as wide as its figures need; a longer file name is shortened
    // in the middle, whole in the tool tip.
    const QFontMetrics fm = m_imageText->fontMetrics();
    // The room is the larger of the label's width and the widest line of the text without a title,
    // and the title is shortened to fit it.
    int room = LabelTextRoom(m_imageText);
    for (const QString& line : QString::fromStdString(m_model.ImageText({})).split('\n'))
        room = std::max(room, fm.horizontalAdvance(line));
    const QString shown = fm.elidedText(title, Qt::ElideMiddle, room);
    SetFittedText(m_imageText,
                  shown == title ? m_imageFullText
                                 : QString::fromStdString(m_model.ImageText(shown.toStdString())),
                  shown == title ? QString() : title);
}

// Returns the complete text rather than the fitted one the label shows.
QString DlgPalette::RangeText() const {
    return FittedFullText(m_rangeText);
}
// Gives the full text with the unshortened title, or empty while the label is cleared.
QString DlgPalette::ImageText() const {
    return m_imageText->text().isEmpty() ? QString() : m_imageFullText;
}

void DlgPalette::SyncChecks() {
    m_auto->setChecked(m_model.m_bAutoChecked);
    m_camera->setChecked(m_model.m_bCameraChecked);
}

// Both limits are shown to two decimals; a ScaleMax of 36.456 gives "Tmax=36.46".
void DlgPalette::UpdateLimitTooltips() {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Tmax=%.2f", m_model.ScaleMax());
    Control(IdScaleMaxButton)->setToolTip(QString::fromLatin1(buf));
    std::snprintf(buf, sizeof buf, "Tmin=%.2f", m_model.ScaleMin());
    Control(IdScaleMinButton)->setToolTip(QString::fromLatin1(buf));
}

// Whether the text is due is read before the model handles the change, because OnRangeChanged may
// change m_bTextDue. Code 6 always rewrites the tool tips and sets g_cursorMoved, so the 250 ms
// timer repaints the bar.
void DlgPalette::OnRangeChanged(int code) {
    g_cursorMoved = false;
    const bool textDue = m_model.m_bTextDue || code == 6;
    m_model.OnRangeChanged(code);
    if (code == 6)
        g_cursorMoved = true;
    if (textDue)
        UpdateLimitTooltips();
    m_scale->SetPalette(m_model.ScaleColours().data());
    m_scale->SetBlendRange(m_model.m_mixLow, m_model.m_mixHigh);
}

// The model may change the camera check as well, so both check boxes are synced from it.
void DlgPalette::OnAutoRange() {
    m_model.AutoRange(m_auto->isChecked());
    SyncChecks();
    UpdateLimitTooltips();
    m_scale->SetPalette(m_model.ScaleColours().data());
}

void DlgPalette::OnCameraRange() {
    m_model.CameraRange(m_camera->isChecked());
    SyncChecks();
    UpdateLimitTooltips();
    m_scale->SetPalette(m_model.ScaleColours().data());
}

// The typed strings are passed unchanged for the model to parse.
void DlgPalette::OnApplyRange() {
    m_model.TypedRange(m_maxEdit->text().toStdString(), m_minEdit->text().toStdString());
    UpdateLimitTooltips();
    m_scale->SetPalette(m_model.ScaleColours().data());
}

void DlgPalette::OnAnimate() {
    if (m_animate->isChecked()) {
        m_model.StartScan();
        m_timer400.start();
    } else {
        m_model.StopScan();
        m_timer400.stop();
    }
}

void DlgPalette::OnImageWithScale() {
    if (theApp.GetActiveThermalImage() && openWindow)
        openWindow(IdWithScale);
}

// Does nothing without a thermal image. Otherwise it stores the reverse flag and applies the
// palette again.
void DlgPalette::OnReverse() {
    if (!theApp.GetActiveThermalImage())
        return;
    m_model.m_bReverse = m_reverse->isChecked();
    OnApplyPalette();
    update();
}

void DlgPalette::OnApplyToAll() {
    m_model.m_bApplyAll = m_applyAll->isChecked();
}

// After an accepted dialog, the image's colour map and gain are rebuilt and the bar reloads it by
// force. The controls are recomputed even after a cancel.
void DlgPalette::OnEditBackground() {
    CxImage* image = theApp.GetActiveThermalImage();
    if (image) {
        DlgMixImg dialog(this);
        dialog.SetImage(image, theApp.GetActiveDoc());
        if (dialog.DoModal() == QDialog::Accepted) {
            image->RefreshLayerCMap();
            image->MakeThermalGain(0, true);
            theApp.RedrawActiveFrame();
            LoadFromImage(image, true);
        }
    }
    EnableForImage();
}

// While the mixed display is on, the type toggles: 1 becomes 2 and any other value becomes 1.
// While it is off, the stored type is rendered as it is.
void DlgPalette::OnBackgroundColour() {
    CxImage* image = theApp.GetActiveThermalImage();
    if (!image)
        return;
    if (image->IsMixDisplayOn())
        m_model.m_mixType = image->GetMixType() == 1 ? 2 : 1;
    image->RenderMix(m_model.m_mixType);
    image->MakeThermalGain(0, true);
    EnableForImage();
    theApp.RedrawActiveFrame();
}

// The new state is the opposite of the image's mixed-display state, not the box's click state, and
// the box is set to match.
void DlgPalette::OnBackground() {
    CxImage* image = theApp.GetActiveThermalImage();
    if (!image)
        return;
    const bool on = !image->IsMixDisplayOn();
    m_background->setChecked(on);
    image->SetMixDisplayOn(on);
    m_slider->ShowBlend(on);
    image->MakeThermalGain(0, true);
    EnableForImage();
    theApp.RedrawActiveFrame();
}

void DlgPalette::OnScaleMaxButton() {
    ShowScaleLimits(false);
}

void DlgPalette::OnScaleMinButton() {
    ShowScaleLimits(true);
}

// Toggles the slider-limits window. On showing, it is placed at the bar's top or bottom edge
// according to which arrow was pressed.
void DlgPalette::ShowScaleLimits(bool bottom) {
    theApp.SetSliderLimits(m_model.ScaleMax(), m_model.ScaleMin(), m_model.ImageMax(),
                           m_model.ImageMin());
    const bool shown = theApp.IsSliderLimitsOn();
    theApp.ShowSliderLimits(!shown);
    if (!shown) {
        theApp.PlaceSliderLimits(bottom, BarRect());
        // The window is made on its first showing, after the values above.
        theApp.SetSliderLimits(m_model.ScaleMax(), m_model.ScaleMin(), m_model.ImageMax(),
                               m_model.ImageMin());
    }
    theApp.RefreshIsothermDlg();
}

// Stops the timer first, so a save called directly or from the destructor is not repeated by a
// later timeout. A failed save reports the project's path.
void DlgPalette::SaveProjectNow() {
    m_saveTimer.stop();
    if (m_model.FlushProjectSave() == PaletteBarModel::SaveResult::Failed)
        ShowMessageBox(theApp.LoadResString(107) + theApp.m_project->GetPath(), MB_OK);
}

// Heights of 300 or less leave the layout as built. At h=600 the scale's bottom moves to 596 and
// the slider's to 580, and the min button spans 581 to 596 directly below the slider.
void DlgPalette::resizeEvent(QResizeEvent*) {
    const int h = height();
    if (!m_created || h <= 300)
        return;
    QRect r = m_scale->geometry();
    if (r.bottom() != h - 4) {
        r.setBottom(h - 4);
        m_scale->setGeometry(r);
    }
    r = m_slider->geometry();
    if (r.bottom() != h - 20) {
        r.setBottom(h - 20);
        m_slider->setGeometry(r);
    }
    QWidget* b = Control(IdScaleMinButton);
    r = b->geometry();
    if (r.bottom() != h - 4)
        b->setGeometry(r.left(), h - 19, r.width(), 16);
}
