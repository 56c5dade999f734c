/*
 * Edits a project's name, date, customer and notes in a modal form. The constructor fills four
 * editors from the project, and Apply copies their text back. EditProjectInfo builds the dialog,
 * runs it through the installed runner or through exec(), and applies the fields only when the
 * result is Accepted. The runner lives in a function-local static, so SetProjectInfoRunner swaps
 * it for the whole program and hands back the previous one so it can be restored.
 */
#include "app/frame/ProjectInfoDialog.h"

#include "document/Project.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// A function-local static, so the runner exists on first use whatever the static initialisation
// order. It stays empty until a runner is set.
ProjectInfoRunner& Runner() {
    static ProjectInfoRunner runner;
    return runner;
}
} // namespace

ProjectInfoDialog::ProjectInfoDialog(const Project& project, QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(QString::fromStdString(project.GetName()))),
      m_date(new QLineEdit(QString::fromStdString(project.GetDate()))),
      m_customer(new QLineEdit(QString::fromStdString(project.GetCustomer()))),
      m_notes(new QPlainTextEdit(QString::fromStdString(project.GetNotes()))) {
    setWindowTitle(QStringLiteral("Project"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Customer"), m_customer);
    form->addRow(QStringLiteral("Notes"), m_notes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ProjectInfoDialog::Apply(Project& project) const {
    project.SetName(m_name->text().toStdString());
    project.SetDate(m_date->text().toStdString());
    project.SetCustomer(m_customer->text().toStdString());
    project.SetNotes(m_notes->toPlainText().toStdString());
}

ProjectInfoRunner SetProjectInfoRunner(ProjectInfoRunner runner) {
    // The old runner is moved out before the new one goes in, so the caller gets it back. Setting
    // an empty runner brings back plain exec().
    ProjectInfoRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

bool EditProjectInfo(Project& project) {
    ProjectInfoDialog dialog(project);
    // An empty runner falls back to exec(). Any result other than Accepted, such as Rejected from
    // Cancel, leaves the project untouched.
    const int result = Runner() ? Runner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    dialog.Apply(project);
    return true;
}
