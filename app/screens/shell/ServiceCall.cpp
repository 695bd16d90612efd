#include "ServiceCall.h"

#include <QDeadlineTimer>
#include <QEventLoop>

#include <atomic>

namespace {
std::atomic<int> gRunning{0};
}

QThreadPool& ServiceCall::pool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

void ServiceCall::started()
{
    ++gRunning;
}

void ServiceCall::finished()
{
    --gRunning;
}

bool ServiceCall::waitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (gRunning.load() > 0) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
