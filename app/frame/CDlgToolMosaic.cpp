// The mosaic page of the tool window: its controls, and what the page's
// logic (view/MosaicPage) asks of the window and the program.
#include "app/frame/CDlgTool.h"

#include "app/controls/FittedText.h"

#include "app/core/BaseApp.h"
#include "app/core/MatrixFile.h"
#include "app/core/MessageBox.h"
#include "browser/DlgGetMatrix.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "document/Project.h"
#include "platform/thalix/CxImage.h"
#include "view/CImagePreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Template positions are dialog units, as in the rest of the window.
QRect Dlu(int x, int y, int w, int h) {
    // Converts dialog units to pixels with fixed factors, 3/2 across and 7/4 down, using integer
    // division. For example, Dlu(137, 0, 133, 14) gives x 205, y 0, width 199 and height 24.
    return QRect(x * 3 / 2, y * 7 / 4, w * 3 / 2, h * 7 / 4);
}

// The spin buttons beside the position edits, in the edits' order x, y,
// scale, rotation: range, step of the up arrow, decimals.
struct SpinRule {
    // StepTileEdit looks up a row by the edit's index and clamps the stepped value to [low, high].
    // The step is multiplied by the arrow's direction, +1 for up and -1 for down, so the y row's
    // negative step makes its up arrow lower the value.
    double low, high, step;
    int decimals;
};
// Indexed 0 to 3 in the same order as m_tileEdits and as the pairs in m_tileSpins.
constexpr SpinRule kSpins[4] = {
    {0, 2000, 1, 0},     // 1402 beside the x offset
    {0, 2000, -1, 0},    // 1612 beside the y offset (rows count down)
    {0.4, 1.6, 0.01, 2}, // 1634 beside the scale
    {-90, 90, 1, 0},     // 1543 beside the rotation
};

} // namespace

// Builds the page's widgets once, all as children of the window, and leaves them hidden. The
// connected lambdas call m_mosaic, so it has to exist before any of these controls can be used.
void CDlgTool::BuildMosaicControls() {
    m_mosaicModeButton = new QToolButton(this);
    m_mosaicModeButton->setObjectName(QStringLiteral("button1293"));
    m_mosaicModeButton->setGeometry(Dlu(137, 0, 133, 14));
    m_mosaicModeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_mosaicModeButton, &QToolButton::clicked, this, [this] { OnMosaicModeButton(); });

    m_edgeCheck = new QCheckBox(QString::fromStdString(theApp.LoadResString(420)), this);
    m_edgeCheck->setGeometry(Dlu(273, 1, 68, 10));
    // Fires only on a user click; the page reads the state back through EdgeBlendChecked.
    connect(m_edgeCheck, &QCheckBox::clicked, this, [this] { m_mosaic->OnEdgeBlend(); });

    m_fileLabel = new QLabel(QStringLiteral("File :"), this);
    m_fileLabel->setGeometry(Dlu(4, 3, 16, 8));
    m_mosaicCombo = new QComboBox(this);
    m_mosaicCombo->setObjectName(QStringLiteral("combo1407"));
    m_mosaicCombo->setGeometry(Dlu(22, 0, 111, 12));
    // activated is emitted only for a user's pick, not for setCurrentIndex, so SetEntries and
    // SelectEntry do not reach OnSelchangeFile.
    connect(m_mosaicCombo, &QComboBox::activated, this, [this] { m_mosaic->OnSelchangeFile(); });

    for (std::size_t i = 0; i < 2; ++i) {
        m_mosaicPreviews[i] = new CImagePreview(this);
        m_mosaicPreviews[i]->setGeometry(Dlu(i == 0 ? 1 : 137, 14, 133, 96));
    }
    // Only the left preview reports zooms, and only its kZoom notifications are passed on as a
    // crop change.
    connect(m_mosaicPreviews[0], &CImagePreview::notify, this, [this](const PreviewNotify& n) {
        if (n.code == PreviewNotify::kZoom)
            m_mosaic->OnCropChanged(n.zoomIndex, n.rect);
    });

    // The fifth label belongs to the transparency slider. Its y of 12 places the "Y offset" row
    // above the "X offset" row.
    const char* labels[5] = {"X offset :", "Y offset :", "Scala :", "Rot :", "Tr:"};
    const int labelY[5] = {31, 12, 49, 67, 86};
    for (std::size_t i = 0; i < 5; ++i) {
        m_tileLabels[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        m_tileLabels[i]->setGeometry(Dlu(272, labelY[i] + 2, 30, 8));
    }
    // Edits 1205 (x), 1210 (y), 1031 (scale), 1564 (rotation).
    const int editY[4] = {31, 12, 49, 67};
    for (std::size_t i = 0; i < 4; ++i) {
        m_tileEdits[i] = new QLineEdit(this);
        m_tileEdits[i]->setGeometry(Dlu(302, editY[i], 30, 12));
        // textEdited fires for typing but not for setText. That is why StepTileEdit calls
        // OnChangeTileEdit itself and why SetPositionEdits does not trigger it.
        connect(m_tileEdits[i], &QLineEdit::textEdited, this,
                [this] { m_mosaic->OnChangeTileEdit(); });
        for (int d = 0; d < 2; ++d) {
            auto* spin = new QToolButton(this);
            spin->setArrowType(d == 0 ? Qt::UpArrow : Qt::DownArrow);
            spin->setAutoRaise(true);
            spin->setGeometry(Dlu(332, editY[i] + d * 6, 8, 6));
            const int which = int(i);
            const int direction = d == 0 ? 1 : -1;
            connect(spin, &QToolButton::clicked, this,
                    [this, which, direction] { StepTileEdit(which, direction); });
            // Stored as edit index * 2 + arrow, with 0 for up and 1 for down. For example, the
            // scale edit's down arrow is at index 5.
            m_tileSpins[i * 2 + std::size_t(d)] = spin;
        }
    }
    m_transparencySlider = new QSlider(Qt::Horizontal, this);
    m_transparencySlider->setGeometry(Dlu(288, 86, 51, 15));
    m_transparencySlider->setRange(0, 100);
    m_transparencySlider->setTickInterval(5);
    m_transparencySlider->setSingleStep(5);
    m_transparencySlider->setPageStep(10);
    // Values are passed on only while the mosaic page is the current one. ShowMosaicControls also
    // blocks this signal when it syncs the slider from the page.
    connect(m_transparencySlider, &QSlider::valueChanged, this, [this](int value) {
        if (m_nPage == tool::kPageMosaic)
            m_mosaic->OnTransparency(value);
    });

    m_mosaicTimer = new QTimer(this);
    // Single-shot, so each StartTimer gives one OnTimer call, and a new start replaces a pending
    // one.
    m_mosaicTimer->setSingleShot(true);
    connect(m_mosaicTimer, &QTimer::timeout, this,
            [this] { m_mosaic->OnTimer(mosaicpage::kTimerId); });
    ShowMosaicControls(false);
}

