// The desktop program's start-up: from launch to the home screen, with 1,000 stored cards, a
// stored account whose password is in the secret store, and the local note service.
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "AlertRecorder.h"
#include "AppDelegate.h"
#include "AppPaths.h"
#include "AppWindow.h"
#include "ClockFake.h"
#include "Common.h"
#include "DaoAccount.h"
#include "DaoEvNote.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "NetworkStatusFake.h"
#include "NoteStoreServer.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreMemory.h"
#include "ServiceCall.h"
#include "ViewController.h"

namespace {

constexpr const char* kUser = "alice";
constexpr const char* kPassword = "pw-Kq7tZ2m9";
constexpr const char* kNotebook = "Cards";
constexpr int kStoredCards = 1000;

// The documents folder, its store of cards and settings, and the service, made once.
struct World {
    QTemporaryDir dir;
    std::unique_ptr<notestore::NoteStoreServer> server;
    NoteServiceConfig config;
    std::shared_ptr<SecretStoreMemory> secrets = std::make_shared<SecretStoreMemory>();

    World()
    {
        AppPaths::setDocumentsDir(dir.path() + QStringLiteral("/Documents"));
        notestore::NoteStoreServer::Options options;
        options.consumerKey = "bench-key";
        options.consumerSecret = "bench-secret";
        server = std::make_unique<notestore::NoteStoreServer>(options);
        server->addAccount(kUser, kPassword);
        server->addNotebook(kUser, kNotebook);
        server->start();
        config.userStoreUrl = QString::fromStdString(server->userStoreUrl());
        config.consumerKey = QStringLiteral("bench-key");
        config.consumerSecret = QStringLiteral("bench-secret");

        DaoEvNote::create();
        for (int i = 0; i < kStoredCards; ++i) {
            EvNote card;
            card.setGuid(QStringLiteral("%1-0000-4000-8000-000000000000").arg(i, 8, 16, QLatin1Char('0')));
            card.setTitle(QStringLiteral("Card %1").arg(i));
            card.setName0(QStringLiteral("山田%1").arg(i));
            card.setName1(QStringLiteral("太郎"));
            card.setCompany(QStringLiteral("株式会社サンプル%1").arg(i % 97));
            card.setTel(QStringLiteral("0312345%1").arg(i, 3, 10, QLatin1Char('0')));
            card.setEmail(QStringLiteral("user%1@example.com").arg(i));
            card.setTags(QStringList{QLatin1String(EvNote::kTagScanned)});
            card.setPhotoFileNames(QStringList());
            card.setCreatedDate(QDateTime::fromSecsSinceEpoch(1700000000 + i * 60, Qt::UTC));
            card.setUpdatedDate(card.createdDate());
            card.setIsValid(true);
            DaoEvNote::add(card);
        }
        Account account;
        account.user = QString::fromLatin1(kUser);
        DaoAccount().add(account);
        secrets->writeSecret(account.user, QString::fromLatin1(kPassword));
    }
};

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_StartupToHome(benchmark::State& state)
{
    static World world;
    const QString settingsFile = world.dir.path() + QStringLiteral("/settings.ini");
    Platform platform;
    platform.clock = std::make_shared<ClockFake>();
    platform.network = std::make_shared<NetworkStatusFake>();
    platform.secrets = world.secrets;
    platform.alerts = std::make_shared<AlertRecorder>();
    ScreenRegistry registry;
    registerAllScreens(registry);

    for (auto _ : state) {
        // Launch as main() does: the state object reads every stored card, then the delegate
        // signs in off the GUI thread and puts up the home screen.
        auto session = std::make_shared<Evernote>();
        session->setConfig(world.config);
        auto common = std::make_unique<Common>();
        Common::setInstance(common.get());
        common->setSettingsFile(settingsFile);
        common->setSession(session);
        // the synchronisation that start-up sets off is not part of the figure
        common->setSyncBody([] {});
        {
            auto defaults = common->settings();
            defaults->setValue(QString::fromLatin1(AppDelegate::kBootRecord), true);
            defaults->setValue(QString::fromLatin1(Common::kNotebookName), QString::fromLatin1(kNotebook));
            defaults->sync();
        }
        ScreenContext context(*common, platform, registry);
        auto delegate = std::make_unique<AppDelegate>(context);
        delegate->didFinishLaunching(false);
        delegate->window()->show();
        const bool home = waitUntil(
            [&] {
                ViewController* top = delegate->navigation()->top();
                return top && QLatin1String(top->metaObject()->className()) == QLatin1String("MenuViewController");
            },
            20000);

        state.PauseTiming();
        if (!home || common->localNotes().size() != kStoredCards)
            state.SkipWithError("the home screen did not come up with every stored card");
        ServiceCall::waitForIdle(10000);
        common->waitForSync();
        delegate.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Common::setInstance(nullptr);
        common.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToHome)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
