#pragma once

#include <mutex>

#include "Credentials.h"

class SecretStore;

// Credentials whose password comes from the secret store (account = user name).
class SecretStoreCredentials : public Credentials {
public:
    explicit SecretStoreCredentials(SecretStore& store);
    void setUserName(const QString& name);
    QString userName() const override;
    std::optional<QString> password() const override;

private:
    SecretStore& store_;
    mutable std::mutex mutex_;
    QString userName_;
};
