/*
 * Lets the user pick one of the application's inside-only test-area links and turns that pick into
 * a SelectionController::LinkChoice for the view's tool. Run builds the dialog, fills the combo
 * through OnInitDialog, then shows it modally. Picking a row stores the link's name and its
 * rectangle rescaled by LinkedRect, and OK or Annulla turns that stored state into the choice Run
 * returns. Combo rows count only InsideOnly links of theApp.m_TestAreaLinks, so NthInsideOnly must
 * walk the list with the same filter OnInitDialog used to fill it.
 */
#include "energy/DlgOrxTASelect.h"

#include "app/core/BaseApp.h"
#include "app/core/FormatText.h"
#include "document/CQuvaDoc.h"
#include "energy/model/TestAreaLink.h"
#include "platform/thalix/CxImage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// Maps a combo row back to its link: row n is the n-th InsideOnly entry, so with kinds [other,
// InsideOnly, InsideOnly] row 1 is the third link. Returns null when fewer than n+1 such links
// exist.
const TestAreaLink* NthInsideOnly(int n) {
    int count = 0;
    for (const TestAreaLink& link : theApp.m_TestAreaLinks) {
        if (link.kind != TestAreaLink::InsideOnly)
            continue;
        if (count++ == n)
            return &link;
    }
    return nullptr;
}
} // namespace

DlgOrxTASelect::DlgOrxTASelect(QWidget* parent)
    : QDialog(parent), m_combo(new QComboBox(this)),
      m_label(new QLabel(QString::fromUtf8("Test Area da assegnare"), this)),
      m_message(new QLabel(QString::fromUtf8("Nessuna Test Area disponibile. "), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Annulla"), this)) {
    setWindowTitle(QString::fromUtf8("Imposta Test Area su immagine esterna"));
    m_message->setWordWrap(true);
    // Row 0 holds label, combo and OK; row 1 holds the message across two columns and Cancel.
    // Column 1 stretches, so the combo takes any extra width.
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_combo, 0, 1);
    grid->addWidget(m_ok, 0, 2);
    grid->addWidget(m_message, 1, 0, 1, 2);
    grid->addWidget(m_cancel, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(347);
    // Selection changes reach OnSelchangeTestArea; OnInitDialog blocks these signals while it
    // refills the combo, so filling it cannot pick a link.
    connect(m_combo, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnSelchangeTestArea(index); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnButtonOK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnButtonCancel(); });
    m_ok->setDefault(true);
}

// Rebuilds the link list first, so the rows match the list NthInsideOnly walks later.
// setCurrentIndex(-1) leaves nothing chosen, so OK without a pick yields OkWithoutChoice. With no
// inside-only link, the label, combo and OK are disabled and the message says a test area must
// first be made on the inside image.
void DlgOrxTASelect::OnInitDialog() {
    theApp.BuildTestAreaList();
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const TestAreaLink& link : theApp.m_TestAreaLinks)
        if (link.kind == TestAreaLink::InsideOnly)
            m_combo->addItem(QString::fromStdString(
                FormatPrintf("%s - %s", link.name.c_str(), link.insideFile.c_str())));
    m_combo->setCurrentIndex(-1);
    if (m_combo->count() > 0) {
        m_message->clear();
        return;
    }
    m_label->setEnabled(false);
    m_message->setText(QString::fromUtf8("Nessuna Test Area disponibile per l'inserimento. \n"
                                         "Occorre prima creare una nuova Test Area \n"
                                         "nella corrispondente immagine interna"));
    m_ok->setEnabled(false);
    m_combo->setEnabled(false);
}

// Index -1 from a cleared combo is ignored. The name is stored even when scaling fails, but
// m_bChosen then stays false, so OK does not use it.
void DlgOrxTASelect::OnSelchangeTestArea(int index) {
    if (index < 0)
        return;
    const TestAreaLink* link = NthInsideOnly(index);
    if (!link)
        return;
    m_name = link->name;
    CxImage* active = theApp.GetActiveImage();
    const double activeScale = active ? active->GetScaleZoom() : 0.0;
    const auto rect =
        SelectionController::LinkedRect(link->insideRect, link->insideScale, activeScale);
    if (!rect) {
        // Real sizes need a metre scale on both images; name the one that
        // lacks it.
        m_bChosen = false;
        // The message names the inside file by default; when the inside scale is positive, it
        // names the active document's file instead, or an empty name when no document is active.
        std::string lacking = link->insideFile;
        if (link->insideScale > 0) {
            CQuvaDoc* doc = theApp.GetActiveDoc();
            lacking = doc ? doc->GetFileName() : std::string();
        }
        m_message->setText(
            QString::fromStdString(FormatChecked(theApp.LoadResString(761), lacking.c_str())));
        return;
    }
    m_message->clear();
    m_rect = *rect;
    m_bChosen = true;
}

// A choice is handed over only when a link was scaled and a document is still active; otherwise OK
// leaves the tool as it was.
void DlgOrxTASelect::OnButtonOK() {
    if (m_bChosen && theApp.GetActiveDoc()) {
        m_choice.result = SelectionController::LinkChoice::Chosen;
        m_choice.rect = m_rect;
        m_choice.name = m_name;
    } else {
        m_choice.result = SelectionController::LinkChoice::OkWithoutChoice;
    }
    accept();
}

// Cancel reports Cancelled only while a document is active; with none it is reported the same as
// OK without a choice.
void DlgOrxTASelect::OnButtonCancel() {
    m_choice.result = theApp.GetActiveDoc() ? SelectionController::LinkChoice::Cancelled
                                            : SelectionController::LinkChoice::OkWithoutChoice;
    reject();
}

// The document argument is not used: the dialog reads the active document and image from theApp.
// The choice is read after exec returns, whatever closed the dialog; Esc and the close box keep
// the initial OkWithoutChoice.
SelectionController::LinkChoice DlgOrxTASelect::Run(CQuvaDoc&) {
    DlgOrxTASelect dlg;
    dlg.OnInitDialog();
    dlg.exec();
    return dlg.Choice();
}
