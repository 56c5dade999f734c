/*
 * The video control window for the active document: play and step buttons, a frame slider,
 * seven-segment clock and frame counters, a still-image save and an AVI export toggle. Each action
 * goes through the active document or the m_ops callbacks. UpdateControls then rebuilds a
 * VideoDlgModel from the document and copies it into every control. Holding the next or previous
 * button starts a 100 ms timer whose ticks step further the longer the button is held.
 * m_updatingSlider keeps programmatic slider moves from being taken as user seeks.
 */
#include "palette/CDlgVideo.h"

#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"
#include "app/core/Utilities.h"
#include "document/CQuvaDoc.h"
#include "palette/SevenSegment.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cstdio>

namespace {
// Dialog units of the window's template to pixels.
QRect Du(int x, int y, int w, int h) {
    // Scales x by 3/2 and y by 13/8 with integer division: the 148x136 template becomes 222x221
    // pixels.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// Expects a format taking two strings then an int; output past 1199 characters is cut off by
// snprintf.
std::string Format(const char* format, const std::string& a, const std::string& b, int n) {
    char text[1200];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str(), n);
    return text;
}
} // namespace

CDlgVideo::CDlgVideo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dialog5006"));
    setWindowTitle(QStringLiteral("Video Edit"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // The controls' height; the width grows with the title (the file's name) as
    // far as the screen allows.
    const QSize size = Du(0, 0, 148, 136).size();
    setFixedHeight(size.height());
    setMinimumWidth(size.width());
    resize(size);

    // Each button is named "button<id>", which is how Button finds it again, and keeps its icon
    // number as a property.
    auto button = [this](int id, QRect r, int icon, const char* tip, const char* text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setGeometry(r);
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(icon)));
        b->setProperty("iconId", icon);
        b->setToolTip(QString::fromUtf8(tip));
        if (text) {
            b->setText(QString::fromUtf8(text));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return b;
    };
    m_play = button(kPlay, Du(3, 4, 33, 25), 31360, "PLAY", nullptr);
    m_first = button(kFirst, Du(3, 60, 33, 14), 31356, "Primo Frame", nullptr);
    m_prev = button(kPrev, Du(39, 60, 33, 14), 31357, "Frame precedente", nullptr);
    m_next = button(kNext, Du(75, 60, 33, 14), 31361, "Frame successivo", nullptr);
    m_last = button(kLast, Du(112, 60, 33, 14), 31362, "Ultimo Frame", nullptr);
    m_save = button(kSave, Du(3, 102, 65, 19), 891, "Salva l'immagine attuale", "Salva Img");
    m_save->setIconSize(QSize(16, 16));
    m_export = button(kExport, Du(80, 102, 65, 19), 870, "EXP AVI", "Export AVI");
    m_export->setCheckable(true);
    // Pressed while an export runs.
    QIcon exportIcon(QStringLiteral(":/icons/870.svg"));
    exportIcon.addFile(QStringLiteral(":/icons/869.svg"), {}, QIcon::Normal, QIcon::On);
    m_export->setIcon(exportIcon);

    m_clock = new CDigitalClock(this);
    m_clock->setObjectName(QStringLiteral("clock%1").arg(kClock));
    m_clock->setGeometry(Du(50, 4, 95, 25));
    m_number = new CDigitalCounter(this);
    m_number->setObjectName(QStringLiteral("counter%1").arg(kFrameNumber));
    m_number->setGeometry(Du(3, 33, 69, 25));
    m_countDisplay = new CDigitalCounter(this);
    m_countDisplay->setObjectName(QStringLiteral("counter%1").arg(kFrameCount));
    m_countDisplay->setGeometry(Du(76, 33, 69, 25));

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("slider%1").arg(kSlider));
    m_slider->setGeometry(Du(0, 80, 144, 15));
    m_slider->setRange(0, 100);
    m_slider->setTickPosition(QSlider::TicksBothSides);
    m_slider->setTickInterval(5);
    m_slider->setSingleStep(5);
    m_slider->setPageStep(10);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusBar"));
    m_status->setGeometry(0, height() - 20, width(), 20);
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);

    m_clock->Setup(3, 3, 5, 1);
    m_number->Setup(1, 1, 3, 2);
    m_countDisplay->Setup(1, 1, 3, 2);
    SetDisplayColour(VideoDlgModel::kPausedColour);
    m_clock->SetMode(3);
    m_number->SetOffset(1);
    // The counters read m_index and m_count through these pointers, so UpdateControls only assigns
    // them and repaints.
    m_number->SetSource(&m_index);
    m_countDisplay->SetSource(&m_count);

    connect(m_play, &QToolButton::clicked, this, &CDlgVideo::OnPlay);
    connect(m_first, &QToolButton::clicked, this, &CDlgVideo::OnFirst);
    connect(m_prev, &QToolButton::clicked, this, &CDlgVideo::OnPrev);
    connect(m_next, &QToolButton::clicked, this, &CDlgVideo::OnNext);
    connect(m_last, &QToolButton::clicked, this, &CDlgVideo::OnLast);
    connect(m_save, &QToolButton::clicked, this, &CDlgVideo::OnSave);
    connect(m_export, &QToolButton::clicked, this, &CDlgVideo::OnExport);
    // A press starts stepping that speeds up while held; the click that
    // ends a short press steps one frame.
    connect(m_next, &QToolButton::pressed, this, [this] { StartHold(1); });
    connect(m_prev, &QToolButton::pressed, this, [this] { StartHold(-1); });
    connect(m_next, &QToolButton::released, this, &CDlgVideo::StopHold);
    connect(m_prev, &QToolButton::released, this, &CDlgVideo::StopHold);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_updatingSlider)
            OnSliderMoved(v);
    });
    // Every 100 ms tick passes HoldTick the time since the press, from which the model derives the
    // step size.
    m_hold.setInterval(100);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        double elapsed = 0.0;
        PerfElapsedMs(m_holdStart, elapsed);
        HoldTick(elapsed);
    });
    UpdateControls();
}

