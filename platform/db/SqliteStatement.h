#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SqliteDatabase;
struct sqlite3_stmt;

// A prepared statement; every value reaches SQL through Bind, never through
// the statement text. Columns are read by name, case-insensitively; a NULL or
// missing column reads as empty text or 0.
class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Ok() const { return m_stmt != nullptr && !m_failed; }

    // Parameters count from 1.
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, double value);
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, int value) { return Bind(index, std::int64_t{value}); }
    SqliteStatement& Bind(int index, const char* text) {
        return Bind(index, std::string_view(text));
    }

    enum class Step { Row, Done, Error };
    Step Next();
    // Runs a statement that returns no rows.
    bool Run();

    std::string Text(std::string_view column) const;
    double Double(std::string_view column) const;
    int Int(std::string_view column) const;
    std::int64_t Int64(std::string_view column) const;

private:
    int Column(std::string_view name) const;
    void Fail(const std::string& what);

    SqliteDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<std::string> m_columns; // lower case
    bool m_failed = false;
};
