/*
 * Keeps one SQLite connection and routes every failure through Report, so LastError and the hook
 * both see it. Open checks the file is usable by querying it at once; statements made on this
 * object report back into it.
 */
#include "platform/db/SqliteDatabase.h"

#include "platform/db/SqliteStatement.h"

#include <sqlite3.h>

SqliteDatabase::~SqliteDatabase() {
    Close();
}

bool SqliteDatabase::Open(const std::string& path, const std::vector<std::string>& requiredTables) {
    // Reopening drops the previous connection and path first.
    Close();
    // Without SQLITE_OPEN_CREATE a missing file fails here instead of becoming
    // an empty database.
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still allocate a handle carrying the message; otherwise the text comes
        // from the result code, and the handle is released either way.
        const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        Report(path + ": " + why);
        return false;
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    // A locked database is waited on for up to 2000 ms before a query fails as busy.
    sqlite3_busy_timeout(m_db, 2000);
    // SQLite reads the header lazily: a foreign or damaged file shows up at
    // the first query, so ask one now.
    for (const std::string& table : requiredTables) {
        if (!HasTable(table)) {
            // HasTable clears the last error, so a non-empty one means the query itself failed and
            // was already reported; only a true absence gets the missing-table text.
            if (m_lastError.empty())
                Report(path + ": table " + table + " missing");
            Close();
            return false;
        }
    }
    // With no tables to check, a count query forces the header read.
    if (requiredTables.empty() && !Execute("SELECT count(*) FROM sqlite_master;")) {
        Close();
        return false;
    }
    return true;
}

void SqliteDatabase::Close() {
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

bool SqliteDatabase::Execute(const std::string& sql) {
    if (!m_db) {
        Report("no database open");
        return false;
    }
    SqliteStatement st(*this, sql);
    if (!st.Ok())
        return false;
    SqliteStatement::Step s;
    // Rows are stepped through and discarded; only the first statement in sql is compiled, so any
    // text after it is ignored.
    while ((s = st.Next()) == SqliteStatement::Step::Row) {
    }
    return s == SqliteStatement::Step::Done;
}

bool SqliteDatabase::HasTable(const std::string& name) {
    m_lastError.clear();
    SqliteStatement st(*this, "SELECT name FROM sqlite_master WHERE type='table' AND "
                              "name=?1 COLLATE NOCASE;");
    if (!st.Ok())
        return false;
    st.Bind(1, name);
    // The name is compared case-insensitively, so "Frames" finds a table called "frames".
    return st.Next() == SqliteStatement::Step::Row;
}

bool SqliteDatabase::VacuumInto(const std::string& target) {
    if (!m_db) {
        Report("no database open");
        return false;
    }
    SqliteStatement st(*this, "VACUUM INTO ?1;");
    if (!st.Ok())
        return false;
    st.Bind(1, target);
    return st.Run();
}

void SqliteDatabase::Report(const std::string& message) {
    m_lastError = message;
    if (m_errorHook)
        m_errorHook(message);
}
