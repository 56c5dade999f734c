/*
 * Runs the photograph-blending dialog. BuildControls lays out and wires the widgets, and the first
 * show loads the working copy into the scale, the range slider, the edits and the geometry
 * sliders. Later commands change the copy's blend geometry, blend range and display range. Slider
 * and range changes only set m_refreshDue and m_forceRender, and OnTimer, ticking every 200 ms
 * once the dialog is shown, turns them into one Refresh that renders through ApplySliders and
 * hands the display range to the preview. Save hands the copy to the source image while keeping
 * the source's own display and mosaic data.
 */
#include "palette/DlgMixImg.h"

#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CQuvaDoc.h"
#include "palette/CRangeSlider.h"
#include "palette/CTemPalWnd.h"
#include "palette/MixImgModel.h"
#include "platform/thalix/IrLib.h"
#include "view/CImagePreview.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// A temperature in the display unit with the configured format, C locale.
QString TemperatureText(double unitValue) {
    // Output longer than 63 characters is cut off by snprintf; trimming drops any padding the
    // format adds.
    char buf[64];
    std::snprintf(buf, sizeof buf, dllVar.format.c_str(), unitValue);
    return QString::fromLatin1(buf).trimmed();
}

// These are the only ids Button looks up; any other id gets nullptr there.
constexpr int kButtons[] = {1555, 1556, 1557, 1558, 1559, 1560, 1538, 1536, 1};

std::function<std::string()>& Picker() {
    // A function-local static, so the shared picker exists on first use. Each dialog copies it
    // when constructed, so a later SetVisiblePicker leaves dialogs already built unchanged.
    static std::function<std::string()> pick;
    return pick;
}

} // namespace

void DlgMixImg::SetVisiblePicker(std::function<std::string()> pick) {
    Picker() = std::move(pick);
}

