/*
 * Runs the shared file dialog as a folder picker that starts in a function-static folder, which
 * each constructor overwrites. The chosen path is kept for GetFolder.
 */
#include "app/controls/CFolderDlg.h"

#include "app/controls/FileDialogs.h"
#include "app/core/MessageBox.h"

#include <QDir>

namespace {
QString& SharedInitialFolder() {
    static QString folder;
    return folder;
}
} // namespace

CFolderDlg::CFolderDlg(bool noNewFolder, const QString& initialFolder, QWidget* parent)
    : m_bNoNewFolder(noNewFolder), m_parent(parent) {
    SharedInitialFolder() = initialFolder.isEmpty() ? QDir::currentPath() : initialFolder;
}

QString CFolderDlg::InitialFolder() {
    return SharedInitialFolder();
}

int CFolderDlg::DoModal() {
    m_folder.clear();
    FileDialogRequest request;
    request.open = true;
    request.folderOnly = true;
    request.noNewFolder = m_bNoNewFolder;
    request.title = m_strTitle.toStdString();
    request.folder = SharedInitialFolder().toStdString();
    const FileDialogAnswer answer = RunFileDialog(request);
    if (answer.ok) {
        QString folder = QString::fromStdString(answer.path);
        // Trims trailing slashes but keeps a lone root, so "/a/b//" becomes "/a/b" and "/" stays
        // as it is.
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        m_folder = folder;
    }
    // An accepted answer with an empty path also counts as cancelled.
    return m_folder.isEmpty() ? IDCANCEL : IDOK;
}
