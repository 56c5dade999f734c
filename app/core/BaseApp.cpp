/*
 * Holds the program-wide state object theApp: its name, release and interface language, its data
 * and document folders, a timestamped log, the stored window rectangle and the web update check.
 * Calls that touch windows go through m_windows. InitAppIdentity must run before InitEnvironment,
 * because the log file is named after m_strAppName. InitEnvironment runs InitFolders before
 * InitLogAndConfig, because logging is switched on only when InitFolders has found or made the
 * data folder. The updater is made on first use by either CheckUpdates or SetUpdateWindows, and
 * both then share it.
 */
#include "app/core/BaseApp.h"

#include "app/core/CUpdater.h"
#include "app/core/MessageBox.h"
#include "app/core/UiText.h"
#include "app/core/UpdateList.h"

#include <QSettings>
#include <QStandardPaths>

#include <charconv>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {
// Any thread may log (the analysis keeper logs from a run's workers): the
// log is opened once and its lines never interleave. Constant-initialised and
// defined before theApp, the lock is made before theApp and outlives it: the
// application's destructor closes the log under it.
constinit std::mutex g_logMutex;

// An empty folder becomes "/", so a missing location turns into a root-relative prefix.
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}
} // namespace

CBaseApp theApp;

CBaseApp::CBaseApp() = default;

CBaseApp::~CBaseApp() {
    CloseLog();
}

// Nothing is formatted or locked while logging is off. The stamp is 19 characters plus the
// terminator, so it fills the 20-byte buffer exactly; if strftime fails, the line is written with
// an empty stamp.
void CBaseApp::WriteLog(std::string text) {
    if (!m_bLogOn)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[20];
    if (std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    // The lock covers both opening and writing, so two threads cannot open the file twice and
    // their lines never mix.
    std::lock_guard lock(g_logMutex);
    // A log that cannot be opened is tried again by the next line.
    if (!m_pLogFile)
        m_pLogFile.reset(std::fopen((AppDataPath + m_strAppName + ".log").c_str(), "w"));
    if (m_pLogFile) {
        std::fprintf(m_pLogFile.get(), "%s %s\n", stamp, text.c_str());
        // Flushing after each line puts it in the file at once, even if the program stops without
        // CloseLog.
        std::fflush(m_pLogFile.get());
    }
}

void CBaseApp::EnableLog(bool on) {
    m_bLogOn = on;
}

// Takes the same lock as WriteLog, so a line being written on another thread finishes before the
// file closes.
void CBaseApp::CloseLog() {
    std::lock_guard lock(g_logMutex);
    m_pLogFile.reset();
}

std::string CBaseApp::LoadResString(unsigned id) const {
    return LoadUiString(id);
}

void CBaseApp::SetUILanguage() const {
    SetThreadUiLanguage(m_wLangId);
}

bool CBaseApp::InitAppIdentity() {
    m_strAppName = "ORX";
    // "**" marks a first start: nothing stored yet, so the interface is English.
    const std::string language = GetProfileString(m_strAppName + "_Config", "m_lngName", "**");
    // Any stored name containing "Italian" selects Italian; every other value, the first-start
    // "**" included, gives English.
    m_wLangId = language.find("Italian") != std::string::npos ? kLangItalian : kLangEnglish;
    SetUILanguage();
    m_strRelease = "1.999T7";
    return true;
}

bool CBaseApp::InitFolders() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Reading the /proc link gives the running executable's path; if it fails, GlobAppPath stays
    // empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    GlobAppPath = ec ? std::string() : exe.parent_path().string();

    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty location leaves AppDataPath empty, which makes ok false below.
    AppDataPath = dataHome.isEmpty() ? std::string() : WithSlash(dataHome.toStdString()) + "ORX/";
    // Unlike the folder's parent on the system the program was made for, XDG's
    // ~/.local/share may itself be missing on a new account: parents are created too.
    bool ok = !AppDataPath.empty();
    if (ok && !fs::is_directory(AppDataPath, ec)) {
        fs::create_directories(AppDataPath, ec);
        ok = fs::is_directory(AppDataPath, ec);
    }
    m_bDataFolderOk = ok;
    // m_bDataFolderOk also stops InitLogAndConfig from turning logging back on.
    if (!ok) {
        EnableLog(false);
        ShowMessageBox("WARNING:\n Directory " + AppDataPath + "\n not found", MB_OK);
    }

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    DocPath = WithSlash(documents.toStdString()) + "ORX/";
    // Defaults of the configured folders; the installer makes them, the program never does.
    m_defPalFolder = DocPath + "Palette/";
    m_defPrjFolder = DocPath + "Prj/";
    m_defImgFolder = DocPath + "Immagini/";
    m_defExpFolder = DocPath + "Export/";
    m_defSvtFolder = DocPath + "SVT/";
    m_defTrdFolder = DocPath + "Trend/";
    return true;
}

bool CBaseApp::InitEnvironment() {
    InitFolders();
    return InitLogAndConfig();
}