DlgMixImg::DlgMixImg(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    setModal(true);
    resize(780, 580);
    pickVisibleFile = Picker();
    BuildControls();
    // The interval is set here, but the timer starts only once the first show has initialised
    // everything.
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

DlgMixImg::~DlgMixImg() = default;

QToolButton* DlgMixImg::MakeButton(int id, unsigned tooltip, int icon, bool checkable,
                                   const QString& text) {
    auto* b = new QToolButton(this);
    // Button finds the button again by this object name.
    b->setObjectName(QStringLiteral("button%1").arg(id));
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
    b->setProperty("iconId", icon);
    b->setIconSize(QSize(24, 24));
    if (!text.isEmpty()) {
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setToolTip(Text(tooltip));
    b->setCheckable(checkable);
    return b;
}

void DlgMixImg::BuildControls() {
    m_preview = new CImagePreview(this);
    m_preview->setObjectName(QStringLiteral("preview1637"));
    m_preview->setGeometry(8, 8, 560, 420);
    m_scale = new CTemPalWnd(this);
    m_scale->setObjectName(QStringLiteral("scale1123"));
    m_scale->setGeometry(576, 8, 110, 400);
    m_range = new CRangeSlider(this);
    m_range->setObjectName(QStringLiteral("range1655"));
    m_range->setGeometry(690, 8, 36, 400);
    auto* tminLabel = new QLabel(QStringLiteral("Tmin"), this);
    tminLabel->setGeometry(576, 414, 40, 22);
    auto* tmaxLabel = new QLabel(QStringLiteral("Tmax"), this);
    tmaxLabel->setGeometry(576, 440, 40, 22);
    m_tmin = new QLineEdit(this);
    m_tmin->setObjectName(QStringLiteral("edit1041"));
    m_tmin->setGeometry(618, 414, 80, 22);
    m_tmax = new QLineEdit(this);
    m_tmax->setObjectName(QStringLiteral("edit1042"));
    m_tmax->setGeometry(618, 440, 80, 22);

    auto* link = MakeButton(1555, 602, 2231, false);
    auto* unlink = MakeButton(1556, 603, 3265, false);
    auto* center = MakeButton(1557, 604, 3271, false);
    auto* points = MakeButton(1558, 605, 3267, true);
    auto* lastPoint = MakeButton(1559, 606, 3274, false);
    auto* move = MakeButton(1560, 607, 3261, true);
    auto* type = MakeButton(1538, 608, 3269, true, Text(612));
    auto* apply = MakeButton(1536, 609, 889, false);
    auto* save = MakeButton(1, 601, 891, false, Text(614));
    save->setIconSize(QSize(16, 16));
    // The blend-type icon lights up under the pointer.
    QIcon typeIcon(QStringLiteral(":/icons/3269.svg"));
    typeIcon.addFile(QStringLiteral(":/icons/3268.svg"), {}, QIcon::Active);
    type->setIcon(typeIcon);
    apply->setGeometry(702, 414, 48, 48);
    save->setGeometry(702, 520, 70, 48);
    // The blend-type button holds its icon and the longer of its two captions.
    int typeWidth = 96;
    // Measured with each caption in turn, since OnBlendType switches between them; caption 612 is
    // left set until OnBlendType chooses by the check state.
    for (unsigned caption : {613u, 612u}) {
        type->setText(Text(caption));
        typeWidth = std::max(typeWidth, type->sizeHint().width());
    }
    int x = 8;
    // Buttons run left to right, 4 pixels apart: the six 64-pixel buttons end at x 416, where the
    // blend-type button starts.
    for (QToolButton* b : {link, unlink, center, points, lastPoint, move, type}) {
        const int width = b == type ? typeWidth : 64;
        b->setGeometry(x, 436, width, 32);
        x += width + 4;
    }

    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("label1671"));
    m_zoomLabel->setGeometry(8, 478, 50, 22);
    m_size = new QSlider(Qt::Horizontal, this);
    m_size->setObjectName(QStringLiteral("slider1610"));
    m_size->setGeometry(60, 474, 400, 30);
    auto* geometryLabel = new QLabel(QStringLiteral("DX/DY   Rot."), this);
    geometryLabel->setObjectName(QStringLiteral("label1246"));
    geometryLabel->setGeometry(470, 474, 100, 22);
    m_ratio = new QSlider(Qt::Vertical, this);
    m_ratio->setObjectName(QStringLiteral("slider1658"));
    m_ratio->setGeometry(740, 8, 30, 190);
    m_rotation = new QSlider(Qt::Vertical, this);
    m_rotation->setObjectName(QStringLiteral("slider1661"));
    m_rotation->setGeometry(740, 214, 30, 190);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status1224"));
    m_status->setGeometry(8, 520, 680, 22);

    OnInitDialog();
    for (auto [id, w] : std::array<std::pair<int, QWidget*>, 5>{
             {{1670, tminLabel}, {1665, tmaxLabel}, {1041, m_tmin}, {1042, m_tmax}, {1536, apply}}})
        AddControl(id, w, 2, 2, 2, 2, 1);
    AddControl(1637, m_preview, 1, 1, 1, 1, 1);
    AddControl(1, save, 2, 2, 0, 0, 1);
    AddControl(1123, m_scale, 2, 2, 1, 1, 1);
    AddControl(1655, m_range, 2, 2, 1, 1, 0);
    AddControl(1671, m_zoomLabel, 2, 1, 1, 2, 1);
    AddControl(1610, m_size, 2, 1, 1, 2, 1);
    AddControl(1246, geometryLabel, 1, 2, 2, 1, 1);
    AddControl(1658, m_ratio, 1, 2, 2, 1, 1);
    AddControl(1661, m_rotation, 1, 2, 2, 1, 1);
    HideSizeGrip();

    // The sliders' scales.
    for (QSlider* s : {m_size, m_ratio, m_rotation}) {
        s->setTickPosition(QSlider::TicksBothSides);
        s->setTickInterval(5);
        s->setSingleStep(10);
        s->setPageStep(20);
    }
    // These are positions, not values: the mixmodel functions map them to scale, ratio and
    // rotation and back.
    m_size->setRange(0, 1000);
    m_ratio->setRange(0, 1000);
    m_rotation->setRange(-1000, 1000);

    connect(link, &QToolButton::clicked, this, [this] { OnLinkFile(); });
    connect(unlink, &QToolButton::clicked, this, [this] { OnDeleteLink(); });
    connect(center, &QToolButton::clicked, this, [this] { OnCenter(); });
    connect(points, &QToolButton::clicked, this, [this] { OnPoints(); });
    connect(lastPoint, &QToolButton::clicked, this, [this] { OnDeleteLastPoint(); });
    connect(move, &QToolButton::clicked, this, [this] { OnMove(); });
    connect(type, &QToolButton::clicked, this, [this] { OnBlendType(); });
    connect(apply, &QToolButton::clicked, this, [this] { OnApplyRange(); });
    connect(save, &QToolButton::clicked, this, [this] { OnSave(); });
    // The change code is dropped, so every thumb move and the final release are handled alike.
    connect(m_range, &CRangeSlider::rangeChanged, this, [this](int) { OnRangeChanged(); });
    connect(m_preview, &CImagePreview::notify, this,
            [this](const PreviewNotify& n) { OnPreviewNotify(n); });
    // A slider move only marks a refresh as due; the timer does the rendering, so a drag renders
    // at most once per tick.
    for (QSlider* s : {m_size, m_ratio, m_rotation})
        connect(s, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
}

QToolButton* DlgMixImg::Button(int id) const {
    // Only ids in kButtons are searched. Callers dereference the result directly, so any id passed
    // in must be listed there.
    for (int b : kButtons)
        if (b == id)
            return findChild<QToolButton*>(QStringLiteral("button%1").arg(id));
    return nullptr;
}

QString DlgMixImg::StatusText() const {
    return m_status->text();
}

void DlgMixImg::SetImage(CxImage* image, const CQuvaDoc* owner) {
    m_owner = owner;
    // Without a thermal image both pointers are cleared and the commands do nothing, though
    // m_owner is still kept.
    if (!image || !image->IsThermalImage()) {
        m_source = m_working = nullptr;
        return;
    }
    m_source = image;
    // The dialog edits this member copy, so changes reach the caller's image only through OnSave.
    m_copy.CopyWithMix(*image, true, false, false);
    // The colour map is refreshed and the thermal gain recomputed only when the layer region
    // copies.
    if (m_copy.CopyLayerROI(*image)) {
        m_copy.RefreshLayerCMap();
        m_copy.MakeThermalGain(0, true);
    }
    m_working = &m_copy;
}

void DlgMixImg::showEvent(QShowEvent* event) {
    CResizeDlg::showEvent(event);
    // Only the first show initialises; a later show leaves the state as the user left it.
    if (m_initialised)
        return;
    Button(1)->setText(Text(614));
    m_zoomLabel->setText(Text(615));
    // Without an image, blend type 2 is assumed; the type button is checked exactly when the type
    // is 2.
    m_blendType = m_working ? m_working->GetMixType() : 2;
    Button(1538)->setChecked(m_blendType == 2);
    m_scale->ResetPalette(0);
    m_scale->ShowBlend(true);
    if (m_working) {
        m_scale->SetData(m_working->GetQUVAData());
        double lo = 0, hi = 0;
        m_working->GetMixRange(lo, hi);
        m_scale->SetBlendRange(lo, hi);
        if (m_working->GetPalette())
            m_scale->SetPalette(m_working->GetPalette());
        m_range->ShowBlend(true);
        InitRangeSlider();
    }
    SlidersFromImage();
    const CQuvaDoc* doc = theApp.GetActiveDoc();
    // The caption is built from a resource format string and the active document's title, or "-"
    // when there is none, and is cut at 511 bytes.
    char caption[512];
    std::snprintf(caption, sizeof caption, theApp.LoadResString(610).c_str(),
                  doc ? doc->GetFileTitle().c_str() : "-");
    setWindowTitle(QString::fromUtf8(caption));
    UpdateControls();
    // Before the flag: the type's refresh waits for the first real one.
    OnBlendType();
    m_initialised = true;
    // The timer starts only now, so OnTimer never refreshes a dialog that is half set up.
    m_timer.start();
    m_preview->SetMixImage(m_working);
    ShowBlendRange();
    // What the first paint's refresh does: render and give the preview its range.
    Refresh(true);
}

int DlgMixImg::DoModal() {
    // Save would put the copy in place of an image a worker is changing.
    if (m_owner && m_owner->IsBusy()) {
        ShowMessageBox(theApp.LoadResString(63016), MB_OK | MB_ICONWARNING);
        // The dialog is not shown at all in this case.
        return QDialog::Rejected;
    }
    return exec();
}

void DlgMixImg::InitRangeSlider() {
    QUVA_DATA* q = m_working ? m_working->GetQUVAData() : nullptr;
    if (!q)
        return;
    // If any of the three pairs is inverted, the slider keeps whatever extent and range it had.
    if (q->GetScaleMin() > q->GetScaleMax() || q->GetRangeMin() > q->GetRangeMax() ||
        q->GetTempMin() > q->GetTempMax())
        return;
    // The scale extent is widened in the record itself to hold the display range: scale 0..50 with
    // range -10..60 becomes -10..60.
    if (q->GetScaleMax() < q->GetRangeMax())
        q->SetScaleMax(q->GetRangeMax());
    if (q->GetScaleMin() > q->GetRangeMin())
        q->SetScaleMin(q->GetRangeMin());
    const auto unit = [](double c) { return theApp.CelsiusToUnit(c); };
    // The slider works in the display unit; the palette scale below gets Celsius and converts it
    // itself.
    m_range->SetExtent(unit(q->GetScaleMin()), unit(q->GetScaleMax()));
    m_range->SetRange(unit(q->GetRangeMin()), unit(q->GetRangeMax()));
    m_range->SetMarkedZone(unit(q->GetTempMin()), unit(q->GetTempMax()));
    double lo = 0, hi = 0;
    m_working->GetMixRange(lo, hi);
    m_range->SetBlendRange(unit(lo), unit(hi));
    m_scale->SetBlendRange(lo, hi);
    ShowBlendRange();
}

void DlgMixImg::SlidersFromImage() {
    if (!m_working)
        return;
    // Blocked so that setting positions does not fire OnSliderMoved and mark a refresh for values
    // that came from the image.
    const QSignalBlocker a(m_size), b(m_ratio), c(m_rotation);
    m_size->setValue(mixmodel::SizePosition(m_working->GetMixScale()));
    m_ratio->setValue(mixmodel::RatioPosition(m_working->GetMixDefXY()));
    m_rotation->setValue(mixmodel::RotationPosition(m_working->GetMixRot()));
}

void DlgMixImg::ApplySliders(bool force) {
    if (!m_working)
        return;
    const double scale = mixmodel::ScaleAt(m_size->value());
    const double ratio = mixmodel::RatioAt(m_ratio->value());
    const float rotation = mixmodel::RotationAt(m_rotation->value());
    // The image's geometry is written only when it differs. A render happens only then or when
    // forced, and Renders counts only renders that report success.
    const bool changed =
        mixmodel::GeometryChanged(scale, ratio, rotation, m_working->GetMixScale(),
                                  m_working->GetMixDefXY(), m_working->GetMixRot());
    if (changed) {
        m_working->SetMixScale(scale);
        m_working->SetMixDefXY(ratio);
        m_working->SetMixRot(rotation);
    }
    if (changed || force) {
        if (m_working->RenderMix(m_blendType))
            ++m_renders;
        // The status text is updated even when the render fails.
        ShowStatus();
    }
}

void DlgMixImg::Refresh(bool force) {
    if (!m_working) {
        m_preview->Clear();
        return;
    }
    // Nothing happens before initialisation ends or while the copy has no record.
    if (!m_initialised || !HasQuva())
        return;
    ApplySliders(force || m_forceRender);
    const QUVA_DATA* q = m_working->GetQUVAData();
    // The preview takes the display range in Celsius.
    m_preview->SetRange(q->GetRangeMin(), q->GetRangeMax());
    // Painted at the next turn of the event loop, never from inside a paint.
    m_preview->update();
}

void DlgMixImg::ShowStatus() {
    if (!m_working)
        return;
    const POINT start = m_working->GetMixPInit();
    const POINT offset = m_working->GetMixOffset();
    m_status->setText(QString::fromStdString(mixmodel::StatusText(
        m_preview->GetPointCount(), start.x, start.y, offset.x, offset.y, m_working->GetMixScale(),
        m_working->GetMixDefXY(), m_working->GetMixRot())));
}

void DlgMixImg::ShowBlendRange() {
    if (!m_working)
        return;
    double lo = 0, hi = 0;
    m_working->GetMixRange(lo, hi);
    m_tmin->setText(TemperatureText(theApp.CelsiusToUnit(lo)));
    m_tmax->setText(TemperatureText(theApp.CelsiusToUnit(hi)));
}

void DlgMixImg::ResetGeometry() {
    if (!m_working)
        return;
    // Offset, start point and rotation are zeroed; scale and ratio come from fitting the
    // photograph's original rectangle into the image.
    m_working->SetMixOffset(POINT{0, 0});
    m_working->SetMixPInit(POINT{0, 0});
    m_working->SetMixRot(0.0f);
    const RECT r = m_working->GetMixRectOrg();
    // The last argument is true only for a SIT-format image that has no mix base yet.
    const mixmodel::Geometry g = mixmodel::FitGeometry(
        r.right - r.left, r.bottom - r.top, long(m_working->GetWidth()),
        long(m_working->GetHeight()), m_working->IsFormatSIT() && !m_working->IsWithMixBase());
    m_working->SetMixScale(g.scale);
    m_working->SetMixDefXY(g.ratio);
    // The sliders take the fitted values first, since the forced refresh reads the geometry back
    // from their positions.
    SlidersFromImage();
    Refresh(true);
}

void DlgMixImg::UpdateControls() {
    // The placement controls need a mix base or JPEG; without one, nothing can be moved or scaled.
    const bool photo = m_working && m_working->IsWithMixBaseOrJpg();
    for (int id : {1557, 1558, 1560, 1538})
        Button(id)->setEnabled(photo);
    for (QSlider* s : {m_size, m_ratio, m_rotation})
        s->setEnabled(photo);
    const int mode = m_preview->Model().m_drawMode;
    // Check states mirror the preview's draw mode, so checking Points unchecks Move and the
    // reverse.
    Button(1558)->setChecked(mode == ImagePreviewModel::kDrawRefPoints);
    Button(1560)->setChecked(mode == ImagePreviewModel::kDrawOffset);
    Button(1559)->setEnabled(photo && m_preview->GetPointCount() > 0);
    Button(1556)->setEnabled(m_working && m_working->IsWithMixBase());
}

void DlgMixImg::OnLinkFile() {
    if (m_working && pickVisibleFile) {
        const std::string path = pickVisibleFile();
        // An empty path means nothing was picked; a failed link leaves the geometry and the
        // preview as they were.
        if (!path.empty() && m_working->AddMixFile(path)) {
            ResetGeometry();
            // The preview keeps the points of the old photograph otherwise.
            m_preview->SetMixImage(m_working);
        }
    }
    UpdateControls();
}

void DlgMixImg::OnDeleteLink() {
    // The question defaults to No; only Yes removes the photograph.
    if (m_working && m_working->IsWithMixBase() &&
        ShowMessageBox(theApp.LoadResString(611), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
            IDYES) {
        m_working->DestroyMix();
        m_preview->SetMixImage(m_working);
        ResetGeometry();
        // Writes the slider's ranges into the record again and schedules a forced render without
        // the photograph.
        OnRangeChanged();
    }
    UpdateControls();
}

void DlgMixImg::OnCenter() {
    if (m_working) {
        ResetGeometry();
        // The sliders stay where the fit put them; the next refresh applies
        // them again over these.
        m_working->SetMixOffset(POINT{0, 0});
        m_working->SetMixPInit(POINT{0, 0});
        m_working->SetMixRot(0.0f);
        m_working->SetMixScale(1.0);
        m_working->SetMixDefXY(1.0);
    }
    UpdateControls();
}

void DlgMixImg::OnPoints() {
    m_preview->SetDrawMode(Button(1558)->isChecked() ? ImagePreviewModel::kDrawRefPoints
                                                     : ImagePreviewModel::kDrawNone);
    UpdateControls();
}

void DlgMixImg::OnDeleteLastPoint() {
    m_preview->RemoveLastPoint();
    UpdateControls();
}

void DlgMixImg::OnMove() {
    m_preview->SetDrawMode(Button(1560)->isChecked() ? ImagePreviewModel::kDrawOffset
                                                     : ImagePreviewModel::kDrawNone);
    UpdateControls();
}

void DlgMixImg::OnBlendType() {
    QToolButton* b = Button(1538);
    // Checked means type 2 with caption 612; unchecked means type 1 with caption 613.
    b->setText(Text(b->isChecked() ? 612 : 613));
    m_blendType = b->isChecked() ? 2 : 1;
    Refresh(true);
}

void DlgMixImg::OnApplyRange() {
    if (!m_working)
        return;
    // Both edits are read in the display unit; when parsing fails, nothing in the image changes.
    const auto range =
        mixmodel::ParseBlendRange(m_tmin->text().toStdString(), m_tmax->text().toStdString());
    if (!range) {
        // What the image holds comes back into the edits.
        ShowBlendRange();
        ShowMessageBox(theApp.LoadResString(63017), MB_OK | MB_ICONWARNING);
        return;
    }
    // The slider takes display units, while the image and the palette scale take Celsius.
    m_range->SetBlendRange(range->first, range->second);
    const double lo = theApp.UnitToCelsius(range->first);
    const double hi = theApp.UnitToCelsius(range->second);
    m_working->SetMixRange(lo, hi);
    m_scale->SetBlendRange(lo, hi);
    // Rendering waits for the next tick, and the force flag makes it render even though the
    // geometry is unchanged.
    m_refreshDue = true;
    m_forceRender = true;
}

void DlgMixImg::OnSave() {
    if (m_source && m_working) {
        // Checked again because the document's worker can start while the dialog is open.
        if (m_owner && m_owner->IsBusy()) {
            ShowMessageBox(theApp.LoadResString(63016), MB_OK | MB_ICONWARNING);
            return;
        }
        // Display settings and mosaic data stay the document's own.
        QUVA_DATA quva;
        // Saved before Transfer and written back after it, so the source keeps its own display and
        // mosaic data; the display data is restored only when the save reports there was some.
        const bool hadQuva = m_source->ZeroSaveQUVA_DATA(&quva);
        Mosaic mosaic;
        m_source->ZeroSaveMOSAIC_DATA(&mosaic);
        // Reference points marked in the preview go into the copy before it is handed over.
        const COL points = m_preview->Model().MixPoints();
        m_working->SetMixCOL(&points);
        m_source->Transfer(*m_working);
        // Cleared so that nothing later in the dialog reaches the copy that was handed over.
        m_working = nullptr;
        m_source->SetMixDisplayOn(true);
        if (hadQuva)
            m_source->ZeroRestoreQUVA_DATA(&quva);
        m_source->ZeroRestoreMOSAIC_DATA(&mosaic);
    }
    // Without an image, Save only closes the dialog as accepted.
    m_timer.stop();
    accept();
}

void DlgMixImg::OnRangeChanged() {
    if (!m_initialised || !HasQuva())
        return;
    QUVA_DATA* q = m_working->GetQUVAData();
    double left = 0, right = 0;
    m_range->GetRange(left, right);
    // Slider ends come back in the display unit and are stored in Celsius; the span is recomputed
    // from the new ends.
    q->SetRangeMin(theApp.UnitToCelsius(left));
    q->SetRangeMax(theApp.UnitToCelsius(right));
    q->SetRangeSpan(q->GetRangeMax() - q->GetRangeMin());
    double lo = 0, hi = 0;
    m_range->GetBlendRange(lo, hi);
    m_working->SetMixRange(theApp.UnitToCelsius(lo), theApp.UnitToCelsius(hi));
    m_scale->SetBlendRange(theApp.UnitToCelsius(lo), theApp.UnitToCelsius(hi));
    m_refreshDue = true;
    m_forceRender = true;
    ShowBlendRange();
}

void DlgMixImg::OnPreviewNotify(const PreviewNotify& n) {
    // Only move notifications count, and only in the points or offset draw modes.
    if (!m_working || n.code != PreviewNotify::kMoved)
        return;
    const int mode = m_preview->Model().m_drawMode;
    if (mode == ImagePreviewModel::kDrawRefPoints) {
        // A new or removed point changes whether the delete-last-point button is enabled.
        UpdateControls();
        // Rendered at once rather than at the next timer tick.
        Refresh(true);
    } else if (mode == ImagePreviewModel::kDrawOffset) {
        Refresh(true);
    }
}

void DlgMixImg::OnSliderMoved() {
    m_refreshDue = true;
}

void DlgMixImg::OnTimer() {
    // Both flags are cleared every tick, even when no refresh ran, so a forced render applies only
    // to that tick's refresh. For example, after OnApplyRange this tick calls Refresh(false), yet
    // ApplySliders still renders.
    if (m_refreshDue)
        Refresh(false);
    m_refreshDue = false;
    m_forceRender = false;
}

void DlgMixImg::closeEvent(QCloseEvent* event) {
    // The timer stops first so that no tick runs while the dialog closes; reject sets the result
    // to Rejected.
    m_timer.stop();
    CResizeDlg::closeEvent(event);
    reject();
}
