#pragma once

#include "energy/model/ConfiniRecord.h"
#include "energy/model/FinestreRecord.h"
#include "energy/model/FinestreTab.h"
#include "energy/model/ParetiRecord.h"
#include "energy/model/Progetto.h"
#include "energy/model/Tecnico.h"
#include "energy/model/U_parete.h"
#include "energy/model/tipi_Parete.h"
#include "platform/db/SqliteDatabase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

// One energy-audit database file: the project archive (archive.mdb) or the
// reference data (data.mdb), both SQLite files supplied with the program.
// Every operation gives 1 on success and 0 on failure or when nothing was
// found; a database error goes to the error hook (the program shows it).
class CDBmemory {
public:
    // File steps of the compaction; tests put failing ones in.
    struct FileOps {
        // True when the file is gone afterwards (a missing file included).
        std::function<bool(const std::string& path)> remove;
        // Replaces to when it exists.
        std::function<bool(const std::string& from, const std::string& to)> rename;
        // Makes to a second name (or a copy) of from; to must not exist.
        std::function<bool(const std::string& from, const std::string& to)> keep;
    };
    static FileOps DefaultFileOps();

    static const std::vector<std::string> kArchiveTables;
    static const std::vector<std::string> kDataTables;

    CDBmemory();
    virtual ~CDBmemory();
    CDBmemory(const CDBmemory&) = delete;
    CDBmemory& operator=(const CDBmemory&) = delete;

    // Opens an existing database file holding the given tables; never
    // creates one.
    int OpenDBFile(const std::string& path, const std::vector<std::string>& tables = {});
    // Closes the file; with compact set writes a compacted copy, keeps the
    // previous file as <base>_old.mdb and puts the copy in its place. 0 when
    // the compaction failed; the database file is then as it was.
    int CloseDBFile(int compact);
    bool IsOpen() const { return m_db.IsOpen(); }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetLastError() const { return m_db.LastError(); }
    void SetFileOps(FileOps ops) { m_fileOps = std::move(ops); }
    using ErrorHook = SqliteDatabase::ErrorHook;
    void SetErrorHook(ErrorHook hook);

    // Project archive. Readers of one record keep the values of the last
    // matching row; list readers empty the list first.
    virtual int ReadProgetto(Progetto& record);
    int ReadTecnico(Tecnico& record);
    int ReadTecnico(const std::string& id, Tecnico& record);
    virtual int ReadPareti(const std::string& projectId, std::vector<ParetiRecord>& walls);
    virtual int ReadFinestre(const std::string& projectId, std::vector<FinestreRecord>& windows);
    // Writers update the row of the key or add it; texts are cut to their
    // column widths. A list writer stops at the first element that fails,
    // the ones before it stay stored.
    virtual int WriteProgetto(const Progetto& record);
    virtual int WriteTecnico(const Tecnico& record);
    virtual int WritePareti(const std::string& projectId, const std::vector<ParetiRecord>& walls);
    virtual int WriteFinestre(const std::string& projectId,
                              const std::vector<FinestreRecord>& windows);
    int DeletePareti(const std::string& projectId);
    int DeleteFinestre(const std::string& projectId);
    // Runs the steps as one transaction: kept only when every step gives 1,
    // otherwise rolled back so the file holds what it held before.
    int Transaction(const std::function<int()>& steps);

    // Reference data.
    int ReadConfini(std::vector<ConfiniRecord>& list, int boundaryType);
    int ReadFinestreTab(std::vector<FinestreTab>& list);
    int ReadTipiParete(std::vector<tipi_Parete>& list);
    int ReadParetiTab(std::vector<tipi_Parete>& list, int wallType);
    int ReadUParete(std::vector<U_parete>& list, int wall);

    using Value = std::variant<std::string, double, std::int64_t>;
    struct Field {
        const char* column;
        Value value;
    };

private:
    int Upsert(const char* table, const std::string& where, const std::vector<Value>& keys,
               const std::vector<Field>& fields);
    int Delete(const char* table, const std::string& projectId);
    void WriteFailed();

    std::string m_path;
    FileOps m_fileOps;
    ErrorHook m_errorHook;
    SqliteDatabase m_db;
};
