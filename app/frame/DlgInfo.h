#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

// Help > Info: the release, the files the update site has in a newer version,
// and their download and start.
class DlgInfo : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs beyond the application object; tests replace them.
    struct Hooks {
        std::function<bool()> isConnected;
        // Asks everything the program's close asks (the documents, the
        // project) before anything closes; false when the user kept one.
        std::function<bool()> askBeforeExit;
        // The update did not start after the questions: their answers held
        // for that exit only.
        std::function<void()> exitCalledOff;
        // Opens a verified update with the desktop's handler; false when it
        // could not be started.
        std::function<bool(const std::string& absolutePath)> launch;
        // Ends the program as File > Exit does, without asking again.
        std::function<void()> exitProgram;
    };

    explicit DlgInfo(Hooks hooks, QWidget* parent = nullptr);
    ~DlgInfo() override;

    void SetTitleTexts();
    // Runs the check and lists what it found; true when there are files.
    bool CheckForUpdates();
    // The update button.
    void OnDownloadUpdates();

    QString StatusText() const;
    QLabel* StatusLabel() const { return m_status; }
    QLabel* ProgressLabel() const { return m_progressText; }
    QProgressBar* ProgressBar() const { return m_progress; }
    QPushButton* UpdateButton() const { return m_update; }
    bool Installing() const { return m_bInstalling; }

    // The desktop's own handler: xdg-open with the path as its one argument.
    static bool OpenWithDesktop(const std::string& absolutePath);

private:
    Hooks m_hooks;
    QLabel* m_about = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_update = nullptr;
    QString m_strStatus;
    bool m_bInstalling = false;
};
