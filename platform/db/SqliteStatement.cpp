/*
 * Wraps one prepared statement bound to a SqliteDatabase. Any failure marks the statement failed
 * and reports through the database, after which binds and steps do nothing and Next returns Error,
 * so callers can chain Bind calls and check once. Result columns are looked up by name, compared
 * in lower case.
 */
#include "platform/db/SqliteStatement.h"

#include "platform/db/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}
} // namespace

SqliteStatement::SqliteStatement(SqliteDatabase& db, const std::string& sql) : m_db(db) {
    if (!db.Handle()) {
        Fail("no database open");
        return;
    }
    if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), static_cast<int>(sql.size()), &m_stmt,
                           nullptr) != SQLITE_OK) {
        Fail(sqlite3_errmsg(db.Handle()));
        return;
    }
    const int n = sqlite3_column_count(m_stmt);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(m_stmt, i);
        // Names are lowered once here so Column can match "Name" and "NAME" alike.
        m_columns.push_back(Lower(name ? name : ""));
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::Fail(const std::string& what) {
    m_failed = true;
    m_db.Report(what);
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die after Bind; indices start
    // at 1.
    if (Ok() && sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK)
        Fail(sqlite3_errmsg(m_db.Handle()));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
    if (Ok() && sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        Fail(sqlite3_errmsg(m_db.Handle()));
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    if (Ok() && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        Fail(sqlite3_errmsg(m_db.Handle()));
    return *this;
}

SqliteStatement::Step SqliteStatement::Next() {
    // A failed statement is never stepped, so the first reported error stays the last one.
    if (!Ok())
        return Step::Error;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return Step::Row;
    if (rc == SQLITE_DONE)
        return Step::Done;
    Fail(sqlite3_errmsg(m_db.Handle()));
    return Step::Error;
}

bool SqliteStatement::Run() {
    Step s;
    // Rows are discarded; success means the statement ran to completion.
    while ((s = Next()) == Step::Row) {
    }
    return s == Step::Done;
}

int SqliteStatement::Column(std::string_view name) const {
    const std::string key = Lower(name);
    // Linear search; with duplicate names the first column wins.
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i] == key)
            return static_cast<int>(i);
    return -1;
}

std::string SqliteStatement::Text(std::string_view column) const {
    const int i = Column(column);
    // A missing column and a NULL value both give an empty string.
    if (i < 0 || !m_stmt)
        return {};
    const auto* p = sqlite3_column_text(m_stmt, i);
    if (!p)
        return {};
    // The byte count, read after the text, keeps embedded zero bytes in the result.
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i)));
}

double SqliteStatement::Double(std::string_view column) const {
    const int i = Column(column);
    // A missing column reads as 0.0, the same as a stored zero.
    return i < 0 || !m_stmt ? 0.0 : sqlite3_column_double(m_stmt, i);
}

std::int64_t SqliteStatement::Int64(std::string_view column) const {
    const int i = Column(column);
    return i < 0 || !m_stmt ? 0 : sqlite3_column_int64(m_stmt, i);
}

int SqliteStatement::Int(std::string_view column) const {
    const int i = Column(column);
    // Values outside int range need Int64.
    return i < 0 || !m_stmt ? 0 : sqlite3_column_int(m_stmt, i);
}
