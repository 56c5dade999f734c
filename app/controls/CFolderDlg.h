#pragma once

#include <QString>

class QWidget;

// The folder picker. All pickers share one initial folder, set by the latest
// constructor: the given folder, or the current directory when none is given.
class CFolderDlg {
public:
    CFolderDlg(bool noNewFolder, const QString& initialFolder, QWidget* parent = nullptr);
    virtual ~CFolderDlg() = default;

    // IDOK when a folder was chosen, IDCANCEL otherwise.
    virtual int DoModal();
    QString GetFolder() const { return m_folder; }
    static QString InitialFolder();

    QString m_strTitle;

private:
    bool m_bNoNewFolder;
    QWidget* m_parent;
    QString m_folder;
};
