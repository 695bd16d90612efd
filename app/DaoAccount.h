#pragma once

#include "Account.h"

#include <QList>
#include <QString>

#include <optional>

// The account table of "cache.db". Passwords are never written to it.
class DaoAccount {
public:
    DaoAccount();
    static QString getDbFilePath();
    std::optional<Account> add(const Account& account);
    QList<Account> accounts();
    bool remove(int32_t accountId);
    bool update(const Account& account);

private:
    QString m_path;
};
