#pragma once

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

// One connection to an existing SQLite file. Errors are kept as the last
// error text and handed to the error hook, so the caller decides how the user
// hears about them.
class SqliteDatabase {
public:
    using ErrorHook = std::function<void(const std::string& message)>;

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens the file for reading and writing. A missing file is an error: a
    // database is never created here. The file must be a database holding
    // every table named in requiredTables.
    bool Open(const std::string& path, const std::vector<std::string>& requiredTables = {});
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const std::string& GetPath() const { return m_path; }

    // A statement without parameters (schema work, pragmas).
    bool Execute(const std::string& sql);
    // Writes a compacted copy of the database to target, which must not exist.
    bool VacuumInto(const std::string& target);
    bool HasTable(const std::string& name);

    const std::string& LastError() const { return m_lastError; }
    void SetErrorHook(ErrorHook hook) { m_errorHook = std::move(hook); }
    // Records the error and tells the hook.
    void Report(const std::string& message);
    // Records the error without telling the hook.
    void Note(const std::string& message) { m_lastError = message; }

    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_lastError;
    ErrorHook m_errorHook;
};
