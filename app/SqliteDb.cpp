#include "SqliteDb.h"

#include <QDebug>
#include <QFile>

#include <sqlite3.h>

SqliteDb::SqliteDb(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        logError();
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

SqliteDb::~SqliteDb()
{
    if (m_db) sqlite3_close(m_db);
}

bool SqliteDb::exec(const char* sql)
{
    SqliteStatement st(*this, sql);
    return st.exec();
}

bool SqliteDb::execWithId(const char* sql, int64_t id)
{
    SqliteStatement st(*this, sql);
    st.bind(1, id);
    return st.exec();
}

int64_t SqliteDb::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int SqliteDb::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

void SqliteDb::logError() const
{
    if (!m_db) {
        qWarning("DB Error %d: %s", SQLITE_CANTOPEN, "unable to open database file");
        return;
    }
    qWarning("DB Error %d: %s", sqlite3_errcode(m_db), sqlite3_errmsg(m_db));
}

SqliteStatement::SqliteStatement(SqliteDb& db, const char* sql) : m_db(db)
{
    if (!db.isOpen()) {
        m_ok = false;
        return;
    }
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        fail();
        m_stmt = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    if (m_stmt) sqlite3_finalize(m_stmt);
}

void SqliteStatement::fail()
{
    m_db.logError();
    m_ok = false;
}

void SqliteStatement::bind(int index, const QString& text)
{
    if (!ok()) return;
    int rc;
    if (text.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        const QByteArray utf8 = text.toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) fail();
}

void SqliteStatement::bind(int index, const QByteArray& blob)
{
    if (!ok()) return;
    const int rc = blob.isNull() ? sqlite3_bind_null(m_stmt, index)
                                 : sqlite3_bind_blob(m_stmt, index, blob.constData(), static_cast<int>(blob.size()),
                                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) fail();
}

void SqliteStatement::bind(int index, int64_t value)
{
    if (ok() && sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK) fail();
}

void SqliteStatement::bind(int index, const QDateTime& date)
{
    if (!ok()) return;
    const int rc = date.isValid()
                       ? sqlite3_bind_double(m_stmt, index, static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0)
                       : sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK) fail();
}

bool SqliteStatement::step()
{
    if (!ok()) return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
}

bool SqliteStatement::exec()
{
    while (step()) {
    }
    return ok();
}

int64_t SqliteStatement::execInsert()
{
    return exec() ? m_db.lastInsertRowId() : 0;
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int64_t SqliteStatement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::columnText(int column) const
{
    if (isNull(column)) return QString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!text || size <= 0) return QStringLiteral("");
    return QString::fromUtf8(text, size);
}

QByteArray SqliteStatement::columnBlob(int column) const
{
    if (isNull(column)) return QByteArray();
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 0) return QByteArray("");
    return QByteArray(static_cast<const char*>(data), size);
}

QDateTime SqliteStatement::columnDate(int column) const
{
    if (isNull(column)) return QDateTime();
    const double seconds = sqlite3_column_double(m_stmt, column);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5)));
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : m_db(db)
{
    m_active = db.isOpen() && db.exec("BEGIN IMMEDIATE;");
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_active) m_db.exec("ROLLBACK;");
}

bool SqliteTransaction::commit()
{
    if (!m_active) return false;
    m_active = false;
    if (m_db.exec("COMMIT;")) return true;
    m_db.exec("ROLLBACK;");
    return false;
}
