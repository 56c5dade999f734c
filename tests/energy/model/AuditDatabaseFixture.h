/*
 * Shared helpers for the archive tests: a scratch directory per test, SQLite files built from the
 * shipped SQL scripts, and a way to run SQL or read one value back. Tests create files with RunSql
 * or MakeShipped inside a TempDirTest directory and then check them with Query.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace audit_test {
namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& p) {
    // Reads the file byte for byte, so script text reaches SQLite unchanged.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs sql on a database file, creating it when missing; the way run.sh
// builds the shipped databases.
inline void RunSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it. The handle is closed before asserting
    // because a failed ASSERT returns from this function at once.
    const std::string why = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

inline void MakeShipped(const fs::path& file, const char* name) {
    RunSql(file,
           ReadText(fs::path(ORX_SOURCE_DIR) / "resources/db" / (std::string(name) + ".sql")));
}

// First column of the first row of a query, as text.
inline std::string Query(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    // Opening read-only never creates a missing file. A failed open or prepare, no row, or a NULL
    // value all give an empty string.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("orx_audit_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The directory is named after the test and emptied first, so leftovers from an earlier
        // run cannot affect it.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
} // namespace audit_test
