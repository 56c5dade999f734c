#include "app/core/BaseApp.h"
#include "app/core/CFileName.h"
#include "app/core/MessageBox.h"

namespace {
// Opens one of the two databases when its file is there; false otherwise.
bool OpenOne(CBaseApp& app, std::shared_ptr<CDBmemory>& db, const char* member,
             const std::string& path, const std::vector<std::string>& tables) {
    if (!CFileName(path).Exist())
        return false;
    if (!db)
        db = std::make_shared<CDBmemory>();
    // The database layer has no windows: its errors are shown from here.
    db->SetErrorHook([](const std::string& message) { ShowMessageBox(message, MB_OK); });
    const int ret = db->OpenDBFile(path, tables);
    if (ret < 1)
        return false;
    app.WriteLog(std::string("CBaseApp::OpenMDB() ") + member + ".OpenDBFile: " + path +
                 " >> ret=" + std::to_string(ret));
    return true;
}
} // namespace

bool CBaseApp::OpenMDB() {
    WriteLog("CBaseApp::OpenMDB()");
    m_bOrxDB = false;
    const std::string archive = AppDataPath + "archive.mdb";
    m_bOrxDB = OpenOne(*this, DBmem, "DBmem", archive, CDBmemory::kArchiveTables);
    if (!m_bOrxDB) {
        WriteLog("CBaseApp::OpenMDB() OpenDBFile: " + archive + " NOT FOUND");
        return false;
    }
    // The archive stays open even when the reference data fail; the audit is
    // off until both are there.
    m_bOrxDB = false;
    const std::string data = AppDataPath + "data.mdb";
    m_bOrxDB = OpenOne(*this, DBtab, "DBtab", data, CDBmemory::kDataTables);
    if (!m_bOrxDB)
        WriteLog("CBaseApp::OpenMDB() OpenDBFile: " + data + " NOT FOUND");
    return m_bOrxDB;
}

void CBaseApp::CloseMDB() {
    if (!m_bOrxDB)
        return;
    if (DBmem)
        DBmem->CloseDBFile(1);
    if (DBtab)
        DBtab->CloseDBFile(0);
    m_bOrxDB = false;
}