void CDlgTool::ShowMosaicControls(bool show) {
    // Called before BuildMosaicControls has run; the combo is the marker that the controls exist.
    if (!m_mosaicCombo)
        return; // not built yet
    // The position edits, their spins, their labels and the slider appear only in a mode other
    // than insert, and only when the page is shown.
    const bool edit = show && MosaicMode() != tool::kMosaicInsert;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_mosaicModeButton, m_edgeCheck, m_fileLabel,
                                         m_mosaicCombo, m_mosaicPreviews[0], m_mosaicPreviews[1]})
        w->setVisible(show);
    // The page text is shown here but never hidden by this method.
    if (show)
        m_pageText->show();
    for (QLabel* l : m_tileLabels)
        l->setVisible(edit);
    for (QLineEdit* e : m_tileEdits)
        e->setVisible(edit);
    for (QToolButton* b : m_tileSpins)
        b->setVisible(edit);
    m_transparencySlider->setVisible(edit);
    if (!show)
        return;
    const int mode = MosaicMode();
    // Mode 9, mode 10 and any other mode each have their own icon resource.
    m_mosaicModeButton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg")
                                          .arg(mode == 9    ? 1581
                                               : mode == 10 ? 2251
                                                            : 3267)));
    if (mode == tool::kMosaicInsert) {
        m_mosaicModeButton->setText(QString::fromStdString(theApp.LoadResString(404)));
        m_mosaicModeButton->setToolTip(QString::fromStdString(theApp.LoadResString(405)));
    } else if (mode == tool::kMosaicMove) {
        m_mosaicModeButton->setText(QString::fromStdString(theApp.LoadResString(410)));
        m_mosaicModeButton->setToolTip(QString::fromStdString(theApp.LoadResString(411)));
    } else {
        m_mosaicModeButton->setText(QStringLiteral("Inserimento punti di riferimento"));
        m_mosaicModeButton->setToolTip(QStringLiteral("Aggiungi un punto di riferimento"));
    }
    if (edit) {
        // Blocked so that putting the stored transparency on the slider is not sent back through
        // OnTransparency as a change.
        const QSignalBlocker block(m_transparencySlider);
        m_transparencySlider->setValue(int(m_mosaic->GetMosaicTransparency()));
    }
}

