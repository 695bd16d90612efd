#pragma once

#include <optional>

#include <QString>

// Passwords and tokens, kept by account name. Nothing else in the program holds them at rest.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> readSecret(const QString& account) = 0;
    virtual bool writeSecret(const QString& account, const QString& secret) = 0;
    virtual bool removeSecret(const QString& account) = 0;
};
