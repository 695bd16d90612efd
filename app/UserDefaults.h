#pragma once

#include <QSettings>
#include <QVariantMap>

#include <memory>

// The user defaults: stored values in the settings file, over defaults registered for this
// run of the program (never written to the file).
class UserDefaults {
public:
    UserDefaults(std::unique_ptr<QSettings> store, QVariantMap registered);

    // The stored value, else the registered default, else defaultValue.
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Stored or registered.
    bool contains(const QString& key) const;
    bool isStored(const QString& key) const;
    void sync();
    QString fileName() const;

private:
    std::unique_ptr<QSettings> store_;
    QVariantMap registered_;
};
