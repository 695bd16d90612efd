// A bulk run of 20 rendered cards with the real drivers against the local note service: the
// time per card (and of the engine runs alone), the same photos through vantrel-scan, and the
// GUI thread's longest busy stretch during the run (a 5 ms timer measuring its lateness).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>

#include "AlertRecorder.h"
#include "AppDelegate.h"
#include "AppPaths.h"
#include "CardPhotoNotes.h"
#include "ClockFake.h"
#include "Common.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "NcafDrivers.h"
#include "NetworkStatusFake.h"
#include "RecognitionDrivers.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreMemory.h"
#include "ServiceCall.h"
#include "SeqOcrViewController.h"

namespace {

constexpr int kCards = 20;
constexpr const char* kUser = "bench";
constexpr const char* kPassword = "bench-pw-51x";

// Wall time of vantrel-scan over every photo in one process, or -1.
double scanSeconds(const QStringList& photos, const QString& dataHome)
{
    QProcess scan;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("VANTREL_RESOURCE_DIR"), QStringLiteral(VANTREL_RESOURCE_DIR));
    scan.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    scan.start(QStringLiteral(VANTREL_BINARY_DIR "/bin/vantrel-scan"), QStringList{"--lang", "en"} + photos);
    if (!scan.waitForFinished(1800000) || scan.exitCode() != 0) return -1;
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_BulkRunRealDrivers(benchmark::State& state)
{
    QTemporaryDir dir;
    AppPaths::setDocumentsDir(dir.path() + QStringLiteral("/Documents"));
    QDir().mkpath(dir.path() + QStringLiteral("/Documents"));
    const QString home = dir.path() + QStringLiteral("/home");
    QDir().mkpath(home);

    notestore::NoteStoreServer server;
    server.addAccount(kUser, kPassword);
    const std::string notebook = server.addNotebook(kUser, "Cards");
    server.start();
    NoteServiceConfig config;
    config.userStoreUrl = QString::fromStdString(server.userStoreUrl());
    config.consumerKey = QStringLiteral("bench-key");
    config.consumerSecret = QStringLiteral("bench-secret");
    auto session = std::make_shared<Evernote>();
    session->setConfig(config);
    auto common = std::make_unique<Common>();
    Common::setInstance(common.get());
    common->setSettingsFile(dir.path() + QStringLiteral("/settings.ini"));
    common->setSession(session);
    common->setPreferredLanguages(QStringList{QStringLiteral("en-US")});
    common->settings()->setValue(QString::fromLatin1(Common::kNotebookName), QStringLiteral("Cards"));
    common->settings()->setValue(QString::fromLatin1(Common::kOcrLang), QStringLiteral("en"));

    auto alerts = std::make_shared<AlertRecorder>();
    Platform platform;
    platform.clock = std::make_shared<ClockFake>();
    platform.network = std::make_shared<NetworkStatusFake>();
    platform.secrets = std::make_shared<SecretStoreMemory>();
    platform.alerts = alerts;
    ScreenRegistry registry;
    registerAllScreens(registry);
    ScreenContext context(*common, platform, registry);
    auto delegate = std::make_unique<AppDelegate>(context);
    delegate->setUser(QString::fromLatin1(kUser));
    delegate->setPassword(QString::fromLatin1(kPassword));
    common->setCredentials(delegate->credentials());
    common->setAlertPresenter(alerts);
    session->setCredentials(delegate->credentials());

    // The engine's drivers, each run timed.
    const std::shared_ptr<RecognitionDrivers> engine =
        engineRecognitionDrivers(home, QStringLiteral(VANTREL_RESOURCE_DIR));
    auto timed = std::make_shared<RecognitionDrivers>(*engine);
    auto engineNs = std::make_shared<std::atomic<int64_t>>(0);
    auto wrap = [engineNs](RecognitionDrivers::Driver inner) {
        return [engineNs, inner](const std::string& h, const std::string& b, uint8_t* block, uint8_t* rows, int w,
                                 int hgt) {
            const auto t0 = std::chrono::steady_clock::now();
            const int r = inner(h, b, block, rows, w, hgt);
            *engineNs +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
            return r;
        };
    };
    timed->applyNcaf = wrap(engine->applyNcaf);
    timed->applyNcaf_en = wrap(engine->applyNcaf_en);
    EvNote::setRecognitionDrivers(timed);

    QStringList photoFiles;
    std::vector<QByteArray> photos;
    for (int i = 0; i < kCards; ++i) {
        photos.push_back(renderedCardPng(true, uint64_t(100 + i), 1600, 960));
        const QString path = dir.path() + QStringLiteral("/card%1.png").arg(i);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(photos.back());
        photoFiles.append(path);
    }

    NavigationStack stack;
    stack.resize(1000, 720);
    stack.show();
    double runSeconds = 0;
    double latencyMs = 0;
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kCards; ++i)
            addPhotoNote(server, kUser, notebook, "card" + std::to_string(i), photos[size_t(i)]);
        auto* bulk =
            qobject_cast<SeqOcrViewController*>(registry.make(QStringLiteral("SeqOcrViewController"), context));
        stack.setRoot(bulk);
        // shown and painted, its panel in place, before the probe starts
        QTest::qWait(500);
        alerts->clear();
        *engineNs = 0;
        state.ResumeTiming();

        QElapsedTimer run;
        run.start();
        QEventLoop loop;
        QTimer probe;
        QElapsedTimer since;
        qint64 worstNs = 0;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
            worstNs = std::max(worstNs, since.nsecsElapsed() - 5'000'000);
            since.restart();
            if (alerts->pendingCount() > 0) loop.quit();
        });
        since.start();
        probe.start();
        bulk->findChild<QPushButton*>(QStringLiteral("btnStartOCR"))->click();
        loop.exec();
        probe.stop();
        runSeconds = double(run.nsecsElapsed()) / 1e9;
        latencyMs = double(worstNs) / 1e6;
        done = bulk->doneCount();
        alerts->answerPending(0);
        ServiceCall::waitForIdle(60000);
    }
    const QString scanHome = dir.path() + QStringLiteral("/scan");
    const double scan = scanSeconds(photoFiles, scanHome);

    state.counters["cards_done"] = done;
    state.counters["bulk_ms_per_card"] = runSeconds * 1000.0 / kCards;
    state.counters["engine_ms_per_card"] = double(engineNs->load()) / 1e6 / kCards;
    state.counters["scan_ms_per_card"] = scan < 0 ? -1 : scan * 1000.0 / kCards;
    state.counters["gui_longest_busy_ms"] = latencyMs;

    stack.close();
    ServiceCall::waitForIdle(60000);
    common->waitForSync();
    delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EvNote::setRecognitionDrivers(nullptr);
    Common::setInstance(nullptr);
    common.reset();
    server.stop();
    AppPaths::setDocumentsDir(QString());
}
BENCHMARK(BM_BulkRunRealDrivers)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
