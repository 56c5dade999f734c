/*
 * Shows the release, the files the update check reports and, on request, downloads each one and
 * starts it. The constructor already runs the check, so the list is filled when the dialog opens.
 * OnDownloadUpdates goes through the files in turn; for each download it wires the progress bar
 * and text into the application's updater and unwires them afterwards. Hooks replace the
 * connection test, the pre-exit questions, the launch and the exit; without them it uses the
 * built-in connection test and OpenWithDesktop.
 */
#include "app/frame/DlgInfo.h"

#include "app/core/BaseApp.h"
#include "app/core/CUpdater.h"
#include "app/core/FormatText.h"
#include "app/core/MessageBox.h"
#include "app/core/Utilities.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
constexpr unsigned kDownloadDone = 348, kDownloadError = 349, kDownloading = 350, kInfo = 352,
                   kUpdateTip = 356, kUpdateNow = 358, kUpdateFiles = 359, kNoUpgrade = 586,
                   kNotConnected = 597, kOk = 200, kAbout = 63268;

QString Res(unsigned id) {
    return QString::fromStdString(theApp.LoadResString(id));
}
} // namespace

// The status and progress labels start with a fixed text that CheckForUpdates replaces before the
// dialog is shown.
DlgInfo::DlgInfo(Hooks hooks, QWidget* parent) : QDialog(parent), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("dlg4309"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    m_about = new QLabel(this);
    m_about->setObjectName(QStringLiteral("label1372"));
    m_about->setWordWrap(true);
    m_status = new QLabel(QStringLiteral("Nessun aggiornamento presente"), this);
    m_status->setObjectName(QStringLiteral("label1165"));
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress1163"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progressText = new QLabel(QStringLiteral("Nessun aggiornamento presente"), this);
    m_progressText->setObjectName(QStringLiteral("label1166"));
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("button1"));
    m_update = new QPushButton(this);
    m_update->setObjectName(QStringLiteral("button11"));
    m_update->setIcon(QIcon(QStringLiteral(":/icons/update.svg")));
    m_update->setIconSize(QSize(48, 48));

    auto* top = new QHBoxLayout;
    top->addWidget(m_about, 1);
    top->addWidget(m_update);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_status, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    layout->addWidget(m_ok, 0, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_update, &QPushButton::clicked, this, &DlgInfo::OnDownloadUpdates);
    resize(420, 340);

    SetTitleTexts();
    m_ok->setText(Res(kOk));
    m_update->setToolTip(Res(kUpdateTip));
    m_progressText->hide();
    CheckForUpdates();
    // Centres the dialog on the primary screen's available area, using the size set by resize
    // above.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

DlgInfo::~DlgInfo() {
    // The updater outlives the dialog: it must not write to it any more.
    theApp.SetUpdateWindows({});
}

void DlgInfo::SetTitleTexts() {
    QString title =
        Res(kInfo) + QStringLiteral(" ORX ver: ") + QString::fromStdString(theApp.m_strRelease);
    // When a newest version text is known, it is appended in brackets after the release.
    if (!theApp.GetNewestVersionText().empty())
        title += QStringLiteral(" -->[") + QString::fromStdString(theApp.GetNewestVersionText()) +
                 QStringLiteral("]");
    setWindowTitle(title);
    m_about->setText(QString::fromStdString(
        FormatChecked(theApp.LoadResString(kAbout), theApp.m_strRelease.c_str())));
}

QString DlgInfo::StatusText() const {
    return m_strStatus;
}

// Puts one ">> name" line per file under a heading, or a no-update text when the check finds
// nothing. Both the label and StatusText reflect the result.
bool DlgInfo::CheckForUpdates() {
    bool found = false;
    if (theApp.CheckUpdates(false)) {
        m_strStatus = Res(kUpdateFiles) + QStringLiteral("\n");
        for (int i = 0; i < theApp.GetUpdateCount(); ++i) {
            m_strStatus +=
                QStringLiteral(">> %1 \n").arg(QString::fromStdString(theApp.GetUpdateFile(i)));
            m_status->setText(m_strStatus);
            // Repainting inside the loop shows the list growing while it is built.
            m_status->repaint();
        }
        found = true;
    } else {
        m_strStatus = Res(kNoUpgrade);
    }
    m_status->setText(m_strStatus);
    // The title is rebuilt so it reflects the newest version text as it stands after this check.
    SetTitleTexts();
    return found;
}