void CDlgTool::EnableMosaicControls(bool on) {
    if (!m_mosaicCombo)
        return;
    // The insert mode has none of them but the edge check box, always usable.
    const bool enable = MosaicMode() == tool::kMosaicInsert || on;
    // In insert mode enable is always true, so a false from the page dims nothing there.
    m_edgeCheck->setEnabled(enable);
    for (QLabel* l : m_tileLabels)
        l->setEnabled(enable);
    for (QLineEdit* e : m_tileEdits)
        e->setEnabled(enable);
    for (QToolButton* b : m_tileSpins)
        b->setEnabled(enable);
}

// Steps one position edit by its rule, rewrites it with the rule's decimals, then reports the
// change as if typed. For example, scale "1.58" up gives 1.59 and is written "1.59". Scale "1.60"
// up clamps to 1.6 and is written "1.60". Rotation "-90" down stays "-90". Text with no number
// reads as 0, so an empty y edit stepped down becomes "1".
void CDlgTool::StepTileEdit(int which, int direction) {
    // A spin click arms the edits: the step is the user's edit.
    m_mosaic->ArmEdits();
    const SpinRule& r = kSpins[which];
    QLineEdit* edit = m_tileEdits[std::size_t(which)];
    const double now = std::strtod(edit->text().toUtf8().constData(), nullptr);
    const double next = std::clamp(now + r.step * direction, r.low, r.high);
    char text[64];
    // "%.0f" rounds to a whole number, so a typed "12.7" stepped up on x becomes "14".
    std::snprintf(text, sizeof text, r.decimals == 0 ? "%.0f" : "%.2f", next);
    edit->setText(QString::fromLatin1(text));
    m_mosaic->OnChangeTileEdit();
}

void CDlgTool::BeginMosaicEdit() {
    // The flags are pushed only on the change from off to on. The views are redrawn on every call.
    if (!m_flags.mosaicEditOn) {
        m_flags.mosaicEditOn = 1;
        PushFlags();
    }
    theApp.UpdateAllDocViews();
}

void CDlgTool::EndMosaicEdit() {
    // Does nothing when no edit is active, so repeated calls are harmless.
    if (!m_flags.mosaicEditOn)
        return;
    m_flags.mosaicEditOn = 0;
    PushFlags();
    // Any rebuild the page has pending is cancelled as the edit ends.
    m_mosaic->CancelRebuild();
    theApp.UpdateAllDocViews();
}

void CDlgTool::OnMosaicModeButton() {
    // The mode changes first, so ShowPage and RefreshMosaicPage lay out and fill the page for the
    // new mode.
    m_mosaic->CycleMode();
    BeginMosaicEdit();
    ShowPage();
    RefreshMosaicPage();
}

void CDlgTool::RefreshMosaicPage() {
    m_mosaic->RefreshPage();
}

void CDlgTool::SetMosaicImage(CQuvaDoc* doc, CxImage* image) {
    m_mosaic->SetMosaicImage(doc, image);
    // The controls are re-shown only when the mosaic page is current; otherwise the image waits in
    // the page logic.
    if (m_nPage == tool::kPageMosaic)
        ShowMosaicControls(true);
}

// --- MosaicPageHost ----------------------------------------------------------

void CDlgTool::SetEntries(const std::vector<std::string>& names, int selected) {
    // No combo signals fire while the list is replaced and the selection is set.
    const QSignalBlocker block(m_mosaicCombo);
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    // Long file names are shortened in the box rather than widen the page.
    SetRunTimeItems(m_mosaicCombo, items);
    // A selected value of -1 leaves the box with no current item.
    m_mosaicCombo->setCurrentIndex(selected);
}

int CDlgTool::SelectedEntry() const {
    return m_mosaicCombo->currentIndex();
}

std::string CDlgTool::EntryText(int index) const {
    // Read through RunTimeItemText, the counterpart of SetRunTimeItems, rather than from the box's
    // shown text.
    return RunTimeItemText(m_mosaicCombo, index).toStdString();
}

int CDlgTool::EntryCount() const {
    return m_mosaicCombo->count();
}

void CDlgTool::SelectEntry(int index) {
    const QSignalBlocker block(m_mosaicCombo);
    m_mosaicCombo->setCurrentIndex(index);
}

