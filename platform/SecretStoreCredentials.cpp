#include "SecretStoreCredentials.h"

#include "SecretStore.h"

SecretStoreCredentials::SecretStoreCredentials(SecretStore& store) : store_(store) {}

void SecretStoreCredentials::setUserName(const QString& name)
{
    std::lock_guard lock(mutex_);
    userName_ = name;
}

QString SecretStoreCredentials::userName() const
{
    std::lock_guard lock(mutex_);
    return userName_;
}

std::optional<QString> SecretStoreCredentials::password() const
{
    const QString name = userName();
    if (name.isEmpty()) return std::nullopt;
    return store_.readSecret(name);
}
