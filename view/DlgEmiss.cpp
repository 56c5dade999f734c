/*
 * Builds the shot-parameter dialog and drives ShotParamModel in m_data. Typing in either field
 * re-validates through UpdateOk. The restore box may replace both fields with values from the
 * model, and the apply-all box writes its state straight into the model. OnOK has the model check
 * the typed values first. Then, with a wait cursor and disabled buttons, it recalculates every
 * document of the template or only the active one, and log lines and progress come back through a
 * Sink of callbacks. After a successful run the dialog closes after one or two timed pauses, whose
 * length SetPauseMs sets for every instance.
 */
#include "view/DlgEmiss.h"

#include "app/controls/EditText.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "platform/thalix/IrLib.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {
// Length of each closing pause in milliseconds, shared by all DlgEmiss instances.
int g_pauseMs = 500;

QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}

// With a null document only the image is set, and title, busy and updateViews keep their defaults;
// updateViews holds the document pointer itself.
ShotParamModel::Target TargetOf(CQuvaDoc* doc, CxImage* image) {
    ShotParamModel::Target t;
    t.image = image;
    if (doc) {
        t.title = doc->GetTitle();
        t.busy = doc->IsBusy();
        t.updateViews = [doc] { doc->UpdateAllViews(nullptr, 0); };
    }
    return t;
}
} // namespace

void DlgEmiss::SetPauseMs(int ms) {
    g_pauseMs = ms;
}