bool CBaseApp::InitLogAndConfig() {
    // Without its data folder the run keeps no log at all.
    if (m_bDataFolderOk)
        EnableLog(true);
    WriteLog("CBaseApp::InitInstance() Startup " + m_strAppName + " Rel: " + m_strRelease);
    WriteLog("CBaseApp::InitInstance()AppDataPath: " + AppDataPath);
    WriteLog("CBaseApp::InitInstance()GlobAppPath: " + GlobAppPath);
    WriteLog("CBaseApp::InitInstance()DocPath: " + DocPath);
    m_bVanishLines = false;
    m_crToolColor = 0xFFFFFF;
    LoadConfig();
    return true;
}

// Each folder ends in '/', so later joins such as folder + file name form a path.
void CBaseApp::NormalizeFolders() {
    for (std::string* folder :
         {&GlobAppPath, &m_palFolder, &m_prjFolder, &m_expFolder, &m_imgFolder})
        if (folder->empty() || folder->back() != '/')
            *folder += '/';
}

// Each edge falls back on its own default, so a partly stored rectangle mixes stored and default
// edges.
WindowRect CBaseApp::GetStoredWindowRect() {
    WindowRect r;
    r.left = GetProfileInt("Screen", "left", static_cast<int>(kDefaultWindowRect.left));
    r.top = GetProfileInt("Screen", "top", static_cast<int>(kDefaultWindowRect.top));
    r.right = GetProfileInt("Screen", "right", static_cast<int>(kDefaultWindowRect.right));
    r.bottom = GetProfileInt("Screen", "bottom", static_cast<int>(kDefaultWindowRect.bottom));
    return r;
}

int CBaseApp::ExitInstance() {
    WriteLog("CBaseApp::ExitInstance() ");
    // The profile was written at close; let it go while Qt is still whole,
    // not during static destruction.
    m_profile.reset();
    return 0;
}

void CBaseApp::RefreshTitle() {
    m_strTitle = m_strAppName + " (" + m_strRelease + ")";
    m_windows->ApplyTitle(m_strTitle);
}

// Refuses while a download runs, so its address and folder are not changed underneath it. Returns
// true only when the list offers at least one file.
bool CBaseApp::CheckUpdates(bool notify) {
    if (!m_updater)
        m_updater = std::make_shared<CUpdater>();
    if (m_updater->IsBusy()) {
        WriteLog("CBaseApp::CheckUpdates() refused: a download is running");
        return false;
    }
    if (UpdateUrl.empty())
        return false;
    if (!m_updater->SetBaseUrl(UpdateUrl)) {
        WriteLog("CBaseApp::CheckUpdates() not an update address: " + UpdateUrl);
        return false;
    }
    m_updater->SetListUrl(UpdateUrl + "/update.txt");
    m_updater->SetLocalFolder(GetUpdateFolder() + "/");
    m_updater->SetKey(UpdateKey);
    const float running = ReadVersion(m_strRelease);
    // Reset before the check, so any failure leaves the count at zero.
    m_nUpdateCount = 0;
    float newest = 0;
    if (!m_updater->CheckList(running, newest)) {
        WriteLog("CBaseApp::CheckUpdates() " + m_updater->LastError());
        return false;
    }
    for (const std::string& line : m_updater->Refused())
        WriteLog("CBaseApp::CheckUpdates() not a file name, skipped: " + line);
    m_nUpdateCount = m_updater->GetCount();
    if (m_nUpdateCount <= 0)
        return false;
    char text[64];
    // Three fixed decimals: a newest version of 2.5 shows as "2.500". If conversion fails, the
    // assign below leaves the text empty.
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, newest, std::chars_format::fixed, 3);
    m_strNewestVersion.assign(text, ec == std::errc() ? end : text);
    if (notify)
        ShowDesktopAlert(FormatUiText("Disponibile su Web la nuova versione: %s\nAttivare "
                                      "l'aggiornamento dal menu HELP-Info",
                                      {m_strNewestVersion}),
                         5);
    return true;
}

// Returns an empty name until an updater exists.
std::string CBaseApp::GetUpdateFile(int index) const {
    return m_updater ? m_updater->GetFile(index) : std::string();
}

std::string CBaseApp::GetUpdateFolder() const {
    return AppDataPath + "updates";
}

// False until CheckUpdates or SetUpdateWindows has made the updater.
bool CBaseApp::DownloadUpdateFile(const std::string& name) {
    if (!m_updater)
        return false;
    if (m_updater->Download(name))
        return true;
    WriteLog("CBaseApp::DownloadUpdateFile() " + m_updater->LastError());
    return false;
}

bool CBaseApp::IsUpdateBusy() const {
    return m_updater && m_updater->IsBusy();
}

// Makes the updater if needed, so the callback can be set before the first check and CheckUpdates
// reuses the same object.
void CBaseApp::SetUpdateWindows(CCallback callback) {
    if (!m_updater)
        m_updater = std::make_shared<CUpdater>();
    m_updater->SetWindows(std::move(callback));
}

void CBaseApp::ShowDesktopAlert(const std::string& text, int seconds) {
    m_windows->ShowDesktopAlert(text, seconds);
}

void CBaseApp::RefreshProjectPane() {
    m_windows->RefreshProjectPane();
}
