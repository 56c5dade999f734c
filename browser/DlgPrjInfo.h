#pragma once

#include <QDialog>

#include <functional>
#include <string>

class Project;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The project's date, name, customer and notes, and the path of its file.
// The opener fills the four texts before running it and reads them after OK.
class DlgPrjInfo : public QDialog {
    Q_OBJECT
public:
    // What the project keeps of each text, in characters.
    static constexpr int kDateChars = 19;
    static constexpr int kTextChars = 259;

    explicit DlgPrjInfo(QWidget* parent = nullptr);

    void OnInitDialog();
    // Copies the edits back into the four texts and ends with OK.
    void OnOK();
    int DoModal();

    std::string m_date, m_name, m_customer, m_notes;
    std::string m_filePath; // the project file as the project stores it

    QLabel *m_dateLabel, *m_customerLabel, *m_notesLabel, *m_nameLabel, *m_fileLabel;
    QLineEdit *m_dateEdit, *m_nameEdit, *m_customerEdit;
    QPlainTextEdit* m_notesEdit;
    QPushButton *m_ok, *m_cancel;

    // Runs the dialog in place of the user, for tests. Returns the one before.
    using ModalRunner = std::function<int(DlgPrjInfo& dialog)>;
    static ModalRunner SetModalRunner(ModalRunner run);
};

// Project > Information and the pane's button: the dialog on the project's
// texts; on OK they go back into the project (written with its next save).
bool EditProjectInfo(Project& project);
