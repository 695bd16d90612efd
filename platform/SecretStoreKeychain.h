#pragma once

#include "SecretStore.h"

// The desktop keychain (Secret Service or KWallet) through qtkeychain; service "vantrel".
class SecretStoreKeychain : public SecretStore {
public:
    explicit SecretStoreKeychain(QString service = QStringLiteral("vantrel"));
    std::optional<QString> readSecret(const QString& account) override;
    bool writeSecret(const QString& account, const QString& secret) override;
    bool removeSecret(const QString& account) override;

private:
    QString service_;
};
