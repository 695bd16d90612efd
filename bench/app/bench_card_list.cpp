// The card list with 1,000 cards: filling it, and scrolling it end to end page by page with
// every thumbnail decoded, in the list and the tile layout. Reported with the longest time
// the GUI thread was busy while scrolling (an event-loop latency probe firing every 2 ms)
// and the time to open the list (made, filled, first page painted).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "AlertRecorder.h"
#include "AllCardViewController.h"
#include "AppPaths.h"
#include "CardListModel.h"
#include "CardNotes.h"
#include "ClockFake.h"
#include "Common.h"
#include "NavigationStack.h"
#include "NetworkStatusFake.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreMemory.h"
#include "ThumbnailLoader.h"
#include "UrlOpenerRecorder.h"

namespace {

constexpr int kCards = 1000;

// The longest gap between two turns of the event loop while it runs.
class BusyProbe {
public:
    BusyProbe()
    {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double stopMs()
    {
        timer_.stop();
        longest_ = std::max(longest_, clock_.nsecsElapsed() - last_);
        return longest_ / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct World {
    QTemporaryDir dir;
    std::unique_ptr<Common> common;
    std::unique_ptr<ScreenRegistry> registry;
    std::unique_ptr<ScreenContext> context;
    std::unique_ptr<NavigationStack> stack;

    World()
    {
        AppPaths::setDocumentsDir(dir.path());
        common = std::make_unique<Common>();
        Common::setInstance(common.get());
        common->setSettingsFile(dir.path() + QStringLiteral("/settings.ini"));
        common->setPreferredLanguages(QStringList{QStringLiteral("en-US")});
        Platform platform;
        platform.clock = std::make_shared<ClockFake>();
        platform.network = std::make_shared<NetworkStatusFake>();
        platform.secrets = std::make_shared<SecretStoreMemory>();
        platform.alerts = std::make_shared<AlertRecorder>();
        platform.urls = std::make_shared<UrlOpenerRecorder>();
        common->setNetworkStatus(platform.network);
        registry = std::make_unique<ScreenRegistry>();
        registerAllScreens(*registry);
        context = std::make_unique<ScreenContext>(*common, platform, *registry);

        // 1,000 cards, each with its own photo file of a card face.
        const QColor tints[] = {QColor(40, 90, 160), QColor(160, 60, 40), QColor(30, 130, 90), QColor(120, 80, 150)};
        QList<QByteArray> faces;
        for (int i = 0; i < 8; ++i) {
            CardSpec face;
            face.name0 = QStringLiteral("Name%1").arg(i);
            face.name1 = QStringLiteral("Given");
            face.company = QStringLiteral("Company %1").arg(i);
            face.tint = tints[i % 4];
            faces.append(cardPhoto(face, QSize(1600, 968)));
        }
        QList<EvNotePtr> cards;
        for (int i = 0; i < kCards; ++i) {
            auto card = std::make_shared<EvNote>();
            card->setGuid(QStringLiteral("%1-0000-4000-8000-000000000000").arg(i, 8, 10, QLatin1Char('0')));
            card->setName(QStringLiteral("Given Name%1").arg(i));
            card->setName0(QStringLiteral("Name%1").arg(i));
            card->setCompany(QStringLiteral("Company %1").arg(i % 97));
            card->setTags(QStringList{QStringLiteral("Scanned")});
            const QString file = card->guid() + QStringLiteral("_0.jpg");
            QFile out(AppPaths::documentPath(file));
            out.open(QIODevice::WriteOnly);
            out.write(faces.at(i % faces.size()));
            card->setPhotoFileNames(QStringList{file});
            cards.append(card);
        }
        common->setLocalNotes(cards);
        stack = std::make_unique<NavigationStack>();
        stack->resize(1000, 720);
        stack->show();
    }
    ~World()
    {
        ThumbnailLoader::instance().waitForIdle(60000);
        stack.reset();
        Common::setInstance(nullptr);
        common.reset();
        AppPaths::setDocumentsDir(QString());
    }
};

World& world()
{
    static World* w = new World;
    return *w;
}

// Scrolls the list from top to bottom a page at a time, each page painted with its thumbnails.
int scrollEndToEnd(QListView* view, double& longestPaintMs)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    int pages = 0;
    QElapsedTimer paint;
    for (;;) {
        paint.start();
        view->viewport()->repaint();
        longestPaintMs = std::max(longestPaintMs, paint.nsecsElapsed() / 1e6);
        ThumbnailLoader::instance().waitForIdle(60000);
        paint.start();
        view->viewport()->repaint();
        longestPaintMs = std::max(longestPaintMs, paint.nsecsElapsed() / 1e6);
        ++pages;
        if (bar->value() >= bar->maximum()) break;
        bar->setValue(bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
    }
    return pages;
}

void runList(benchmark::State& state, bool tiles)
{
    World& w = world();
    BusyProbe probe;
    double longest = 0;
    double open = 0;
    double paint = 0;
    int pages = 0;
    for (auto _ : state) {
        ThumbnailLoader::instance().clear();
        QElapsedTimer opening;
        opening.start();
        ViewController* screen = w.registry->make(QStringLiteral("AllCardViewController"), *w.context, {{"type", 0}});
        w.stack->setRoot(screen);
        auto* list = static_cast<AllCardViewController*>(screen);
        if (tiles) list->layoutCard();
        auto* view = list->findChild<QListView*>(QStringLiteral("cardTable"));
        view->viewport()->repaint();
        open = std::max(open, opening.nsecsElapsed() / 1e6);
        probe.start();
        if (list->model()->cards().size() != kCards) state.SkipWithError("the list does not hold every card");
        pages = scrollEndToEnd(view, paint);
        longest = std::max(longest, probe.stopMs());
    }
    state.counters["open_ms"] = open;                 // made, filled and first painted, on the GUI thread
    state.counters["gui_longest_busy_ms"] = longest;  // while scrolling
    state.counters["page_paint_max_ms"] = paint;
    state.counters["pages"] = pages;
    state.counters["cards"] = kCards;
}

void BM_CardListScroll(benchmark::State& state)
{
    runList(state, false);
}
void BM_CardTilesScroll(benchmark::State& state)
{
    runList(state, true);
}

// Filling alone: the kind's cards read, sorted by company and handed to the view.
void BM_CardListFill(benchmark::State& state)
{
    World& w = world();
    w.common->settings()->setValue(QStringLiteral("SORT_KEY"), int(state.range(0)));
    ViewController* screen = w.registry->make(QStringLiteral("AllCardViewController"), *w.context, {{"type", 0}});
    w.stack->setRoot(screen);
    auto* list = static_cast<AllCardViewController*>(screen);
    for (auto _ : state) {
        list->reloadData();
        benchmark::DoNotOptimize(list->model()->rowCount());
    }
    w.common->settings()->setValue(QStringLiteral("SORT_KEY"), 0);
}

}  // namespace

BENCHMARK(BM_CardListFill)->Arg(0)->Arg(1)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardListScroll)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CardTilesScroll)->Unit(benchmark::kMillisecond)->Iterations(2);
