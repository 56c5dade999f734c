/*
 * Shows the application's perspective-corrected preview image in a non-modal tool window with a
 * grid, a rectangle pick and a save command. UpdatePreview pulls in the image, its size and format
 * texts and its name, and paintEvent writes these into four panes. A zoom notification from the
 * preview becomes a selection that is mapped back onto the active document's uncorrected image and
 * stored in its perspective record. OnSaveAsNewImage puts the preview into a new or an already
 * open document and saves it under a path built from the image folder and the preview name.
 */
#include "view/CDlgPreview.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatTable.h"
#include "app/core/MessageBox.h"
#include "document/CMultiDocTemplate.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "view/CImagePreview.h"
#include "view/DlgGridDim.h"
#include "view/PreviewLogic.h"
#include "view/WindowParts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

#include <filesystem>

namespace {
QString Text(int id) {
    return QString::fromStdString(theApp.LoadResString(unsigned(id)));
}
// Our own messages of this window.
constexpr unsigned kNoPreviewName = 63010;
constexpr unsigned kAskOverwrite = 63011;
constexpr unsigned kDocumentBusy = 63012;
} // namespace

CDlgPreview::CDlgPreview(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setModal(false);
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    resize(420, 340);
    m_preview = new CImagePreview(this);
    m_preview->setGeometry(4, 4, 370, 300);
    m_buttons = windowparts::ButtonColumn(
        this, {{{891, Text(113)}, {3279, Text(574)}, {3248, Text(575)}}}, 380, 4, 28, 30);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { OnSaveAsNewImage(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { OnGrid(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { OnRectSelection(); });
    // Only zoom notifications count as a finished selection; other codes are ignored.
    connect(m_preview, &CImagePreview::notify, this, [this](const PreviewNotify& n) {
        if (n.code == PreviewNotify::kZoom)
            OnSelection(n);
    });
    auto* bar = new QWidget(this);
    bar->setGeometry(0, 312, 420, 22);
    windowparts::PaneRow(bar, m_panes);
    OnInitDialog();
    AddControl(1608, m_preview, 1, 1, 1, 1);
    for (int i = 0; i < 3; ++i)
        AddControl(2330 + i, m_buttons[std::size_t(i)], 2, 2, 0, 0);
    AddControl(1387, bar, 1, 1, 2, 2);
    UpdatePreview();
}

QToolButton* CDlgPreview::Button(int id) const {
    return id >= 2330 && id <= 2332 ? m_buttons[std::size_t(id - 2330)] : nullptr;
}

QString CDlgPreview::PaneText(int pane) const {
    return pane >= 0 && pane < int(m_panes.size()) ? m_panes[std::size_t(pane)]->text() : QString();
}

void CDlgPreview::SetPane(int pane, const QString& text) {
    QLabel* l = m_panes[std::size_t(pane)];
    // Only changed texts are set, since paintEvent calls this on every repaint.
    if (l->text() != text)
        l->setText(text);
}

void CDlgPreview::UpdatePreview() {
    CxImage* image = theApp.GetPreviewImage();
    // A missing or invalid preview disables every button and blanks the size, format and name
    // texts.
    if (image && image->IsValid()) {
        char size[64];
        // Example: a 320 by 240 image at 8 bits reads (320x240x8).
        std::snprintf(size, sizeof size, "(%ux%ux%u)", image->GetWidth(), image->GetHeight(),
                      image->GetBpp());
        m_sizeText = size;
        // Only the first three characters of the format description are kept for the pane.
        m_formatText = GetFormatDescription(image->GetType()).substr(0, 3);
        for (QToolButton* b : m_buttons)
            b->setEnabled(true);
        image->GetRectDim(&m_bounds);
        // Each new preview resets the selection to the whole image.
        m_selection = m_bounds;
        m_preview->SetImage(image, m_selection, m_bounds);
        m_name = previewlogic::PreviewName(theApp.GetPreviewName());
    } else {
        m_sizeText.clear();
        m_formatText.clear();
        m_name.clear();
        for (QToolButton* b : m_buttons)
            b->setEnabled(false);
        m_preview->Clear();
    }
    setWindowTitle(QString::fromStdString(previewlogic::PreviewCaption(m_name)));
    update();
}

void CDlgPreview::paintEvent(QPaintEvent* event) {
    CResizeDlg::paintEvent(event);
    // The panes are rewritten on every paint, so the scale pane follows zooming without a separate
    // signal.
    SetPane(0, Text(573));
    SetPane(1, QString::fromStdString(previewlogic::ScaleText(m_preview->GetScale())));
    SetPane(2, QString::fromStdString(m_formatText));
    SetPane(3, QString::fromStdString(m_sizeText));
}

void CDlgPreview::closeEvent(QCloseEvent* event) {
    // Closing hides the window instead of destroying it, so its grid settings remain for the next
    // showing.
    event->ignore();
    hide();
    theApp.RedrawActiveFrame();
}

void CDlgPreview::OnRectSelection() {
    m_preview->SetDrawMode(3);
}

void CDlgPreview::OnSelection(const PreviewNotify& n) {
    RECT r = n.rect;
    // An all-zero rectangle stands for no selection and is widened to the full image bounds.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0)
        r = m_bounds;
    m_selection = r;
    SetPane(0, QString::fromStdString(previewlogic::SelectionText(r)));
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = doc ? doc->GetImage() : nullptr;
    SelectionState* sel = doc ? doc->Selection() : nullptr;
    const CxImage* corrected = theApp.GetPreviewImage();
    // The mapping needs both images and the document's selection state; if any is missing, only
    // pane 0 changes.
    if (!image || !sel || !corrected)
        return;
    ASF& record = sel->m_Perspective;
    // MapSelection turns the rectangle picked in the corrected image into four corners on the
    // uncorrected one, using both heights and the existing perspective record.
    const std::array<POINT, 4> corners = previewlogic::MapSelection(
        record, r, long(corrected->GetHeight()), long(image->GetHeight()));
    for (std::size_t k = 0; k < 4; ++k)
        record.outline[k] = corners[k];
    // Sets the record's flag at index 7 to '1' once all four outline corners are written.
    record.flags[7] = '1';
    theApp.RedrawActiveFrame();
}

void CDlgPreview::OnGrid() {
    int size = m_preview->GetGridStep();
    int shown = m_preview->GetGridOn();
    // When set, editGrid replaces DlgGridDim. Either one edits size and shown in place, and
    // returns false on cancel, which leaves the grid unchanged.
    const bool ok = editGrid ? editGrid(size, shown) : DlgGridDim::Run(size, shown, this);
    if (!ok)
        return;
    m_preview->SetGridStep(size);
    m_preview->SetGridOn(short(shown));
    m_preview->Redraw();
}

void CDlgPreview::OnSaveAsNewImage() {
    const CxImage* preview = theApp.GetPreviewImage();
    if (!preview || !preview->IsValid())
        return;
    // Without a name the source was never saved: nowhere sensible to write.
    const std::string path = previewlogic::SavePath(theApp.m_imgFolder, m_name);
    if (path.empty()) {
        ShowMessageBox(theApp.LoadResString(kNoPreviewName));
        return;
    }
    // A document already open for the path receives the image instead of a new one, unless it is
    // busy.
    CQuvaDoc* doc = theApp.FindOpenDocument(path);
    if (doc && doc->IsBusy()) {
        ShowMessageBox(theApp.LoadResString(kDocumentBusy));
        return;
    }
    std::error_code ec;
    // Only a file that is not already open asks before overwriting, with No as the default button.
    // An open document's file is replaced without asking.
    if (!doc && std::filesystem::exists(path, ec)) {
        char text[1200];
        std::snprintf(text, sizeof text, theApp.LoadResString(kAskOverwrite).c_str(), path.c_str());
        if (ShowMessageBox(text, MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // The preview itself is left alone. The new CxImage built from it gets the thermal palette,
    // statistics, gain and the current time before it is handed to the document.
    auto copy = std::make_unique<CxImage>(*preview, true, true, true);
    theApp.SetThermalPalette(copy.get());
    // A derived image like the others the program makes: the document writes
    // the whole file (a camera's file of kind 1 only ever gets its analysis).
    copy->SetTypeFile(2);
    // Written as the thermal file its ".sit" name says, without a file dialog.
    if (copy->IsThermalImage())
        copy->SetType(kFormatIr);
    copy->CalcThermalStat();
    copy->MakeThermalGain(1, true);
    copy->SetDateTime();
    // m_name takes the saved file's name, and the next save passes it to SavePath.
    m_name = std::filesystem::path(path).filename().string();
    if (doc) {
        doc->SetImage(std::move(copy));
    } else {
        // Without a template or a new document, the image is dropped and nothing is saved.
        if (!theApp.m_pDocTemplate)
            return;
        doc = theApp.m_pDocTemplate->CreateNewDocument();
        if (!doc)
            return;
        doc->SetImage(std::move(copy));
    }
    doc->SetPathName(path, false);
    // The document is marked modified and its views are updated before DoSave writes the file to
    // path.
    doc->SetModifiedFlag(true);
    doc->UpdateAllViews(nullptr, 1025);
    doc->UpdateStatusBar();
    doc->DoSave(path, true);
}
