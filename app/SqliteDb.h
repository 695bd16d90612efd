#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

class SqliteDb;

// One prepared statement; parameters are always bound, never pasted into the text.
class SqliteStatement {
public:
    SqliteStatement(SqliteDb& db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return m_stmt != nullptr && m_ok; }
    void bind(int index, const QString& text);     // null QString -> NULL
    void bind(int index, const QByteArray& blob);  // null QByteArray -> NULL
    void bind(int index, int64_t value);
    void bind(int index, bool value) { bind(index, static_cast<int64_t>(value ? 1 : 0)); }
    void bind(int index, int32_t value) { bind(index, static_cast<int64_t>(value)); }
    void bind(int index, const QDateTime& date);  // seconds since 1970 as a real; invalid -> NULL
    // Runs one step; true while a row is available. Errors are logged and end the run.
    bool step();
    // Runs to completion; true when no error occurred.
    bool exec();
    // Runs an insert; the new row id, 0 on failure.
    int64_t execInsert();
    bool isNull(int column) const;
    int64_t columnInt(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    QDateTime columnDate(int column) const;

private:
    void fail();
    SqliteDb& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_ok = true;
};

// One connection to the store file, opened for one operation and closed when destroyed.
class SqliteDb {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    explicit SqliteDb(const QString& path);
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    bool exec(const char* sql);
    // A statement whose only parameter is a row id.
    bool execWithId(const char* sql, int64_t id);
    int64_t lastInsertRowId() const;
    int changes() const;
    void logError() const;  // "DB Error %d: %s"
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDb& db);
    ~SqliteTransaction();
    bool ok() const { return m_active; }
    bool commit();

private:
    SqliteDb& m_db;
    bool m_active = false;
};
