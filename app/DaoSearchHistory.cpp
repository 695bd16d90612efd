#include "DaoSearchHistory.h"

#include "AppPaths.h"
#include "SqliteDb.h"

namespace {
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS history (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT, createddate INTEGER);";
constexpr const char* kInsert = "INSERT INTO history (word, createddate) VALUES (?, ?);";
constexpr const char* kSelect = "SELECT id, word, createddate FROM history order by createddate;";
constexpr const char* kMatch =
    "SELECT id, word, createddate FROM history WHERE word like ? ESCAPE '\\' order by createddate;";
constexpr const char* kDelete = "DELETE FROM history WHERE id = ?;";
constexpr const char* kDeleteAll = "DELETE FROM history;";

QList<SearchHistory> readRows(SqliteStatement& st)
{
    QList<SearchHistory> list;
    while (st.step())
        list.append(SearchHistory{static_cast<int32_t>(st.columnInt(0)), st.columnText(1), st.columnDate(2)});
    return list;
}

QString likePrefix(const QString& prefix)
{
    QString escaped;
    escaped.reserve(prefix.size() + 2);
    for (QChar c : prefix) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    escaped += u'%';
    return escaped;
}
}  // namespace

DaoSearchHistory::DaoSearchHistory() : m_path(getDbFilePath())
{
    SqliteDb db(m_path);
    db.exec(kCreate);
}

QString DaoSearchHistory::getDbFilePath()
{
    return AppPaths::storeFilePath();
}

std::optional<SearchHistory> DaoSearchHistory::add(const SearchHistory& record)
{
    SqliteDb db(m_path);
    SqliteStatement st(db, kInsert);
    st.bind(1, record.word);
    st.bind(2, record.createdDate);
    const int64_t id = st.execInsert();
    if (id <= 0) return std::nullopt;
    SearchHistory added = record;
    added.shId = static_cast<int32_t>(id);
    return added;
}

QList<SearchHistory> DaoSearchHistory::srcWords()
{
    SqliteDb db(m_path);
    SqliteStatement st(db, kSelect);
    return readRows(st);
}

std::optional<QList<SearchHistory>> DaoSearchHistory::matchedList(const QString& prefix)
{
    if (prefix.isEmpty()) return std::nullopt;
    SqliteDb db(m_path);
    SqliteStatement st(db, kMatch);
    st.bind(1, likePrefix(prefix));
    return readRows(st);
}

bool DaoSearchHistory::remove(int32_t shId)
{
    SqliteDb db(m_path);
    return db.execWithId(kDelete, shId);
}

bool DaoSearchHistory::deleteHistory()
{
    SqliteDb db(m_path);
    return db.exec(kDeleteAll);
}
