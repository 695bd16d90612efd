#pragma once

#include <QString>

#include <cstdint>

// A stored note-service account. The password is held in memory only; the account table
// keeps an empty string in its place (the secret store keeps the password).
struct Account {
    int32_t accountId = 0;
    QString user;
    QString password;
};
