/*
 * Shows and edits the text note of the active thermal image in a non-modal tool window. Refresh
 * asks the application which note file is active. When that differs from the file NoteKeeper
 * holds, it saves the current text first and then opens the new file into the editor. The text is
 * saved again when the window closes and when it is destroyed. Failures are written to the
 * application log and shown in a warning box.
 */
#include "view/CDlgNote.h"

#include "app/controls/FileDialogs.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "document/CQuvaDoc.h"
#include "view/WindowParts.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cstdio>

namespace {
constexpr unsigned kNoteTitle = 798;
constexpr unsigned kNoteNotWritten = 63014;
constexpr unsigned kNoteNotRead = 63015;

// Fills the resource pattern's %s with what. The buffer is the pattern's size plus the argument's
// size plus 16, and snprintf cuts off anything longer.
std::string Format(unsigned id, const std::string& what) {
    const std::string pattern = theApp.LoadResString(id);
    std::vector<char> text(pattern.size() + what.size() + 16);
    std::snprintf(text.data(), text.size(), pattern.c_str(), what.c_str());
    return text.data();
}

FileDialogRequest TextFileRequest(bool open) {
    FileDialogRequest r;
    r.open = open;
    r.folder = theApp.m_expFolder;
    r.fileName = "Note.txt";
    r.defaultExt = "txt";
    r.filters = SplitBarFilter("Testo (*.txt)|*.txt||");
    // Opening requires an existing file, while saving asks before overwriting one.
    r.flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    return r;
}
} // namespace

CDlgNote::CDlgNote(QWidget* parent) : CResizeDlg(kTemplateId, parent) {
    setModal(false);
    setWindowFlag(Qt::Tool);
    setObjectName(QStringLiteral("window%1").arg(kTemplateId));
    resize(360, 260);
    m_buttons = windowparts::ButtonColumn(this,
                                          {{{2168, QStringLiteral("Ascolta audio registrato")},
                                            {891, QStringLiteral("Salva le modifiche")},
                                            {2231, QString()}}},
                                          320, 4, 30, 32);
    connect(m_buttons[0], &QToolButton::clicked, this, [this] { OnPlay(); });
    connect(m_buttons[1], &QToolButton::clicked, this, [this] { OnSaveAs(); });
    connect(m_buttons[2], &QToolButton::clicked, this, [this] { OnOpenText(); });
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("edit1041"));
    m_edit->setGeometry(4, 4, 310, 226);
    auto* bar = new QWidget(this);
    bar->setGeometry(0, 234, 360, 22);
    windowparts::PaneRow(bar, m_panes);
    OnInitDialog();
    for (int i = 0; i < 3; ++i)
        AddControl(2330 + i, m_buttons[std::size_t(i)], 2, 2, 0, 0);
    AddControl(1041, m_edit, 1, 1, 1, 1);
    AddControl(1387, bar, 1, 1, 2, 2);
    HideSizeGrip();
    // Loads the active note at once, so the editor holds it even before the first show event.
    Refresh();
}

CDlgNote::~CDlgNote() {
    // Writes pending edits on destruction, and a failure here still goes through Report and its
    // message box.
    SaveNote();
}

QToolButton* CDlgNote::Button(int id) const {
    // Maps the command ids 2330 to 2332 onto the three buttons; any other id yields null.
    return id >= 2330 && id <= 2332 ? m_buttons[std::size_t(id - 2330)] : nullptr;
}

QString CDlgNote::PaneText(int pane) const {
    return pane >= 0 && pane < int(m_panes.size()) ? m_panes[std::size_t(pane)]->text() : QString();
}

void CDlgNote::Report(unsigned id, const std::string& what) {
    theApp.WriteLog("CDlgNote: " + Format(id, what));
    ShowMessageBox(Format(id, what), MB_OK | MB_ICONWARNING);
}

bool CDlgNote::SaveNote() {
    std::string error;
    if (m_keeper.Save(m_edit->toPlainText().toStdString(), error))
        return true;
    Report(kNoteNotWritten, m_keeper.File() + "\n" + error);
    return false;
}

void CDlgNote::Refresh() {
    const std::string wanted = theApp.GetActiveTextNoteFile();
    // Only a change of the active note file triggers a reload. The old text is saved first, and a
    // failed save is reported without stopping the switch.
    if (wanted != m_keeper.File()) {
        SaveNote();
        std::string error;
        const std::string text = m_keeper.Open(wanted, error);
        m_edit->setPlainText(QString::fromStdString(text));
        // Checked after the editor has been filled, so the warning appears with the editor already
        // showing whatever Open returned.
        if (m_keeper.Unreadable())
            Report(kNoteNotRead, wanted + "\n" + error);
    }
    // Buttons and editor follow only whether a thermal image is active, whatever happened with the
    // note file.
    const bool enabled = theApp.GetActiveThermalImage() != nullptr;
    for (QToolButton* b : m_buttons)
        b->setEnabled(enabled);
    m_edit->setEnabled(enabled);
    CQuvaDoc* doc = theApp.GetActiveDoc();
    // Without an active document the title shows "-" instead of a file title.
    const std::string title = doc ? doc->GetFileTitle() : std::string("-");
    setWindowTitle(QString::fromStdString(theApp.LoadResString(kNoteTitle) + " (" + title + ") "));
    m_panes[0]->setText(QString());
    m_panes[1]->setText(QStringLiteral("TXT"));
    m_panes[2]->setText(QString());
}

void CDlgNote::OnPlay() {
    theApp.PlayVoiceNote();
}

void CDlgNote::OnSaveAs() {
    const FileDialogAnswer a = RunFileDialog(TextFileRequest(false));
    if (!a.ok)
        return;
    std::string error;
    // Writes a copy elsewhere; m_keeper still names the note beside the image.
    if (!notefile::Write(a.path, m_edit->toPlainText().toStdString(), error))
        Report(kNoteNotWritten, a.path + "\n" + error);
}

void CDlgNote::OnOpenText() {
    const FileDialogAnswer a = RunFileDialog(TextFileRequest(true));
    if (!a.ok)
        return;
    std::string text, error;
    if (!notefile::Read(a.path, text, error)) {
        Report(kNoteNotRead, a.path + "\n" + error);
        return;
    }
    m_edit->setPlainText(QString::fromStdString(text));
    // Marks the kept note as replaced, since the editor now holds another file's text instead of
    // what the keeper read.
    m_keeper.MarkReplaced();
}

void CDlgNote::closeEvent(QCloseEvent* event) {
    SaveNote();
    // After saving, closing only hides the window, so it keeps its note and can be shown again.
    event->ignore();
    hide();
    theApp.RedrawActiveFrame();
}

void CDlgNote::showEvent(QShowEvent* event) {
    CResizeDlg::showEvent(event);
    // Showing brings the window back in step with the active document, which may have changed
    // while it was hidden.
    Refresh();
}
