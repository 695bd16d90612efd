#include "SecretStoreKeychain.h"

#include <memory>

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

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

SecretStoreKeychain::SecretStoreKeychain(QString service)
    : service_(std::move(service)), worker_(std::make_unique<QThread>())
{
    worker_->setObjectName(QStringLiteral("keychain"));
    context_ = new QObject;
    context_->moveToThread(worker_.get());
    QObject::connect(worker_.get(), &QThread::finished, context_, &QObject::deleteLater);
    worker_->start();
}

SecretStoreKeychain::~SecretStoreKeychain()
{
    worker_->quit();
    worker_->wait();
}

void SecretStoreKeychain::onWorker(const std::function<void()>& work)
{
    if (QThread::currentThread() == worker_.get())
        work();
    else
        QMetaObject::invokeMethod(context_, work, Qt::BlockingQueuedConnection);
}

std::optional<QString> SecretStoreKeychain::readSecret(const QString& account)
{
    std::optional<QString> secret;
    onWorker([&] {
        auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
        job->setAutoDelete(false);
        job->setKey(account);
        if (runJob(job.get())) secret = job->textData();
    });
    return secret;
}

bool SecretStoreKeychain::writeSecret(const QString& account, const QString& secret)
{
    bool ok = false;
    onWorker([&] {
        auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
        job->setAutoDelete(false);
        job->setKey(account);
        job->setTextData(secret);
        ok = runJob(job.get());
    });
    return ok;
}

bool SecretStoreKeychain::removeSecret(const QString& account)
{
    bool ok = false;
    onWorker([&] {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
        job->setAutoDelete(false);
        job->setKey(account);
        ok = runJob(job.get());
    });
    return ok;
}
