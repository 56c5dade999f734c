/*
 * Shows the visible-light photograph that belongs to the active thermal image: the one embedded in
 * its file, or the blend background linked to it. When the image has both, the user can switch
 * between them. Refresh builds the sources available as a bit mask, keeps m_shown within that mask
 * and feeds the matching picture to the preview. It then fills the title and three bottom panes
 * from the picture the preview builds. The buttons extract the shown photograph into a document,
 * switch sources, or run the blend editor supplied through editBlend.
 */
#include "view/CDlgVisible.h"

#include "app/controls/FittedText.h"
#include "app/core/BaseApp.h"
#include "app/core/FormatTable.h"
#include "document/CQuvaDoc.h"
#include "platform/thalix/CxImage.h"
#include "view/CImagePreview.h"
#include "view/WindowParts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

namespace {
constexpr unsigned kVisibleTitle = 554;
constexpr unsigned kEmbeddedIn = 555;
constexpr unsigned kLinkedWith = 556;

QString Text(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}
} // namespace

CDlgVisible::CDlgVisible(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setModal(false);
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    resize(380, 300);
    m_preview = new CImagePreview(this);
    m_preview->setObjectName(QStringLiteral("preview1637"));
    m_preview->setGeometry(4, 4, 336, 266);
    m_buttons = windowparts::ButtonColumn(
        this, {{{852, Text(392)}, {3263, Text(553)}, {3266, Text(550)}}}, 346, 4, 28, 30);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { OnExtract(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { OnSwitch(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { OnEditBackground(); });
    m_bar = new QWidget(this);
    // The panes are placed by LayoutPanes instead of AddControl, because their widths depend on
    // their texts.
    for (QLabel*& pane : m_panes)
        pane = new QLabel(m_bar);
    OnInitDialog();
    for (int i = 0; i < 3; ++i)
        AddControl(2330 + i, m_buttons[std::size_t(i)], 2, 2, 0, 0);
    AddControl(1637, m_preview, 1, 1, 1, 1);
    LayoutPanes();
    Refresh();
}

QToolButton* CDlgVisible::Button(int id) const {
    return id >= 2330 && id <= 2332 ? m_buttons[std::size_t(id - 2330)] : nullptr;
}

QString CDlgVisible::PaneText(int pane) const {
    return pane >= 0 && pane < int(m_panes.size()) ? FittedFullText(m_panes[std::size_t(pane)])
                                                   : QString();
}

void CDlgVisible::LayoutPanes() {
    // Three panes along the bottom: the format and the size take the room
    // their texts need (at least 40 and 100), the source the rest.
    const int w = width(), h = 22;
    m_bar->setGeometry(0, height() - h, w, h);
    auto room = [this](std::size_t pane, int least) {
        const QLabel* label = m_panes[pane];
        return std::max(least, label->fontMetrics().horizontalAdvance(label->text()) + 6);
    };
    const int sizeWidth = room(2, 100), formatWidth = room(1, 40);
    // Example: width 380, size needing 100 and format needing 40 give ends of 240, 280 and 380.
    // The source pane is then drawn 236 wide from x 2.
    const int ends[3] = {std::max(0, w - sizeWidth - formatWidth), std::max(0, w - sizeWidth), w};
    int left = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // std::max keeps widths non-negative when the window is narrower than the two text panes.
        m_panes[i]->setGeometry(left + 2, 0, std::max(0, ends[i] - left - 4), h);
        left = ends[i];
    }
}

void CDlgVisible::resizeEvent(QResizeEvent* event) {
    CResizeDlg::resizeEvent(event);
    LayoutPanes();
}

void CDlgVisible::Refresh() {
    // Availability is rebuilt on every refresh, while m_shown persists so a chosen source survives
    // as long as both remain.
    m_available = kNone;
    CQuvaDoc* doc = theApp.GetActiveDoc();
    CxImage* image = theApp.GetActiveThermalImage();
    const QString title = Text(kVisibleTitle);
    if (!image) {
        setWindowTitle(title + QStringLiteral(" (-)"));
        for (QToolButton* b : m_buttons)
            b->setEnabled(false);
        m_preview->Clear();
    } else {
        // The blend button needs only a thermal image, not a photograph.
        m_buttons[2]->setEnabled(true);
        if (image->IsWithJpg())
            m_available |= kEmbedded;
        if (image->IsWithMixBase())
            m_available |= kLinked;
        // A photograph saved beside the image is linked the first time it is seen.
        if (m_available == kNone && doc) {
            const std::string visible = doc->GetVisibleFile();
            CxImage scratch;
            // Read before AddMixFile, so a link made here does not count as a change when the user
            // had made none.
            const bool changed = doc->IsAnalysisChanged();
            if (!visible.empty() && scratch.Load(visible) && scratch.IsValid() &&
                image->AddMixFile(visible)) {
                // The link follows from the photograph on disk and is made
                // again whenever the image is seen: looking writes nothing.
                // It is saved with the user's own changes, when there are any.
                if (!changed)
                    doc->TakeAnalysisAsRead();
                m_available = kLinked;
            }
        }
        m_buttons[0]->setEnabled(m_available != kNone);
        // Example: with only kLinked available, m_shown becomes kLinked. With kBoth it keeps the
        // previous choice, falling back to kEmbedded if that was kNone.
        if (m_available == kNone)
            m_shown = kNone;
        else if (m_available != kBoth)
            m_shown = m_available;
        else if (m_shown == kNone)
            m_shown = kEmbedded;
        m_buttons[1]->setEnabled(m_available == kBoth);

        QString label;
        if (m_shown == kEmbedded) {
            label = Text(kEmbeddedIn);
            m_preview->SetVisibleImage(image);
        } else if (m_shown == kLinked) {
            label = Text(kLinkedWith);
            m_preview->SetMixBaseImage(image);
        } else {
            m_preview->Clear();
        }
        if (doc)
            setWindowTitle(QStringLiteral("%1 %2 (%3) ")
                               .arg(title, label, QString::fromStdString(doc->GetFileTitle())));
        else
            setWindowTitle(title + QStringLiteral(" (-)"));
    }
    m_preview->update();
    // The panes tell what the preview shows: its source, format and size.
    const std::unique_ptr<CxImage> shown = m_preview->BuildPicture();
    const bool valid = shown && shown->IsValid();
    SetRunTimeText(m_panes[0], QString::fromStdString(m_preview->Model().m_path));
    m_panes[1]->setText(
        valid ? QString::fromStdString(GetFormatDescription(shown->GetType()).substr(0, 3))
              : QString());
    m_panes[2]->setText(valid ? QStringLiteral("(%1x%2x%3)")
                                    .arg(shown->GetWidth())
                                    .arg(shown->GetHeight())
                                    .arg(shown->GetBpp())
                              : QString());
    // Laid out last because the pane widths depend on the new texts.
    LayoutPanes();
}

void CDlgVisible::OnExtract() {
    if (!theApp.GetActiveDoc() || !theApp.GetActiveThermalImage() || m_available == kNone)
        return;
    if (m_shown == kEmbedded)
        CQuvaDoc::OnExtractVisible();
    else if (m_shown == kLinked)
        CQuvaDoc::NewMixBaseDoc();
}

void CDlgVisible::OnSwitch() {
    // With both sources this toggles. Otherwise it sets kEmbedded, which Refresh then replaces
    // with whatever single source exists.
    m_shown = m_available == kBoth ? (m_shown == kEmbedded ? kLinked : kEmbedded) : kEmbedded;
    Refresh();
}

void CDlgVisible::OnEditBackground() {
    CxImage* image = theApp.GetActiveThermalImage();
    // Without editBlend, or after a cancelled edit, nothing changes.
    if (!image || !editBlend || !editBlend(*image))
        return;
    // After an accepted edit the image is rebuilt before the frame is redrawn.
    image->RefreshLayerCMap();
    image->MakeThermalGain(0, true);
    theApp.RedrawActiveFrame();
    // The palette bar takes the saved blend, as after its own opener: its
    // next Apply Palette would otherwise write its old blend range back.
    theApp.UpdatePaletteBar();
    Refresh();
}

void CDlgVisible::closeEvent(QCloseEvent* event) {
    // Closing only hides the window, and Refresh runs again when it is shown.
    event->ignore();
    hide();
    theApp.RedrawActiveFrame();
}

void CDlgVisible::showEvent(QShowEvent* event) {
    CResizeDlg::showEvent(event);
    Refresh();
}