QAbstractButton* CDlgVideo::Button(int id) const {
    for (QToolButton* b : {m_play, m_first, m_prev, m_next, m_last, m_export, m_save})
        if (b->objectName() == QStringLiteral("button%1").arg(id))
            return b;
    return nullptr;
}

QString CDlgVideo::StatusText() const {
    return FittedFullText(m_status);
}

void CDlgVideo::SetDisplayColour(std::uint32_t colour) {
    if (colour == m_displayColour)
        return;
    m_displayColour = colour;
    m_clock->SetColors(colour, VideoDlgModel::kUnlitColour, 0);
    m_number->SetColors(colour, VideoDlgModel::kUnlitColour, 0);
    m_countDisplay->SetColors(colour, VideoDlgModel::kUnlitColour, 0);
}

void CDlgVideo::UpdateControls() {
    const CQuvaDoc* doc = theApp.GetActiveDoc();
    // The whole model is rebuilt from the active document on every call; m_model.state and
    // interval are read later by OnPlay and HoldTick.
    m_model = VideoDlgModel::From(doc);
    const VideoDlgModel& m = m_model;
    SetRunTimeText(m_status, QString::fromStdString(m.status));
    m_index = m.index;
    m_count = m.count;
    for (QToolButton* b : {m_first, m_prev, m_next, m_last})
        b->setEnabled(m.stepEnabled);
    m_play->setEnabled(m.playEnabled);
    m_play->setIcon(QIcon(m.showPause ? QStringLiteral(":/icons/31358.svg")
                                      : QStringLiteral(":/icons/31360.svg")));
    m_play->setToolTip(m.showPause ? QStringLiteral("PAUSE") : QStringLiteral("PLAY"));
    m_slider->setEnabled(m.sliderEnabled);
    m_export->setEnabled(m.exportEnabled);
    m_export->setChecked(m.exportPressed);
    m_save->setEnabled(m.saveEnabled);
    SetDisplayColour(m.colour);
    m_clock->SetTime(m.clockSeconds);
    // The flag makes the valueChanged lambda ignore this setValue, so refreshing the slider never
    // triggers a seek back into the document.
    m_updatingSlider = true;
    m_slider->setValue(m.sliderPos);
    m_updatingSlider = false;
    m_number->update();
    m_countDisplay->update();
    setWindowTitle(QString::fromStdString(m.caption));
}

void CDlgVideo::ViewCommand(int id) {
    // The controls are refreshed even when no command callback is set.
    if (m_ops.command)
        m_ops.command(id);
    UpdateControls();
}

