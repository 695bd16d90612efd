#include "SecretStoreKeychain.h"

#include <memory>

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job to its end.
bool runJob(QKeychain::Job* job)
{
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    return job->error() == QKeychain::NoError;
}

}  // namespace

SecretStoreKeychain::SecretStoreKeychain(QString service) : service_(std::move(service)) {}

std::optional<QString> SecretStoreKeychain::readSecret(const QString& account)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
    job->setAutoDelete(false);
    job->setKey(account);
    if (!runJob(job.get()))
        return std::nullopt;
    return job->textData();
}

bool SecretStoreKeychain::writeSecret(const QString& account, const QString& secret)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    job->setAutoDelete(false);
    job->setKey(account);
    job->setTextData(secret);
    return runJob(job.get());
}

bool SecretStoreKeychain::removeSecret(const QString& account)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    job->setAutoDelete(false);
    job->setKey(account);
    return runJob(job.get());
}
