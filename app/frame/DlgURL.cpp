/*
 * Asks for a web address, checks it and downloads it synchronously with Qt networking. RunDlgURL
 * gets the address from the replaceable prompt or from an input dialog and refuses anything
 * IsDownloadableUrl rejects. It then calls DownloadUrl and shows any failure in a message box.
 * DownloadUrl runs a local event loop until the reply finishes, with a timer and a byte limit that
 * can abort it. The prompt is one function-static object that SetUrlPrompt swaps.
 */
#include "app/frame/DlgURL.h"

#include "app/core/FormatText.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"

#include <QEventLoop>
#include <QInputDialog>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {
constexpr unsigned kUrlLabel = 63265, kNotDownloadable = 63266, kDownloadFailed = 63267;

QString UiText(unsigned id) {
    return QString::fromStdString(LoadUiString(id));
}

// Empty until SetUrlPrompt sets one; while it is empty, RunDlgURL uses the input dialog.
UrlPrompt& Prompt() {
    static UrlPrompt prompt;
    return prompt;
}

// The dialog opens with the last address. On OK the trimmed text replaces url; on cancel url is
// left as it was.
bool AskWithDialog(std::string& url) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, QStringLiteral("Download from URL"), UiText(kUrlLabel),
                              QLineEdit::Normal, QString::fromStdString(url), &ok);
    if (ok)
        url = text.trimmed().toStdString();
    return ok;
}
} // namespace

bool IsDownloadableUrl(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), qsizetype(url.size())), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == "http" || scheme == "https") && !parsed.host().isEmpty();
}

UrlDownload DownloadUrl(const std::string& url, int timeoutMs, std::size_t maxBytes) {
    UrlDownload result;
    if (!IsDownloadableUrl(url)) {
        result.error = "not an http or https address";
        return result;
    }
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    // A redirect may not leave https for http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false, tooBig = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // The limit is checked on each progress report against the bytes received so far, so the
    // transfer stops as soon as it passes maxBytes rather than when it ends.
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > 0 && std::size_t(received) > maxBytes) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that is already finished may have emitted finished before the connection existed,
    // and then the loop would never quit.
    if (!reply->isFinished())
        loop.exec();
    // The flags are read before the reply error because abort leaves an error on the reply. A
    // 30000 ms timeout reports "no answer within 30 s".
    if (timedOut)
        result.error = "no answer within " + std::to_string(timeoutMs / 1000) + " s";
    else if (tooBig)
        result.error = "the download is larger than " + std::to_string(maxBytes) + " bytes";
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString().toStdString();
    else {
        const QByteArray body = reply->readAll();
        result.bytes.assign(body.begin(), body.end());
        result.ok = true;
    }
    reply->deleteLater();
    return result;
}

UrlPrompt SetUrlPrompt(UrlPrompt prompt) {
    // The old prompt is returned so a caller can restore it later.
    UrlPrompt previous = std::move(Prompt());
    Prompt() = std::move(prompt);
    return previous;
}

bool RunDlgURL(std::string& url, std::vector<std::uint8_t>& bytes) {
    const bool asked = Prompt() ? Prompt()(url) : AskWithDialog(url);
    if (!asked)
        return false;
    if (!IsDownloadableUrl(url)) {
        ShowMessageBox(FormatChecked(LoadUiString(kNotDownloadable), url.c_str()),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    UrlDownload got = DownloadUrl(url);
    if (!got.ok) {
        ShowMessageBox(FormatChecked(LoadUiString(kDownloadFailed), url.c_str(),
                                     UiWriteError(got.error).c_str()),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    bytes = std::move(got.bytes);
    // A download that succeeds with an empty body still returns false, and no message is shown.
    return !bytes.empty();
}
