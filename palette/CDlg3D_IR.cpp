/*
 * A tool window around C3dView. The build button takes the active document's thermal picture and
 * makes the surface. A combo chooses one of five quantities (three rotations, two shifts) that a
 * single horizontal slider edits, while vertical sliders set the distance and the height scale.
 * The picture button captures the view into a new picture document through newPictureDoc. Mouse
 * changes in the view come back through viewChanged, and the sliders are then set with their
 * signals blocked, so a re-sync never writes a rounded value back into the view.
 */
#include "palette/CDlg3D_IR.h"

#include "app/core/BaseApp.h"
#include "document/CQuvaDoc.h"
#include "palette/C3dView.h"
#include "platform/thalix/CxImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

namespace {
// Looks up a resource string by id and converts it for Qt.
QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}
} // namespace

CDlg3D_IR::CDlg3D_IR(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setModal(false);
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    resize(600, 420);
    m_view = new C3dView(this);
    m_view->setGeometry(0, 0, 480, 320);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("combo1355"));
    m_combo->setGeometry(0, 326, 128, 24);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider1396"));
    m_slider->setGeometry(136, 324, 344, 28);
    m_distance = new QSlider(Qt::Vertical, this);
    m_distance->setObjectName(QStringLiteral("slider1261"));
    m_distance->setGeometry(494, 100, 36, 220);
    m_height = new QSlider(Qt::Vertical, this);
    m_height->setObjectName(QStringLiteral("slider1259"));
    m_height->setGeometry(550, 100, 36, 220);
    auto* labels = new QLabel(QStringLiteral("Dst     T Scale"), this);
    labels->setGeometry(494, 78, 96, 16);
    m_build = new QToolButton(this);
    m_build->setObjectName(QStringLiteral("button1523"));
    m_build->setIcon(QIcon(QStringLiteral(":/icons/2267.svg")));
    m_build->setIconSize(QSize(32, 32));
    m_build->setToolTip(Text(389));
    m_build->setProperty("iconId", 2267);
    m_build->setGeometry(488, 0, 48, 48);
    m_picture = new QToolButton(this);
    m_picture->setObjectName(QStringLiteral("button1505"));
    m_picture->setIcon(QIcon(QStringLiteral(":/icons/852.svg")));
    m_picture->setIconSize(QSize(32, 32));
    m_picture->setToolTip(Text(390));
    m_picture->setProperty("iconId", 852);
    m_picture->setGeometry(542, 0, 48, 48);
    m_status = new QLabel(this);
    m_status->setGeometry(2, 396, 596, 22);

    // Controls are registered for resizing only after OnInitDialog; each AddControl pairs an id
    // with its widget.
    OnInitDialog();
    AddControl(1351, m_view, 0, 1, 1, 1, 1);
    AddControl(1523, m_build, 2, 2, 0, 0, 1);
    AddControl(1505, m_picture, 2, 2, 0, 0, 1);
    AddControl(1320, labels, 2, 2, 0, 0, 1);
    AddControl(1259, m_height, 2, 2, 0, 1, 1);
    AddControl(1261, m_distance, 2, 2, 0, 1, 1);
    AddControl(1355, m_combo, 0, 0, 2, 2, 1);
    AddControl(1396, m_slider, 1, 1, 2, 2, 1);
    AddControl(1387, m_status, 1, 1, 2, 2, 1);
    HideSizeGrip();
    SetCaption();

    m_height->setRange(0, 100);
    // m_factor relates height scale to slider position; both directions go through window3d with
    // the same factor.
    m_height->setValue(window3d::HeightSliderPosition(m_view->GetHeightScale(), m_factor));
    m_distance->setRange(1, 3000);
    // The distance slider shows the view's Z shift with the sign flipped, so a shift of -500 reads
    // as 500.
    m_distance->setValue(int(-m_view->GetTranslationZ()));
    // Resource ids 369..373 give the five rows that SetQuantitySlider and ApplyQuantity number
    // 0..4.
    for (unsigned id = 369; id <= 373; ++id)
        m_combo->addItem(Text(id));
    m_combo->setCurrentIndex(0);
    SetQuantitySlider();
    EnableButtons();
    ShowStatus();

    // The handlers are connected only after the initial values are set, so that setup triggers
    // none of them.
    connect(m_build, &QToolButton::clicked, this, [this] { OnBuild(); });
    connect(m_picture, &QToolButton::clicked, this, [this] { OnPicture(); });
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { SetQuantitySlider(); });
    connect(m_slider, &QSlider::sliderMoved, this, [this] { ApplyQuantity(); });
    connect(m_slider, &QSlider::actionTriggered, this, [this](int) {
        // Keyboard and page steps land after this signal: apply then.
        QMetaObject::invokeMethod(
            this, [this] { ApplyQuantity(); }, Qt::QueuedConnection);
    });
    connect(m_height, &QSlider::valueChanged, this, [this](int p) { OnHeightSlider(p); });
    connect(m_distance, &QSlider::valueChanged, this, [this](int p) { OnDistanceSlider(p); });
    connect(m_view, &C3dView::viewChanged, this, [this] { OnViewChanged(); });
}

QToolButton* CDlg3D_IR::Button(int id) const {
    // Maps the two button control ids to their widgets, and anything else to null.
    return id == 1523 ? m_build : id == 1505 ? m_picture : nullptr;
}

QString CDlg3D_IR::StatusText() const {
    return m_status->text();
}

