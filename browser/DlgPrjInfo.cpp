/*
 * Builds and runs the project information dialog. The constructor lays out fixed controls in
 * dialog units and caps each text's length. OnInitDialog copies the four strings and the file path
 * into the controls and sets the captions from resource texts, and OnOK copies the edits back
 * before accepting. DoModal always calls OnInitDialog first, so the string members must be filled
 * before it runs. EditProjectInfo connects all this to a Project.
 */
#include "browser/DlgPrjInfo.h"
#include "browser/DialogText.h"

#include "app/core/BaseApp.h"
#include "document/Project.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {
using dialog_text::Dlu;
using dialog_text::Text;
// A function-local static, so the runner exists on first use; it stays empty, and exec is used,
// until a test installs one.
DlgPrjInfo::ModalRunner& Runner() {
    static DlgPrjInfo::ModalRunner runner;
    return runner;
}

} // namespace

DlgPrjInfo::ModalRunner DlgPrjInfo::SetModalRunner(ModalRunner run) {
    // Swapping hands the previous runner back through the parameter, so a test can put it back;
    // installing an empty function restores exec.
    std::swap(run, Runner());
    return run;
}

DlgPrjInfo::DlgPrjInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Info Progetto"));
    setWindowIcon(QApplication::windowIcon());
    setFixedSize(Dlu(0, 0, 269, 134).size());
    auto place = [](QWidget* w, QRect r) { w->setGeometry(r); };
    m_dateLabel = new QLabel(QStringLiteral("Data"), this);
    place(m_dateLabel, Dlu(6, 1, 51, 8));
    m_dateEdit = new QLineEdit(this);
    place(m_dateEdit, Dlu(6, 11, 52, 14));
    m_nameLabel = new QLabel(QStringLiteral("Nome"), this);
    place(m_nameLabel, Dlu(75, 2, 67, 8));
    m_nameEdit = new QLineEdit(this);
    place(m_nameEdit, Dlu(75, 11, 128, 14));
    m_customerLabel = new QLabel(QStringLiteral("Cliente"), this);
    place(m_customerLabel, Dlu(6, 30, 68, 8));
    m_customerEdit = new QLineEdit(this);
    place(m_customerEdit, Dlu(6, 39, 197, 14));
    m_notesLabel = new QLabel(QStringLiteral("Note"), this);
    place(m_notesLabel, Dlu(6, 57, 89, 8));
    m_notesEdit = new QPlainTextEdit(this);
    place(m_notesEdit, Dlu(6, 66, 197, 36));
    m_fileLabel = new QLabel(QStringLiteral("FILE:"), this);
    m_fileLabel->setWordWrap(true);
    m_fileLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_fileLabel, Dlu(6, 105, 258, 27));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    place(m_ok, Dlu(214, 10, 50, 16));
    m_cancel = new QPushButton(QStringLiteral("Annulla"), this);
    place(m_cancel, Dlu(214, 28, 50, 16));

    // The project keeps no more than this; longer input is refused as typed.
    m_dateEdit->setMaxLength(kDateChars);
    m_nameEdit->setMaxLength(kTextChars);
    m_customerEdit->setMaxLength(kTextChars);
    // A plain text edit has no length limit of its own, so any change that goes past kTextChars,
    // typed or pasted, is cut back here. The blocker stops setPlainText from running this handler
    // again, and the cursor is moved to the end so typing carries on where it was.
    connect(m_notesEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_notesEdit->toPlainText();
        if (text.size() <= kTextChars)
            return;
        QSignalBlocker block(m_notesEdit);
        m_notesEdit->setPlainText(text.left(kTextChars));
        m_notesEdit->moveCursor(QTextCursor::End);
    });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgPrjInfo::OnInitDialog() {
    setWindowTitle(Text(333));
    m_nameEdit->setText(QString::fromStdString(m_name));
    m_customerEdit->setText(QString::fromStdString(m_customer));
    m_notesEdit->setPlainText(QString::fromStdString(m_notes));
    m_dateEdit->setText(QString::fromStdString(m_date));
    m_dateLabel->setText(Text(226));
    m_customerLabel->setText(Text(229));
    m_notesLabel->setText(Text(230));
    m_nameLabel->setText(Text(334));
    m_ok->setText(Text(200));
    m_cancel->setText(Text(201));
    // The path is shown as the project stores it; it is never edited or written back.
    m_fileLabel->setText(QStringLiteral("File: %1").arg(QString::fromStdString(m_filePath)));
    m_dateEdit->setFocus();
}

void DlgPrjInfo::OnOK() {
    m_name = m_nameEdit->text().toStdString();
    m_customer = m_customerEdit->text().toStdString();
    m_notes = m_notesEdit->toPlainText().toStdString();
    m_date = m_dateEdit->text().toStdString();
    accept();
}

int DlgPrjInfo::DoModal() {
    OnInitDialog();
    // With a runner the dialog is never shown, and the runner's return value stands for the result
    // of exec.
    return Runner() ? Runner()(*this) : exec();
}

bool EditProjectInfo(Project& project) {
    DlgPrjInfo dlg;
    dlg.m_name = project.GetName();
    dlg.m_notes = project.GetNotes();
    dlg.m_date = project.GetDate();
    dlg.m_customer = project.GetCustomer();
    dlg.m_filePath = project.GetPath();
    // Any result other than Accepted, such as Cancel, closing the window or another value from a
    // runner, leaves the project unchanged.
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    project.SetName(dlg.m_name);
    project.SetCustomer(dlg.m_customer);
    project.SetDate(dlg.m_date);
    project.SetNotes(dlg.m_notes);
    return true;
}
