/*
 * Fetches program updates over HTTP and checks them with libsodium. CheckList and Download both go
 * through Fetch, which streams one file from the site set by SetBaseUrl into a device and waits in
 * a nested event loop while progress reaches the CCallback. m_busy, held for the length of a
 * transfer, turns away a second call arriving from that loop. Download keeps a file only when its
 * detached signature verifies against the SetKey key, so the three setters come first.
 */
#include "app/core/CUpdater.h"

#include "app/core/UpdateList.h"
#include "app/imaging/AtomicFile.h"
#include "app/imaging/RegularFile.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <sodium.h>

#include <cstdio>
#include <filesystem>

namespace {
constexpr std::int64_t kMaxSignature = 1024;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// The percent is done over total, truncated: 750 of 1000 bytes gives 75; an unknown total shows 0
// percent and the received size alone.
void CCallback::OnProgress(std::int64_t done, std::int64_t total, const std::string& status) {
    const std::string text =
        total > 0 ? "Download " + FormatByteSize(done) + " / " + FormatByteSize(total)
                  : "Download " + FormatByteSize(done) + " (dimensione non nota)";
    if (setStatusText)
        setStatusText(status);
    if (setProgressText)
        setProgressText(text);
    if (setProgress)
        setProgress(total > 0 ? static_cast<int>(static_cast<double>(done) * 100.0 /
                                                 static_cast<double>(total))
                              : 0);
}

// Divides by 1024 until under 1024 or TB is reached and keeps three significant digits: 1536 gives
// "1.50 KB", 12897485 gives "12.3 MB"; negative counts show as "0 bytes".
std::string FormatByteSize(std::int64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes < 0 ? 0 : bytes) + " bytes";
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // Three significant digits, as the system's short sizes show them; the
    // point is a point whatever the user's locale.
    char text[32];
    const int decimals = value < 10 ? 2 : (value < 100 ? 1 : 0);
    std::snprintf(text, sizeof text, "%.*f %s", decimals, value, units[unit]);
    for (char& c : text)
        if (c == ',')
            c = '.';
    return text;
}

// Built in a local array so a rejected text leaves key as it was.
bool ParseUpdateKey(const std::string& hex, std::array<std::uint8_t, 32>& key) {
    if (hex.size() != 64)
        return false;
    std::array<std::uint8_t, 32> out{};
    for (std::size_t i = 0; i < 64; ++i) {
        const char c = hex[i];
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            return false;
        // Two digits make one byte, first digit high: "A1" gives 0xA1.
        out[i / 2] = static_cast<std::uint8_t>(out[i / 2] << 4 | v);
    }
    key = out;
    return true;
}

