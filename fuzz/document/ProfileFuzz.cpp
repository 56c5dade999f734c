#include "ScratchFolder.h"
#include "app/core/BaseApp.h"
#include "app/core/MessageBox.h"
#include "app/core/ProfileFile.h"
#include "document/CRecentFileList.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// The profile is a text file the user (or another copy of the program) may
// have edited: every setting read from it is one the program can use, a
// value of a kind the program does not keep is never built, the text it
// writes reads back as itself, and the recent-file list it holds writes
// back and reads again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        SetMessageBoxHandler([](const std::string&, unsigned) { return IDOK; });
        theApp.m_strAppName = "ORX";
        return true;
    }();
    (void)quiet;
    const QByteArray once = profile_file::Compose(profile_file::Parse(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    if (profile_file::Compose(profile_file::Parse(once)) != once)
        __builtin_trap();
    // A new name each time: the settings store keeps files it has read.
    static unsigned serial = 0;
    const std::string path =
        fuzz::WriteScratch("ORX" + std::to_string(serial++) + ".conf", data, size);
    if (path.empty())
        return 0;
    theApp.SetProfilePath(path);
    theApp.LoadConfig();
    const auto angle = [](double a) { return std::isfinite(a) && a > 0 && a < 180; };
    if (theApp.m_pix_h <= 0 || theApp.m_pix_v <= 0 || !angle(theApp.m_fov_h) ||
        !angle(theApp.m_fov_v) || !(theApp.m_dim_h >= 0) || !(theApp.m_dim_v >= 0) ||
        !std::isfinite(theApp.m_dim_h) || !std::isfinite(theApp.m_dim_v) ||
        !std::isfinite(theApp.m_dista) || !std::isfinite(theApp.m_TmaxDef) ||
        !std::isfinite(theApp.m_TminDef))
        __builtin_trap();
    (void)theApp.GetStoredWindowRect();
    (void)theApp.GetProfileBinary("Screen", "state");

    CRecentFileList list(5);
    list.ReadList();
    const auto& entries = list.Entries();
    if (entries.size() > 5)
        __builtin_trap();
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j)
            if (entries[i].empty() || (j < i && entries[i] == entries[j]))
                __builtin_trap();
    list.WriteList();
    // The profile written reads back with the same recent files.
    if (!theApp.FlushProfile())
        __builtin_trap();
    {
        theApp.SetProfilePath(path);
        CRecentFileList again(5);
        again.ReadList();
        if (again.Entries() != entries)
            __builtin_trap();
    }
    theApp.SetProfilePath({});
    std::remove(path.c_str());
    return 0;
}
