#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QIODevice;

// Where a download's progress goes: each part may be left unset.
struct CCallback {
    std::function<void(int percent)> setProgress;
    std::function<void(const std::string& text)> setStatusText;
    std::function<void(const std::string& text)> setProgressText;

    // A progress report of the transfer: done and total bytes, total 0 (or
    // less) when the size is not known.
    void OnProgress(std::int64_t done, std::int64_t total, const std::string& status);
    void Clear() { *this = CCallback{}; }
};

// A byte count as a short text ("532 bytes", "1.50 KB", "12.3 MB").
std::string FormatByteSize(std::int64_t bytes);

// The public key of updates: 64 hex digits. False (key untouched) otherwise.
bool ParseUpdateKey(const std::string& hex, std::array<std::uint8_t, 32>& key);
// True when signature is a valid detached Ed25519 signature of the file.
bool VerifyUpdateSignature(const std::string& path, std::span<const std::uint8_t> signature,
                           const std::array<std::uint8_t, 32>& key);

// Program updates from the update site: its list, then one file at a time into
// a folder of their own. Transfers run on the calling (interface) thread's
// event loop, waited for in a local loop, so windows repaint meanwhile and
// the busy flag has one writer.
class CUpdater {
public:
    // Largest file fetched; a transfer that grows beyond it fails.
    static constexpr std::int64_t kMaxDownload = 256ll << 20;
    // A transfer that makes no progress for this long fails.
    static constexpr int kStallMs = 30000;

    // The update site: an http or https address whose path ends in "orxup".
    // False (address cleared) for any other.
    bool SetBaseUrl(const std::string& url);
    static bool IsUsableBaseUrl(const std::string& url);
    void SetListUrl(const std::string& url) { m_listUrl = url; }
    // The download folder is the path cut before its last "/".
    void SetLocalFolder(const std::string& path);
    // The key update files must be signed with; an unusable one refuses them all.
    void SetKey(const std::string& hex);

    // Fetches "update.txt", reads and deletes it: the names of the files newer
    // than running, newest the version of the last of them. False when the list
    // could not be fetched.
    bool CheckList(float running, float& newest);
    // Fetches one update file and its "<name>.sig" and keeps the file under its
    // name only when the signature verifies; false otherwise (nothing kept).
    bool Download(const std::string& name);

    void SetWindows(CCallback callback) { m_callback = std::move(callback); }
    CCallback& Callback() { return m_callback; }
    std::string GetFile(int index) const;
    const std::string& GetLocalFolder() const { return m_folder; }
    int GetCount() const { return static_cast<int>(m_names.size()); }
    bool IsBusy() const { return m_busy; }
    // Lines of the last list refused for their names, for the log.
    const std::vector<std::string>& Refused() const { return m_refused; }
    // What went wrong last, for the log.
    const std::string& LastError() const { return m_lastError; }

private:
    // One transfer of base + "/" + name into path; false on any failure (the
    // partial file is removed).
    bool Fetch(const std::string& name, QIODevice& out, std::int64_t limit);

    std::string m_url;       // current web address
    std::string m_localPath; // current local path
    bool m_busy = false;
    CCallback m_callback;
    std::string m_baseUrl;
    std::string m_listUrl;
    std::string m_folder;
    std::vector<std::string> m_names;
    std::vector<std::string> m_refused;
    bool m_keyOk = false;
    std::array<std::uint8_t, 32> m_key{};
    std::string m_lastError;
};
