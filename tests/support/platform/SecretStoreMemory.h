#pragma once

#include <map>
#include <mutex>

#include "SecretStore.h"

// In-memory secret store for tests.
class SecretStoreMemory : public SecretStore {
public:
    std::optional<QString> readSecret(const QString& account) override;
    bool writeSecret(const QString& account, const QString& secret) override;
    bool removeSecret(const QString& account) override;

private:
    std::mutex mutex_;
    std::map<QString, QString> secrets_;
};