void DlgInfo::OnDownloadUpdates() {
    // m_bInstalling stays true while the user is being asked about an installed file, so a second
    // click during that time does nothing.
    if (theApp.IsUpdateBusy() || m_bInstalling)
        return;
    const bool connected = m_hooks.isConnected ? m_hooks.isConnected() : IsInternetConnected();
    if (!connected) {
        ShowMessageBox(theApp.LoadResString(kNotConnected), MB_OK);
        return;
    }
    if (!CheckForUpdates())
        return;
    // The list as found: a later check does not change the files handled here.
    std::vector<std::string> names;
    for (int i = 0; i < theApp.GetUpdateCount(); ++i)
        names.push_back(theApp.GetUpdateFile(i));
    for (const std::string& name : names) {
        const QString qname = QString::fromStdString(name);
        m_status->setText(Res(kDownloading) + QStringLiteral("\n") + qname);
        m_progressText->show();
        CCallback callback;
        callback.setProgress = [this](int percent) { m_progress->setValue(percent); };
        callback.setProgressText = [this](const std::string& text) {
            m_progressText->setText(QString::fromStdString(text));
        };
        theApp.SetUpdateWindows(std::move(callback));
        m_progress->setValue(0);

        // The callbacks are cleared right after the download, so the updater writes to these
        // widgets only during that call.
        const bool ok = theApp.DownloadUpdateFile(name);
        theApp.SetUpdateWindows({});
        m_progressText->hide();
        // A failed file is reported in the label and in a desktop alert, and the loop moves on to
        // the next file.
        if (!ok) {
            const QString text = Res(kDownloadError) + QStringLiteral("\n") + qname;
            m_status->setText(text);
            theApp.ShowDesktopAlert(text.toStdString(), 4);
            continue;
        }
        m_bInstalling = true;
        const QString text = qname + QStringLiteral(" \n") + Res(kDownloadDone);
        m_progress->setValue(100);
        theApp.ShowDesktopAlert(text.toStdString(), 5);
        m_status->setText(text);
        if (ShowMessageBox((text + QStringLiteral(" \n") + Res(kUpdateNow)).toStdString(),
                           MB_YESNO | MB_ICONWARNING) != IDYES) {
            m_bInstalling = false;
            continue;
        }
        // The exit's questions come before the update starts; keeping a
        // document or the project is a No.
        if (m_hooks.askBeforeExit && !m_hooks.askBeforeExit()) {
            m_bInstalling = false;
            continue;
        }
        const std::string path =
            QFileInfo(QString::fromStdString(theApp.GetUpdateFolder() + "/" + name))
                .absoluteFilePath()
                .toStdString();
        // A launch that fails is logged and exitCalledOff undoes the exit questions. Only a
        // started update ends the dialog and the program, and the remaining files are then left
        // alone.
        const bool started = m_hooks.launch ? m_hooks.launch(path) : OpenWithDesktop(path);
        if (!started) {
            theApp.WriteLog("DlgInfo::OnDownloadUpdates() not started: " + path);
            if (m_hooks.exitCalledOff)
                m_hooks.exitCalledOff();
            m_bInstalling = false;
            continue;
        }
        accept();
        if (m_hooks.exitProgram)
            m_hooks.exitProgram();
        return;
    }
}

bool DlgInfo::OpenWithDesktop(const std::string& absolutePath) {
    // Starts the handler detached, without waiting for it. The result is false only when the
    // process cannot be started.
    return QProcess::startDetached(QStringLiteral("xdg-open"),
                                   {QString::fromStdString(absolutePath)});
}
