#pragma once

#include <QDialog>
#include <QString>
#include <QTextBrowser>

#include <functional>
#include <string>

class QPushButton;

// The help pages' browser: local pages only; web addresses go to the desktop.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    // Opens an http or https address outside the program; tests replace it.
    std::function<void(const QUrl& url)> openOutside;
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
};

// Help > Manual's window: the help index, back, forward and the on-line book
// above the pages. Closing hides it; the frame shows it again as it was.
class CBroseWeb : public QDialog {
    Q_OBJECT
public:
    explicit CBroseWeb(QWidget* parent = nullptr);

    void OnHome();
    void OnBack();
    void OnForward();
    void OnBook();

    // The desktop's handler for a web address: xdg-open with it as the one
    // argument, http and https only.
    static bool OpenOutside(const QUrl& url);

    HelpBrowser* Browser() const { return m_browser; }
    QPushButton* HomeButton() const { return m_home; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* ForwardButton() const { return m_forward; }
    QPushButton* BookButton() const { return m_book; }
    const QString& HomeUrl() const { return m_homeUrl; }

private:
    HelpBrowser* m_browser;
    QString m_homeUrl;
    QString m_bookUrl;
    QPushButton *m_home, *m_back, *m_forward, *m_book;
};
