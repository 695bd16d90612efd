#include "SecretStoreMemory.h"

std::optional<QString> SecretStoreMemory::readSecret(const QString& account)
{
    std::lock_guard lock(mutex_);
    const auto it = secrets_.find(account);
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
}

bool SecretStoreMemory::writeSecret(const QString& account, const QString& secret)
{
    std::lock_guard lock(mutex_);
    secrets_[account] = secret;
    return true;
}

bool SecretStoreMemory::removeSecret(const QString& account)
{
    std::lock_guard lock(mutex_);
    return secrets_.erase(account) > 0;
}
