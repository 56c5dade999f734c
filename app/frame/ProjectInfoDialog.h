#pragma once

#include <QDialog>

#include <functional>

class Project;
class QLineEdit;
class QPlainTextEdit;

// Project > Information: name, date, customer and notes of the project.
class ProjectInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProjectInfoDialog(const Project& project, QWidget* parent = nullptr);
    // Writes the fields into project.
    void Apply(Project& project) const;

    QLineEdit* m_name;
    QLineEdit* m_date;
    QLineEdit* m_customer;
    QPlainTextEdit* m_notes;
};

// Runs the dialog modally (tests replace the runner) and applies it on OK.
using ProjectInfoRunner = std::function<int(ProjectInfoDialog&)>;
ProjectInfoRunner SetProjectInfoRunner(ProjectInfoRunner runner);
bool EditProjectInfo(Project& project);