void CDlgVideo::OnPlay() {
    // Sends one of two commands, depending on whether the model's state is playing.
    ViewCommand(m_model.state == VideoDlgModel::kPlaying ? 31358 : 31360);
}
void CDlgVideo::OnFirst() {
    ViewCommand(31356);
}
void CDlgVideo::OnPrev() {
    ViewCommand(31357);
}
void CDlgVideo::OnNext() {
    ViewCommand(31361);
}
void CDlgVideo::OnLast() {
    ViewCommand(31362);
}

void CDlgVideo::OnSave() {
    if (CQuvaDoc* doc = theApp.GetActiveDoc())
        doc->OnSnapshot();
}

void CDlgVideo::OnExport() {
    CQuvaDoc* doc = theApp.GetActiveDoc();
    // For a document without the SVT check, the click only resets the controls, undoing the
    // button's own toggle.
    if (!doc || !doc->IsSVT()) {
        UpdateControls();
        return;
    }
    // Reports the closed file and its frame count; with fewer than 1 frame the text stays empty
    // and the status is cleared.
    auto closed = [this, doc](int n) {
        char text[700] = "";
        if (n >= 1)
            std::snprintf(text, sizeof text, "CLOSE %s - %d frame saved",
                          CFileName(doc->GetExportPath()).GetFileName().c_str(), n);
        SetRunTimeText(m_status, QString::fromUtf8(text));
    };
    // When no export runs, one is started. If it is then running, the status shows its file, codec
    // and rate. If it started but is already off, the result is reported as closed. If it did not
    // start, an error box is shown.
    if (!doc->IsAviExportOn()) {
        const bool started = doc->StartAviExport();
        if (doc->IsAviExportOn()) {
            const CAVItool& t = doc->AviTool();
            SetRunTimeText(m_status,
                           QString::fromStdString(Format("EXP: %s - %s %d fps",
                                                         CFileName(t.GetPath()).GetFileName(),
                                                         t.GetCodec(), t.GetFrameRate())));
        } else if (started) {
            // Ended at the frame it starts with (the compressor choice cancelled).
            closed(doc->GetExportFrames());
        } else {
            const CAVItool& t = doc->AviTool();
            ShowMessageBox(Format("Errore in creazione file AVI %s codec:%s %d fps\n"
                                  "Modificare il codec in configurazione",
                                  t.GetPath(), t.GetCodec(), t.GetFrameRate()),
                           MB_OK);
        }
    } else {
        closed(doc->StopAviExport());
    }
    // The button mirrors the document's export state whatever path was taken.
    m_export->setChecked(doc->IsAviExportOn());
}

void CDlgVideo::OnSliderMoved(int position) {
    const CQuvaDoc* doc = theApp.GetActiveDoc();
    // Seeks only in an SVT or AVI document with more than one frame and a goToFrame callback;
    // controls refresh only when the seek succeeds.
    if (!doc || !(doc->IsSVT() || doc->IsAVI()) || m_count <= 1 || !m_ops.goToFrame)
        return;
    if (m_ops.goToFrame(VideoDlgModel::FrameOfSlider(position, m_count)))
        UpdateControls();
}

void CDlgVideo::StartHold(int direction) {
    m_holdDirection = direction;
    PerfCounterNow(m_holdStart);
    m_hold.start();
}

void CDlgVideo::StopHold() {
    m_hold.stop();
}

void CDlgVideo::HoldTick(double elapsedMs) {
    if (m_count <= 0)
        return;
    // Clamps the next frame into 0..count-1 and stops the timer at either end. At index 8 of 10
    // with a step of 3 forward, 11 becomes 9 and holding stops; landing exactly on the last frame
    // stops it too.
    const int step = VideoDlgModel::HoldStep(elapsedMs, m_model.interval);
    long next = long(m_index) + long(step) * m_holdDirection;
    if (next >= m_count - 1) {
        next = m_count - 1;
        StopHold();
    } else if (next < 0) {
        next = 0;
        StopHold();
    }
    m_index = int(next);
    const CQuvaDoc* doc = theApp.GetActiveDoc();
    if (doc && (doc->IsSVT() || doc->IsAVI()) && m_ops.goToFrame)
        m_ops.goToFrame(m_index);
    UpdateControls();
}

void CDlgVideo::closeEvent(QCloseEvent* event) {
    // A running export is ended before the window hides, and the hold timer is stopped.
    if (CQuvaDoc* doc = theApp.GetActiveDoc(); doc && doc->IsAviExportOn())
        OnExport();
    StopHold();
    // Only hidden: the frame keeps the window for its next showing.
    event->ignore();
    hide();
    theApp.RedrawActiveFrame();
}
