#include "app/core/BaseApp.h"

#include "app/core/UiText.h"

#include <ctime>

CBaseApp theApp;

CBaseApp::CBaseApp() = default;

CBaseApp::~CBaseApp() {
    CloseLog();
}

void CBaseApp::WriteLog(std::string text) {
    if (!m_bLogOn)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[20];
    if (std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H:%M:%S", &local) == 0)
        stamp[0] = '\0';
    // A log that cannot be opened is tried again by the next line.
    if (!m_pLogFile)
        m_pLogFile.reset(std::fopen((AppDataPath + m_strAppName + ".log").c_str(), "w"));
    if (m_pLogFile) {
        std::fprintf(m_pLogFile.get(), "%s %s\n", stamp, text.c_str());
        std::fflush(m_pLogFile.get());
    }
}

void CBaseApp::EnableLog(bool on) {
    m_bLogOn = on;
}

void CBaseApp::CloseLog() {
    m_pLogFile.reset();
}

std::string CBaseApp::LoadResString(unsigned id) const {
    return LoadUiString(id);
}

void CBaseApp::SetUILanguage() const {
    SetThreadUiLanguage(m_wLangId);
}