void CDlg3D_IR::SetCaption() {
    QString caption = Text(364);
    // Without a document name the caption ends in " (-)".
    caption += m_name.empty() ? QStringLiteral(" (-)")
                              : QStringLiteral(" (%1)").arg(QString::fromStdString(m_name));
    setWindowTitle(caption);
}

void CDlg3D_IR::EnableButtons() {
    m_build->setEnabled(true);
    // Capturing needs a built surface; building is always available.
    m_picture->setEnabled(m_view->HasSurface());
}

void CDlg3D_IR::ShowStatus() {
    m_status->setText(
        QString::fromStdString(window3d::StatusText(m_view->View(), theApp.LoadResString(419))));
}

void CDlg3D_IR::SetQuantitySlider() {
    const int row = m_combo->currentIndex();
    // No row is selected, or the index is past the five quantities.
    if (row < 0 || row > 4)
        return;
    const float values[5] = {m_view->GetRotationX(), m_view->GetRotationY(), m_view->GetRotationZ(),
                             m_view->GetTranslationX(), m_view->GetTranslationY()};
    const QSignalBlocker block(m_slider);
    // Rotations use -180..180 and shifts -500..500. The value is truncated and then held to the
    // range, so a rotation of -190.4 shows as -180.
    if (row <= 2)
        m_slider->setRange(-180, 180);
    else
        m_slider->setRange(-500, 500);
    m_slider->setValue(int(values[row]));
}

void CDlg3D_IR::ApplyQuantity() {
    const int v = m_slider->value();
    // The row chooses which view quantity takes the slider's value; with no row nothing changes
    // and the status stays as it is.
    switch (m_combo->currentIndex()) {
    case 0:
        m_view->SetRotationX(v);
        break;
    case 1:
        m_view->SetRotationY(v);
        break;
    case 2:
        m_view->SetRotationZ(v);
        break;
    case 3:
        m_view->SetTranslationX(v);
        break;
    case 4:
        m_view->SetTranslationY(v);
        break;
    default:
        return;
    }
    ShowStatus();
}

void CDlg3D_IR::OnHeightSlider(int position) {
    // The position becomes a height scale through the same factor used to place the slider.
    m_view->SetHeightScale(window3d::HeightScaleAt(position, m_factor));
    ShowStatus();
}

void CDlg3D_IR::OnDistanceSlider(int position) {
    m_view->SetDistance(position);
    ShowStatus();
}

void CDlg3D_IR::OnViewChanged() {
    SetQuantitySlider();
    // Blocked because valueChanged would call SetDistance with the truncated integer and overwrite
    // a fractional Z shift.
    const QSignalBlocker block(m_distance);
    m_distance->setValue(int(-m_view->GetTranslationZ()));
    ShowStatus();
}

void CDlg3D_IR::OnBuild() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    if (!doc)
        return;
    // The caption takes the document name even when there is no image to build.
    m_name = doc->GetFileName();
    SetCaption();
    CxImage* image = theApp.GetActiveImage();
    if (!image)
        return;
    // A picture without thermal data only repaints the existing view.
    if (!image->IsThermalImage()) {
        m_view->update();
        return;
    }
    m_status->setText(Text(416) + ' ' + Text(417) + ' ' + Text(418));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    double tmax = 0, tmin = 0, mean = 0, dev = 0;
    image->GetThermalStat(&tmax, &tmin, &mean, &dev);
    const QUVA_DATA* quva = image->GetQUVAData();
    // The old view is reset before the new data, so the surface starts at the default view with a
    // step of 2.
    m_view->ResetView();
    m_view->SetStep(2);
    m_view->SetPalette(image->GetPalette(), 256);
    // The legend tells the colours the picture was rendered with: the
    // display range, not the extent of the scale.
    double legendMin = tmin, legendMax = tmax;
    // The scale range is used only when its maximum is above its minimum; otherwise the legend
    // takes the picture's own extremes.
    if (quva && quva->GetRangeMax() > quva->GetRangeMin()) {
        legendMin = quva->GetRangeMin();
        legendMax = quva->GetRangeMax();
    }
    // tmin and tmax must be set before SetData, because Build derives the height scale from them.
    m_view->SetRange(tmin, tmax, legendMin, legendMax);
    m_view->SetTitle(doc->GetPathName());
    m_view->SetData(*image);
    // The factor follows the scale of the new surface, and the height slider is repositioned with
    // it.
    m_factor = window3d::FactorFor(m_view->GetHeightScale());
    {
        // Blocked so that positioning the slider does not turn back into a slightly different
        // height scale.
        const QSignalBlocker block(m_height);
        m_height->setValue(window3d::HeightSliderPosition(m_view->GetHeightScale(), m_factor));
    }
    {
        const QSignalBlocker block(m_distance);
        m_distance->setValue(int(-m_view->GetTranslationZ()));
    }
    SetQuantitySlider();
    // There is no return between setting the wait cursor and here, so it is always restored.
    QApplication::restoreOverrideCursor();
    EnableButtons();
    ShowStatus();
}

void CDlg3D_IR::OnPicture() {
    if (!m_view->HasSurface())
        return;
    m_view->update();
    CxImage picture;
    // The new document is made only when the capture succeeds and a handler is set.
    if (!m_view->CaptureImage(picture) || !newPictureDoc)
        return;
    newPictureDoc(&picture, m_view->GetTitle(), m_view->GetScaleMinimum(),
                  m_view->GetScaleMaximum(), m_view->GetPalette());
}

void CDlg3D_IR::closeEvent(QCloseEvent* event) {
    // The close is refused and the window only hidden, so the dialog and its surface remain for
    // the next time it is shown.
    event->ignore();
    hide();
    theApp.RedrawActiveFrame();
}
