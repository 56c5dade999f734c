#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "resources/EmbeddedStrings.h"

// The application object: what belongs to no image. Parts owned by the
// layers above are held behind shared pointers so that this class needs only
// their declarations.
class CBaseApp {
public:
    CBaseApp();
    virtual ~CBaseApp();
    CBaseApp(const CBaseApp&) = delete;
    CBaseApp& operator=(const CBaseApp&) = delete;

    // Log of the current run: AppDataPath + m_strAppName + ".log", emptied by
    // the run's first line, one stamped line per call, flushed at once.
    void WriteLog(std::string text);
    void EnableLog(bool on);
    void CloseLog();

    // Interface texts in the calling thread's language.
    std::string LoadResString(unsigned id) const;
    // Applies m_wLangId to the calling thread.
    void SetUILanguage() const;

    bool m_bLogOn = false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_pLogFile{nullptr, &std::fclose};
    unsigned short m_wLangId = kLangEnglish;
    std::string AppDataPath;
    std::string m_strAppName = "ORX";
};

extern CBaseApp theApp;
