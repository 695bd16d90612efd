#include "DaoAccount.h"

#include "AppPaths.h"
#include "SqliteDb.h"

namespace {
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS account (id INTEGER PRIMARY KEY AUTOINCREMENT, user TEXT, password TEXT);";
// Rows written by older versions may still hold a password: blank it.
constexpr const char* kScrub = "UPDATE account SET password = '' WHERE password IS NOT NULL AND password <> '';";
constexpr const char* kInsert = "INSERT INTO account (user, password) VALUES (?, ?);";
constexpr const char* kSelect = "SELECT id, user, password FROM account GROUP BY user;";
constexpr const char* kDelete = "DELETE FROM account WHERE id = ?;";
constexpr const char* kUpdate = "UPDATE account SET user = ?, password = ? WHERE id = ?;";

// The password column keeps its place but never its value.
const QString& storedPassword()
{
    static const QString empty = QStringLiteral("");
    return empty;
}
}  // namespace

DaoAccount::DaoAccount() : m_path(getDbFilePath())
{
    SqliteDb db(m_path);
    if (db.exec(kCreate)) db.exec(kScrub);
}

QString DaoAccount::getDbFilePath()
{
    return AppPaths::storeFilePath();
}

std::optional<Account> DaoAccount::add(const Account& account)
{
    SqliteDb db(m_path);
    SqliteStatement st(db, kInsert);
    st.bind(1, account.user);
    st.bind(2, storedPassword());
    const int64_t id = st.execInsert();
    if (id <= 0) return std::nullopt;
    Account added = account;
    added.accountId = static_cast<int32_t>(id);
    return added;
}

QList<Account> DaoAccount::accounts()
{
    QList<Account> list;
    SqliteDb db(m_path);
    SqliteStatement st(db, kSelect);
    while (st.step())
        list.append(Account{static_cast<int32_t>(st.columnInt(0)), st.columnText(1), st.columnText(2)});
    return list;
}

bool DaoAccount::remove(int32_t accountId)
{
    SqliteDb db(m_path);
    return db.execWithId(kDelete, accountId);
}

bool DaoAccount::update(const Account& account)
{
    SqliteDb db(m_path);
    SqliteStatement st(db, kUpdate);
    st.bind(1, account.user);
    st.bind(2, storedPassword());
    st.bind(3, account.accountId);
    return st.exec();
}
