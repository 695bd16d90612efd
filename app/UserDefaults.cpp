#include "UserDefaults.h"

UserDefaults::UserDefaults(std::unique_ptr<QSettings> store, QVariantMap registered)
    : store_(std::move(store)), registered_(std::move(registered))
{
}

QVariant UserDefaults::value(const QString& key, const QVariant& defaultValue) const
{
    if (store_->contains(key)) return store_->value(key);
    return registered_.value(key, defaultValue);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    store_->setValue(key, value);
}

void UserDefaults::remove(const QString& key)
{
    store_->remove(key);
}

bool UserDefaults::contains(const QString& key) const
{
    return store_->contains(key) || registered_.contains(key);
}

bool UserDefaults::isStored(const QString& key) const
{
    return store_->contains(key);
}

void UserDefaults::sync()
{
    store_->sync();
}

QString UserDefaults::fileName() const
{
    return store_->fileName();
}
