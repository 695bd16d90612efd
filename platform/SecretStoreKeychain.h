#pragma once

#include <functional>
#include <memory>

#include "SecretStore.h"

class QObject;
class QThread;

// The desktop keychain (Secret Service or KWallet) through qtkeychain; service "vantrel".
// Keychain jobs run on a thread of their own, so any thread may call, whatever the main
// thread is waiting for.
class SecretStoreKeychain : public SecretStore {
public:
    explicit SecretStoreKeychain(QString service = QStringLiteral("vantrel"));
    ~SecretStoreKeychain() override;
    std::optional<QString> readSecret(const QString& account) override;
    bool writeSecret(const QString& account, const QString& secret) override;
    bool removeSecret(const QString& account) override;

private:
    void onWorker(const std::function<void()>& work);

    QString service_;
    std::unique_ptr<QThread> worker_;
    QObject* context_ = nullptr;  // lives on the worker thread
};
