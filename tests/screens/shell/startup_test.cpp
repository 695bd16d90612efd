// Start-up: the first screen in every case, the first launch's defaults, and the sync tick's gate.
#include "ScreenArguments.h"
#include "ScreenFixture.h"

namespace {

// Stands in for a screen, keeping the arguments it was made with.
class Stub : public ViewController {
public:
    Stub(ScreenContext& c, const QString& name, QVariantMap args) : ViewController(c), args(std::move(args))
    {
        setObjectName(name);
    }
    QVariantMap args;
};

class StartupTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        for (const char* name : {"IntroViewController", "SignInViewController", "SelNoteBookViewController"}) {
            const QString n = QString::fromLatin1(name);
            registry->add(n,
                          [n](ScreenContext& c, const QVariantMap& a) -> ViewController* { return new Stub(c, n, a); });
        }
    }
    QString first() const
    {
        ViewController* t = top();
        return t->objectName().endsWith(QLatin1String("ViewController"))
                   ? t->objectName()
                   : QString::fromLatin1(t->metaObject()->className());
    }
    QVariantMap firstArgs() const
    {
        auto* stub = dynamic_cast<Stub*>(top());
        return stub ? stub->args : QVariantMap();
    }
    int syncs() const { return server->callCount("findNotes"); }
};

}  // namespace

TEST_F(StartupTest, FirstLaunchShowsWelcomeAndStoresDefaults)
{
    launch();
    EXPECT_EQ(first(), QStringLiteral("IntroViewController"));
    auto s = common->settings();
    EXPECT_TRUE(s->isStored(QStringLiteral("bootRecord")) && s->value(QStringLiteral("bootRecord")).toBool());
    EXPECT_TRUE(s->isStored(QStringLiteral("FCBK_SYNC")) && !s->value(QStringLiteral("FCBK_SYNC")).toBool());
    EXPECT_TRUE(s->isStored(QStringLiteral("WIFI_SYNC_ONLY")) && !s->value(QStringLiteral("WIFI_SYNC_ONLY")).toBool());
    // Registered for the run, never written.
    EXPECT_EQ(s->value(QStringLiteral("OCR_LANG")).toString(), QStringLiteral("jp"));
    EXPECT_FALSE(s->isStored(QStringLiteral("OCR_LANG")));
    EXPECT_EQ(server->journal().size(), 0u);
}

TEST_F(StartupTest, RelaunchPicksTheFirstScreen)
{
    struct Case {
        const char* name;
        bool account;
        bool secret;
        bool notebook;
        bool serverUp;
        bool wrongPassword;
        const char* want;
        const char* userFilled;
    };
    const Case cases[] = {
        {"no account", false, false, true, true, false, "SignInViewController", ""},
        {"no stored password", true, false, true, true, false, "SignInViewController", ""},
        {"signed in with notebook", true, true, true, true, false, "MenuViewController", ""},
        {"service unreachable", true, true, true, false, false, "MenuViewController", ""},
        {"password refused", true, true, true, true, true, "SignInViewController", "alice"},
        {"no notebook chosen", true, true, false, true, false, "SelNoteBookViewController", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.account) {
            storeSignedInAccount(c.notebook);
            if (!c.secret) secrets->removeSecret(QString::fromLatin1(kUser));
            if (c.wrongPassword) secrets->writeSecret(QString::fromLatin1(kUser), QStringLiteral("not-it"));
        } else {
            setDefault(AppDelegate::kBootRecord, true);
        }
        if (!c.serverUp) server->stop();
        launch();
        EXPECT_EQ(first(), QString::fromLatin1(c.want));
        EXPECT_EQ(firstArgs().value(QStringLiteral("userName")).toString(), QString::fromLatin1(c.userFilled));
        if (QLatin1String(c.want) == QLatin1String("SelNoteBookViewController")) {
            EXPECT_TRUE(firstArgs().value(QStringLiteral("hideCancel")).toBool());
            EXPECT_EQ(firstArgs().value(QStringLiteral("noteBookList")).value<NotebookList>().items.size(),
                      server->notebooks(kUser).size());
        }
        common->waitForSync();
        if (c.serverUp) {
            EXPECT_EQ(syncs(), QLatin1String(c.want) == QLatin1String("MenuViewController") ? 1 : 0);
        }
        EXPECT_EQ(delegate->user().isEmpty(), QLatin1String(c.want) == QLatin1String("SignInViewController"));
    }
}

TEST_F(StartupTest, TickStartsASyncOnlyThroughItsGate)
{
    storeSignedInAccount();
    launch();
    ASSERT_EQ(first(), QStringLiteral("MenuViewController"));
    common->waitForSync();
    ASSERT_EQ(syncs(), 1);
    ASSERT_TRUE(common->firstSyncDone());
    EXPECT_TRUE(common->menuOn());

    auto tick = [&](qint64 ms) {
        clock->advance(ms);
        common->waitForSync();
    };
    tick(50000);  // 50 s after the last sync: not yet
    EXPECT_EQ(syncs(), 1);
    tick(20000);  // 70 s
    EXPECT_EQ(syncs(), 2);

    common->setSeqOcrRunning(true);
    tick(70000);
    EXPECT_EQ(syncs(), 2) << "no sync during a bulk run";
    common->setSeqOcrRunning(false);
    tick(10000);
    EXPECT_EQ(syncs(), 3);

    // Another screen over home closes the gate.
    auto* other = new ViewController(*context);
    navigation().push(other);
    EXPECT_FALSE(common->menuOn());
    tick(120000);
    EXPECT_EQ(syncs(), 3);
    navigation().pop();
    EXPECT_TRUE(common->menuOn());
    tick(10000);
    EXPECT_EQ(syncs(), 4);
}

TEST_F(StartupTest, NoTickBeforeTheFirstSyncEnded)
{
    setDefault(AppDelegate::kBootRecord, true);
    launch();
    EXPECT_EQ(first(), QStringLiteral("SignInViewController"));
    common->setMenuOn(true);
    clock->advance(600000);
    common->waitForSync();
    EXPECT_EQ(syncs(), 0);
}
