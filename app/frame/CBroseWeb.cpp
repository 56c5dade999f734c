/*
 * Shows the local help pages in a non-modal dialog, with home, back, forward and on-line book
 * buttons above a HelpBrowser. HelpBrowser keeps navigation to local or relative pages and hands
 * http and https addresses to its openOutside callback. It also puts a small not-found page in
 * place of HTML it cannot load. The dialog sets openOutside to OpenOutside, which starts xdg-open,
 * and lets the browser's availability signals enable back and forward. Construction ends by
 * loading the index page.
 */
#include "app/frame/CBroseWeb.h"

#include "app/core/BaseApp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// True only for a valid URL with a non-empty host whose scheme is http or https in any letter
// case, so a file URL, a mailto link or a bare path all give false.
bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Builds one fixed 75 x 36 toolbar button with a 32-pixel icon from the :/icons resources;
// autoDefault is off so Enter in the dialog does not press it.
QPushButton* ToolButton(const char* name, const char* icon, const char* tip, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    b->setIconSize(QSize(32, 32));
    b->setToolTip(QString::fromUtf8(tip));
    b->setFixedSize(75, 36);
    b->setAutoDefault(false);
    return b;
}
} // namespace

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // The base lookup is tried first, and only an HTML request that found nothing gets the
    // replacement page, so images and other resources still come back as the base gave them.
    const QVariant found = QTextBrowser::loadResource(type, name);
    if (type != QTextDocument::HtmlResource || found.isValid())
        return found;
    // A page that is not there gets a short page of ours instead of nothing.
    return QStringLiteral("<html><body><h2>Page not found</h2><p>%1</p></body></html>")
        .arg(name.toString().toHtmlEscaped());
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
    // Links are resolved against the page now shown, so a relative link that leads to a web
    // address is still caught here; with no current page the name is taken as it is.
    const QUrl url = source().isValid() ? source().resolved(name) : name;
    if (IsWebAddress(url)) {
        if (openOutside)
            openOutside(url);
        return;
    }
    if (!url.isLocalFile() && !url.isRelative())
        return; // neither a page of ours nor a web address: nothing to do
    QTextBrowser::doSetSource(name, type);
}

CBroseWeb::CBroseWeb(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlg2834"));
    setWindowTitle(QStringLiteral("Help on line"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    setModal(false);
    // The home page is the absolute file URL of Help/ORX_PRO/index.htm under the application's
    // path, kept as a string and turned back into a QUrl by OnHome.
    m_homeUrl = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(theApp.GlobAppPath) +
                                              QStringLiteral("/Help/ORX_PRO/index.htm"))
                                        .absoluteFilePath())
                    .toString();
    m_bookUrl = QString::fromStdString(theApp.HelpBookUrl);

    m_home = ToolButton("button1414", "help-home", "Indice Help", this);
    m_back = ToolButton("button1433", "help-back", "Indietro", this);
    m_forward = ToolButton("button1416", "help-forward", "Avanti", this);
    m_book = ToolButton("button1420", "help-book", "Libro on-line", this);
    m_browser = new HelpBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser1002"));
    // Links are followed inside the browser rather than passed to the system by Qt; doSetSource
    // then decides which of them leave the program.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->openOutside = [](const QUrl& url) { OpenOutside(url); };

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    for (QPushButton* b : {m_home, m_back, m_forward, m_book})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(880, 460);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    // The book button is enabled only when the configured address passes IsWebAddress; any other
    // setting leaves it disabled for good.
    m_book->setEnabled(IsWebAddress(QUrl(m_bookUrl)));
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_home, &QPushButton::clicked, this, &CBroseWeb::OnHome);
    connect(m_back, &QPushButton::clicked, this, &CBroseWeb::OnBack);
    connect(m_forward, &QPushButton::clicked, this, &CBroseWeb::OnForward);
    connect(m_book, &QPushButton::clicked, this, &CBroseWeb::OnBook);
    // The index is loaded at construction, so the dialog opens on it and the history starts there.
    OnHome();
}

void CBroseWeb::OnHome() {
    m_browser->setSource(QUrl(m_homeUrl));
}

void CBroseWeb::OnBack() {
    m_browser->backward();
}

void CBroseWeb::OnForward() {
    m_browser->forward();
}

void CBroseWeb::OnBook() {
    const QUrl url(m_bookUrl);
    // The on-line book goes through the same callback as web links in the pages, so a replaced
    // openOutside catches both.
    if (IsWebAddress(url) && m_browser->openOutside)
        m_browser->openOutside(url);
}

bool CBroseWeb::OpenOutside(const QUrl& url) {
    if (!IsWebAddress(url))
        return false;
    // The fully encoded URL is passed as the single argument to a detached process; the return
    // tells only whether the process could be started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}