bool VerifyUpdateSignature(const std::string& path, std::span<const std::uint8_t> signature,
                           const std::array<std::uint8_t, 32>& key) {
    // Signatures of any other length are refused before libsodium is started.
    if (signature.size() != crypto_sign_BYTES || sodium_init() < 0)
        return false;
    // Only a regular file: opening a pipe would wait for a writer.
    if (!regular_file::IsReadable(path))
        return false;
    QFile file(Q(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    // An empty file is not mapped; its length 0 goes to libsodium with a pointer that is never
    // null.
    static const unsigned char empty = 0;
    const unsigned char* data = &empty;
    if (size > 0) {
        data = file.map(0, size);
        if (data == nullptr)
            return false;
    }
    return crypto_sign_verify_detached(signature.data(), data,
                                       static_cast<unsigned long long>(size), key.data()) == 0;
}

bool CUpdater::IsUsableBaseUrl(const std::string& text) {
    const QUrl url(Q(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.endsWith(QLatin1String("/orxup")) && !url.hasQuery() && !url.hasFragment();
}

bool CUpdater::SetBaseUrl(const std::string& url) {
    // Cleared first, so a refused address leaves the updater with no site rather than the previous
    // one.
    m_baseUrl.clear();
    if (!IsUsableBaseUrl(url))
        return false;
    m_baseUrl = url;
    // Trailing slashes go so that base + "/" + name in Fetch has a single slash.
    while (!m_baseUrl.empty() && m_baseUrl.back() == '/')
        m_baseUrl.pop_back();
    return true;
}

void CUpdater::SetLocalFolder(const std::string& path) {
    // Only '/' counts: "/u/app/x" gives "/u/app", and a path with no '/' gives no folder, after
    // which CheckList and Download report no update site.
    const auto slash = path.rfind('/');
    m_folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void CUpdater::SetKey(const std::string& hex) {
    m_keyOk = ParseUpdateKey(hex, m_key);
}

std::string CUpdater::GetFile(int index) const {
    return index >= 0 && index < GetCount() ? m_names[std::size_t(index)] : std::string();
}

bool CUpdater::Fetch(const std::string& name, QIODevice& out, std::int64_t limit) {
    // Percent-encoding makes the whole name one path segment, so a '/' or '?' in it cannot reach
    // another address.
    m_url = m_baseUrl + "/" + QUrl::toPercentEncoding(Q(name)).toStdString();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(Q(m_url)));
    request.setTransferTimeout(kStallMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Redirects are followed except ones that leave https for http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_busy = true;
    QNetworkReply* reply = manager.get(request);
    std::int64_t written = 0;
    std::string failure;
    // Appends what the reply holds to out, counting bytes; after one failure it does nothing, so
    // the final call below cannot overwrite the reason. With limit 1024 and 1000 written, a
    // 100-byte chunk fails the transfer before any of it is written.
    auto drain = [&] {
        if (!failure.empty())
            return;
        const QByteArray chunk = reply->readAll();
        if (written + chunk.size() > limit) {
            failure = "larger than " + std::to_string(limit) + " bytes";
            reply->abort();
            return;
        }
        if (out.write(chunk) != chunk.size()) {
            failure = "cannot write " + m_localPath;
            reply->abort();
            return;
        }
        written += chunk.size();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [this, reply](qint64 done, qint64 total) {
                         // At its end a transfer of unknown size reports what it got as
                         // its total; the size is known only from the server's header.
                         if (!reply->header(QNetworkRequest::ContentLengthHeader).isValid())
                             total = 0;
                         m_callback.OnProgress(done, total, {});
                     });
    // A reply already finished needs no loop; otherwise the local loop runs other events, user
    // input included, until the transfer ends.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Collects bytes that arrived after the last readyRead.
    drain();
    // An abort of our own also sets a reply error; checking failure first keeps our reason.
    if (failure.empty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString().toStdString();
    delete reply;
    m_busy = false;
    if (!failure.empty()) {
        m_lastError = m_url + ": " + failure;
        return false;
    }
    return true;
}

bool CUpdater::CheckList(float running, float& newest) {
    newest = 0;
    if (m_busy) {
        m_lastError = "a download is running";
        return false;
    }
    if (m_baseUrl.empty() || m_folder.empty()) {
        m_lastError = "no update site";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    m_localPath = m_folder + "/update.txt";
    QFile file(Q(m_localPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_lastError = "cannot write " + m_localPath;
        return false;
    }
    const bool fetched = Fetch("update.txt", file, static_cast<std::int64_t>(kUpdateListMax));
    file.close();
    if (!fetched) {
        // A failed or partial list is removed; Fetch has already set m_lastError.
        file.remove();
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(static_cast<qint64>(kUpdateListMax));
    file.close();
    file.remove();
    const UpdateList list =
        ParseUpdateList(std::string_view(text.constData(), std::size_t(text.size())), running);
    // A successful check replaces the names and refused lines of any earlier one.
    m_names = list.names;
    m_refused = list.refused;
    newest = list.newest;
    return true;
}

bool CUpdater::Download(const std::string& name) {
    if (m_busy) {
        m_lastError = "a download is running";
        return false;
    }
    // Names IsBareFileName rejects are refused before any address or local path is built from
    // them.
    if (!IsBareFileName(name)) {
        m_lastError = "not a file name: " + name;
        return false;
    }
    if (!m_keyOk) {
        m_lastError = "no usable update key: " + name + " refused";
        return false;
    }
    if (m_baseUrl.empty() || m_folder.empty()) {
        m_lastError = "no update site";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    m_localPath = m_folder + "/" + name;
    // Fetched under a name of its own; only a verified file takes its real name.
    // The helper says why only when the fetch itself did not fail.
    bool started = false;
    bool fetched = false;
    std::string error;
    const bool ok = WriteFileAtomicallyVia(
        m_localPath,
        [&](const std::string& tempPath, std::string&) {
            started = true;
            QFile temp(Q(tempPath));
            if (!temp.open(QIODevice::WriteOnly)) {
                m_lastError = "cannot write in " + m_folder;
                return false;
            }
            // flush is checked so a failed write to disk fails the download.
            if (!Fetch(name, temp, kMaxDownload) || !temp.flush())
                return false;
            temp.close();
            QByteArray signature;
            QBuffer sigBuffer(&signature);
            sigBuffer.open(QIODevice::WriteOnly);
            if (!Fetch(name + ".sig", sigBuffer, kMaxSignature))
                return false;
            const std::span<const std::uint8_t> sig(
                reinterpret_cast<const std::uint8_t*>(signature.constData()),
                std::size_t(signature.size()));
            if (!VerifyUpdateSignature(tempPath, sig, m_key)) {
                m_lastError = name + ": the signature does not verify";
                return false;
            }
            fetched = true;
            return true;
        },
        error);
    // When the lambda failed it has set m_lastError already; the helper's text is used only when
    // it failed before running the lambda or after the lambda succeeded.
    if (!ok && (!started || fetched))
        m_lastError = error;
    return ok;
}