std::array<std::string, 4> CDlgTool::PositionEdits() const {
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < 4; ++i)
        texts[i] = m_tileEdits[i]->text().toStdString();
    return texts;
}

void CDlgTool::SetPositionEdits(const std::array<std::string, 4>& texts) {
    for (std::size_t i = 0; i < 4; ++i)
        m_tileEdits[i]->setText(QString::fromStdString(texts[i]));
}

void CDlgTool::SetPageText(const std::string& text) {
    m_pageText->setText(QString::fromStdString(text));
}

bool CDlgTool::EdgeBlendChecked() const {
    return m_edgeCheck->isChecked();
}

void CDlgTool::ShowFile(const std::string& path) {
    // The left preview gets the file's thermal data with index -1, the right one the same file as
    // a picture. Both are repainted.
    m_mosaicPreviews[0]->SetThermalFile(path, -1);
    m_mosaicPreviews[1]->SetImageFile(path);
    m_mosaicPreviews[0]->update();
    m_mosaicPreviews[1]->update();
}

void CDlgTool::ShowComponent(const std::string& path, const RECT& crop, const RECT& area,
                             long index) {
    // Unlike ShowFile, the left preview is zoomed to crop within area for the given component
    // index.
    m_mosaicPreviews[0]->SetThermalFileZoom(path, crop, area, int(index));
    m_mosaicPreviews[1]->SetImageFile(path);
    m_mosaicPreviews[0]->update();
    m_mosaicPreviews[1]->update();
}

void CDlgTool::ClearPreviews() {
    m_mosaicPreviews[0]->Clear();
    m_mosaicPreviews[1]->Clear();
}

void CDlgTool::StartTimer(int ms) {
    m_mosaicTimer->start(ms);
}

void CDlgTool::StopTimer() {
    m_mosaicTimer->stop();
}

void CDlgTool::ShowMessage(const std::string& text) {
    ShowMessageBox(text);
}

void CDlgTool::SetWaitCursor(bool wait) {
    // m_waitCursors counts the overrides this window has pushed. A "false" with none pending is
    // ignored, so it never pops a cursor set by others.
    if (wait) {
        ++m_waitCursors;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitCursors > 0) {
        --m_waitCursors;
        QApplication::restoreOverrideCursor();
    }
}

void CDlgTool::RedrawActiveFrame() {
    theApp.RedrawActiveFrame();
}

CQuvaDoc* CDlgTool::ActiveDoc() const {
    return theApp.GetActiveDoc();
}

bool CDlgTool::IsOpen(const CQuvaDoc* doc) const {
    // A document counts as open only while the template still lists it. A pointer to a closed
    // document, or no template at all, gives false.
    if (!doc || !theApp.m_pDocTemplate)
        return false;
    const std::vector<CQuvaDoc*> docs = theApp.m_pDocTemplate->GetDocuments();
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
}

CQuvaDoc* CDlgTool::NewDocument() {
    // The template numbers its documents itself.
    return theApp.m_pDocTemplate ? theApp.m_pDocTemplate->CreateNewDocument() : nullptr;
}

void CDlgTool::CloseDocument(CQuvaDoc* doc) {
    if (doc)
        doc->OnCloseDocument();
}

Project* CDlgTool::CurrentProject() const {
    return theApp.m_project.get();
}

// Fills the dialog with the files and the layout's columns, lines and type. The layout always
// keeps the dialog's settings, which are also saved to the configuration. Its cells are emptied in
// every case and refilled only on Accepted, so a cancel leaves the layout with no cells.
void CDlgTool::RunNewMosaicDialog(const std::vector<std::string>& paths, MatrixFile& layout) {
    DlgGetMatrix dialog(this);
    dialog.m_inputFiles = paths;
    dialog.m_matrix.SetCol(layout.GetCol());
    dialog.m_matrix.SetLine(layout.GetLine());
    dialog.m_matrix.SetType(layout.GetType());
    const int result = dialog.DoModal();
    // The settings are kept whatever the answer; the cells only when confirmed.
    layout.SetCol(dialog.m_matrix.GetCol());
    layout.SetLine(dialog.m_matrix.GetLine());
    layout.SetType(dialog.m_matrix.GetType());
    theApp.SaveMatrixConfig();
    layout.Clear();
    if (result != QDialog::Accepted)
        return;
    int col = 0, line = 0;
    std::string file;
    // GetCell returns false past the last cell, which ends the copy.
    for (int i = 0; dialog.m_matrix.GetCell(i, col, line, file); ++i)
        layout.AddCell(file, col, line);
}