DlgEmiss::DlgEmiss(QWidget* parent) : ControlDialog(parent) {
    auto* grid = new QGridLayout(this);
    auto* emissLabel = new QLabel(this);
    auto* backLabel = new QLabel(this);
    m_hint = new QLabel(this);
    auto* unit = new QLabel(this);
    m_emissivity = new QLineEdit(this);
    m_background = new QLineEdit(this);
    m_restore = new QCheckBox(this);
    m_applyAll = new QCheckBox(this);
    m_progress = new QProgressBar(this);
    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    // Four text lines tall, plus the frame on both sides and an 8-pixel margin.
    m_log->setFixedHeight(m_log->fontMetrics().lineSpacing() * 4 + 2 * m_log->frameWidth() + 8);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_ok->setDefault(true);

    grid->addWidget(emissLabel, 0, 0);
    grid->addWidget(m_emissivity, 0, 1);
    grid->addWidget(backLabel, 1, 0);
    grid->addWidget(m_background, 1, 1);
    grid->addWidget(unit, 1, 2);
    grid->addWidget(m_hint, 2, 0, 1, 3);
    grid->addWidget(m_log, 3, 0, 1, 3);
    grid->addWidget(m_restore, 4, 0, 1, 3);
    grid->addWidget(m_applyAll, 5, 0, 1, 3);
    grid->addWidget(m_progress, 6, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    grid->addLayout(buttons, 7, 0, 1, 3);

    // Maps each dialog id to its widget, for Control(id).
    m_controls = {{IdEmissLabel, emissLabel},
                  {IdBackLabel, backLabel},
                  {IdHint, m_hint},
                  {IdUnit, unit},
                  {IdEmissivity, m_emissivity},
                  {IdBackground, m_background},
                  {IdRestore, m_restore},
                  {IdApplyAll, m_applyAll},
                  {IdProgress, m_progress},
                  {IdLog, m_log},
                  {IdOk, m_ok},
                  {IdCancel, m_cancel}};

    connect(m_emissivity, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_background, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(m_restore, &QCheckBox::clicked, this, [this](bool on) { OnRestore(on); });
    // The flag goes into the model at once, because OnOK reads m_data.m_applyAll to choose between
    // one image and all.
    connect(m_applyAll, &QCheckBox::clicked, this, [this](bool on) {
        m_data.m_applyAll = on;
        UpdateOk();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgEmiss::OnInitDialog() {
    setWindowTitle(Text(328));
    static_cast<QLabel*>(Control(IdEmissLabel))->setText(Text(322));
    static_cast<QLabel*>(Control(IdBackLabel))->setText(Text(323));
    m_hint->setText(Text(324));
    // The unit label comes from dllVar rather than from the string resources.
    static_cast<QLabel*>(Control(IdUnit))->setText(QString::fromUtf8(dllVar.unitText));
    m_restore->setText(Text(329));
    m_applyAll->setText(Text(330));
    m_ok->setText(Text(202));
    m_cancel->setText(Text(201));
    // The bar stays hidden until OK is pressed.
    m_progress->hide();
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    // Open works from the active image and returns both field texts and whether they may be
    // edited.
    ShowEdits(m_data.Open(theApp.GetActiveImage()));
    // The hint occupies the log's place until an apply-all run or a failed single run shows the
    // log.
    m_log->hide();
    m_hint->show();
    m_applyAll->setChecked(m_data.m_applyAll);
    UpdateOk();
}

void DlgEmiss::ShowEdits(const ShotParamModel::Edits& edits) {
    {
        // Signals are blocked so that setting one field does not validate a half-updated pair;
        // every caller runs UpdateOk afterwards.
        const QSignalBlocker a(m_emissivity), b(m_background);
        m_emissivity->setText(QString::fromStdString(edits.emissivity));
        m_background->setText(QString::fromStdString(edits.background));
    }
    m_emissivity->setEnabled(edits.enabled);
    m_background->setEnabled(edits.enabled);
}

void DlgEmiss::UpdateOk() {
    m_ok->setEnabled(
        m_data.IsValid(m_emissivity->text().toStdString(), m_background->text().toStdString()));
}

void DlgEmiss::OnRestore(bool on) {
    ShotParamModel::Edits edits;
    // The fields change only when ToggleRestore returns true, but the OK state is refreshed either
    // way.
    if (m_data.ToggleRestore(on, theApp.GetActiveImage(), edits))
        ShowEdits(edits);
    UpdateOk();
}

void DlgEmiss::Log(const std::string& text) {
    std::string line = text;
    // Only one trailing '\n' is removed; any '\r' or further newlines stay in the line.
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    AppendEditText(m_log, "%s", line.c_str());
}

void DlgEmiss::OnOK() {
    // The bar is shown before the checks and stays visible even when a check returns early.
    m_progress->show();
    switch (
        m_data.ReadForOk(m_emissivity->text().toStdString(), m_background->text().toStdString())) {
    case ShotParamModel::OkCheck::BackgroundOutOfRange:
        // After an out-of-range warning the dialog stays open with the typed values, so the user
        // can correct them.
        ShowMessageBox(ShotParamModel::BackgroundRangeMessage(), MB_OK | MB_ICONWARNING);
        return;
    case ShotParamModel::OkCheck::EmissivityOutOfRange:
        ShowMessageBox(ShotParamModel::EmissivityRangeMessage(), MB_OK | MB_ICONWARNING);
        return;
    case ShotParamModel::OkCheck::Unchanged:
        // Nothing is recalculated; the fields are reset to the model's own values and the dialog
        // stays open.
        ShowEdits(m_data.OwnEdits());
        UpdateOk();
        return;
    case ShotParamModel::OkCheck::Run:
        break;
    }
    // Each path must restore this cursor exactly once: apply-all restores it right after
    // RecalcAll, a failed single run restores it before returning, and a successful single run
    // restores it in the first pause.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    ShotParamModel::Sink sink;
    sink.log = [this](const std::string& line) { Log(line); };
    sink.progress = [this](int percent) {
        m_progress->setValue(percent);
        // repaint draws the bar at once instead of scheduling a paint event.
        m_progress->repaint();
    };
    if (m_data.m_applyAll) {
        // During apply-all the log replaces the hint, and both check boxes are hidden so they
        // cannot be changed.
        m_log->show();
        m_hint->hide();
        m_restore->hide();
        m_applyAll->hide();
        std::vector<ShotParamModel::Target> targets;
        // Without a document template the list stays empty and RecalcAll gets no targets.
        if (theApp.m_pDocTemplate)
            for (CQuvaDoc* doc : theApp.m_pDocTemplate->GetDocuments())
                targets.push_back(TargetOf(doc, doc->GetImage()));
        // The result is not checked: after an apply-all run the dialog always closes after one
        // pause.
        m_data.RecalcAll(targets, sink);
        QApplication::restoreOverrideCursor();
        EndAfterPauses(1);
        return;
    }
    // A false result re-enables both buttons, so the user can change the values or cancel.
    if (!m_data.RecalcOne(TargetOf(theApp.GetActiveDoc(), theApp.GetActiveImage()), sink)) {
        // Why it was not done is in the log.
        m_log->show();
        QApplication::restoreOverrideCursor();
        m_ok->setEnabled(true);
        m_cancel->setEnabled(true);
        UpdateOk();
        return;
    }
    // Two pauses: the wait cursor stays up through the first, and the dialog accepts after 2 ×
    // g_pauseMs (1000 ms at the default of 500).
    EndAfterPauses(2);
}

void DlgEmiss::EndAfterPauses(int pauses) {
    // The full bar stays in view a moment; the buttons stay disabled meanwhile.
    QPointer<DlgEmiss> guard(this);
    // The guard becomes null if the dialog is destroyed before the timer fires, and the callback
    // then does nothing.
    QTimer::singleShot(g_pauseMs, this, [guard, pauses] {
        if (!guard)
            return;
        if (pauses > 1) {
            QApplication::restoreOverrideCursor();
            // Each pause re-arms the timer with one pause fewer; only the last one accepts.
            guard->EndAfterPauses(pauses - 1);
            return;
        }
        guard->accept();
    });
}
