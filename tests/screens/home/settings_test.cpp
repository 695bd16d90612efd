// The settings screen: the size text and days left, the usage figures, the sheets, the Wi-Fi
// switch, the clear buttons and log-out.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

#include <QThread>

#include <atomic>
#include <limits>

#include "ConfigViewController.h"
#include "DaoAccount.h"
#include "DaoEvNote.h"
#include "DaoSearchHistory.h"
#include "HomeFixture.h"

TEST(ConfigSizes, SizeTextDividesFromTwoKilobytes)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0Byte"},
        {2047, "2047Byte"},
        {2048, "2KB"},
        {3071, "2KB"},
        {2097151, "2047KB"},
        {2097152, "2MB"},
        {62914560, "60MB"},
        {1073741824, "1024MB"},
        {2147483648LL, "2GB"},
        {2199023255551LL, "2047GB"},
        {2199023255552LL, ""},  // 2,048 GB: beyond the units
        {std::numeric_limits<qint64>::max(), ""},
        {-1, "-1Byte"},
        {-5000000000LL, "-5000000000Byte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigViewController::sizeToString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(ConfigSizes, DaysLeftAreWholeDaysTruncated)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 hour = 3600 * 1000LL;
    struct Case {
        qint64 endsMs;
        qint64 days;
    };
    const Case cases[] = {
        {nowMs + 36 * hour, 1},       {nowMs - 12 * hour, 0},       {nowMs + 24 * hour - 1000, 0},
        {nowMs + 24 * hour, 1},       {nowMs + 24 * hour + 999, 1},  // milliseconds are dropped first
        {nowMs + 30 * 24 * hour, 30}, {nowMs - 36 * hour, -1},      {0, -(now.toSecsSinceEpoch() / 86400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigViewController::daysLeft(c.endsMs, now), c.days) << (c.endsMs - nowMs) / 1000 << " s";
}

namespace {

class SettingsTest : public HomeFixture {
protected:
    void openSettings()
    {
        click(QStringLiteral("customBarButton"));
        ASSERT_TRUE(waitForTop("ConfigViewController"));
    }
    void setUsage(qint64 limit, qint64 uploaded, qint64 endsInSecs, bool premium)
    {
        edam::Accounting accounting;
        accounting.__set_uploadLimit(limit);
        accounting.__set_uploadLimitEnd(clock->now().addSecs(endsInSecs).toMSecsSinceEpoch());
        server->setUsage(kUser, accounting, premium, uploaded);
    }
    void sheet(const QString& row, int answer)
    {
        alerts->scriptAnswers({answer});
        click(row);
        ASSERT_TRUE(waitUntil([&] { return alerts->pendingCount() == 0; }));
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST_F(SettingsTest, UsageFiguresComeFromTheServer)
{
    setUsage(62914560, 10485760, 36 * 3600, true);
    launchHome();
    openSettings();
    EXPECT_EQ(text(QStringLiteral("usageLimit")), QStringLiteral("60MB"));
    EXPECT_EQ(text(QStringLiteral("usageCurrent")), QStringLiteral("10MB"));
    EXPECT_EQ(text(QStringLiteral("usageDaysLeft")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("usageRemaining")), QStringLiteral("50MB"));
    EXPECT_EQ(text(QStringLiteral("usageTableHeader")), QStringLiteral("Current Monthly Usage(10MB/60MB)"));
    EXPECT_EQ(text(QStringLiteral("accountType")), QStringLiteral("Premium Account"));
    EXPECT_EQ(text(QStringLiteral("accountTableHeader")), QStringLiteral("Account: alice"));
    EXPECT_EQ(find<QProgressBar>(QStringLiteral("pv"))->value(), 166);
    EXPECT_TRUE(text(QStringLiteral("lastSyncTime")).startsWith(QStringLiteral("Last synchronized: 2026/")));
    EXPECT_TRUE(alerts->alerts().empty());

    // Done goes back home.
    click(QStringLiteral("doneButton"));
    EXPECT_TRUE(waitForTop("MenuViewController"));
}

TEST_F(SettingsTest, UsageIsUnknownOfflineOrWhenTheRequestFails)
{
    setUsage(62914560, 0, 36 * 3600, false);
    launchHome();
    for (bool offline : {true, false}) {
        SCOPED_TRACE(offline ? "offline" : "request refused");
        alerts->clear();
        if (offline) {
            network->setLink(NetworkStatusFake::Link::None);
        } else {
            network->setLink(NetworkStatusFake::Link::Wifi);
            server->injectFault("getUser", notestore::Fault{notestore::FaultKind::SystemError, 1});
        }
        server->clearJournal();
        openSettings();
        for (const char* row : {"usageLimit", "usageCurrent", "usageDaysLeft", "usageRemaining", "accountType"})
            EXPECT_EQ(text(QString::fromLatin1(row)), QStringLiteral("Unknown")) << row;
        EXPECT_EQ(text(QStringLiteral("usageTableHeader")), QStringLiteral("Current Monthly Usage Unknown"));
        EXPECT_EQ(find<QProgressBar>(QStringLiteral("pv"))->value(), 0);
        if (offline) {
            EXPECT_EQ(server->callCount("getUser"), 0);
            EXPECT_TRUE(alerts->alerts().empty());
        } else {
            EXPECT_EQ(alerts->alerts().size(), 1u) << "the alert of the failure's kind";
        }
        navigation().pop();
    }
}

TEST_F(SettingsTest, SheetsAndSwitchStoreAtOnce)
{
    launchHome();
    openSettings();
    const QString lang = QStringLiteral("OCR_LANG");
    sheet(QStringLiteral("ocrLangRow"), 2);  // Cancel
    EXPECT_EQ(alerts->alerts().back().title, QStringLiteral("Language settings for OCR"));
    EXPECT_EQ(alerts->alerts().back().buttons,
              (QStringList{QStringLiteral("Japanese"), QStringLiteral("English"), QStringLiteral("Cancel")}));
    EXPECT_FALSE(common->settings()->isStored(lang));
    sheet(QStringLiteral("ocrLangRow"), 1);
    EXPECT_EQ(defaultValue("OCR_LANG").toString(), QStringLiteral("eng"));
    sheet(QStringLiteral("ocrLangRow"), 2);
    EXPECT_EQ(defaultValue("OCR_LANG").toString(), QStringLiteral("eng"));
    sheet(QStringLiteral("ocrLangRow"), 0);
    EXPECT_EQ(defaultValue("OCR_LANG").toString(), QStringLiteral("jp"));

    // The switch stores without Done.
    auto* wifi = find<QCheckBox>(QStringLiteral("swSyncWifi"));
    ASSERT_FALSE(wifi->isChecked());
    click(QStringLiteral("swSyncWifi"));
    EXPECT_TRUE(defaultValue("WIFI_SYNC_ONLY").toBool());
    click(QStringLiteral("swSyncWifi"));
    EXPECT_TRUE(common->settings()->isStored(QStringLiteral("WIFI_SYNC_ONLY")));
    EXPECT_FALSE(defaultValue("WIFI_SYNC_ONLY").toBool());

    // The social calendar: on signs in when no token is held, off keeps the token.
    sheet(QStringLiteral("facebookRow"), 0);
    EXPECT_TRUE(defaultValue("FCBK_SYNC").toBool());
    EXPECT_EQ(social->logins, 1);
    sheet(QStringLiteral("facebookRow"), 0);
    EXPECT_EQ(social->logins, 1) << "a valid token is kept";
    sheet(QStringLiteral("facebookRow"), 1);
    EXPECT_FALSE(defaultValue("FCBK_SYNC").toBool());
    EXPECT_TRUE(social->isSessionValid());
    network->setLink(NetworkStatusFake::Link::None);
    alerts->clear();
    sheet(QStringLiteral("facebookRow"), 0);
    EXPECT_FALSE(defaultValue("FCBK_SYNC").toBool());
    EXPECT_EQ(alerts->messages().last(), QStringLiteral("Network is not available"));

    // Offline, help and premium stay closed.
    for (const char* row : {"helpRow", "goPremiumRow"}) {
        click(QString::fromLatin1(row));
        EXPECT_EQ(topName(), QStringLiteral("ConfigViewController"));
    }
    network->setLink(NetworkStatusFake::Link::Wifi);
    click(QStringLiteral("helpRow"));
    EXPECT_EQ(topName(), QStringLiteral("HelpViewController"));
    navigation().pop();
    click(QStringLiteral("goPremiumRow"));
    EXPECT_EQ(topName(), QStringLiteral("PremiumViewController"));
}

TEST_F(SettingsTest, ClearSearchHistoryTellsItIsDone)
{
    launchHome();
    ASSERT_TRUE(DaoSearchHistory().add(SearchHistory{0, QStringLiteral("Tanaka"), clock->now()}));
    openSettings();
    click(QStringLiteral("clearButton0"));
    EXPECT_TRUE(DaoSearchHistory().srcWords().isEmpty());
    ASSERT_FALSE(alerts->alerts().empty());
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("Clear search history completed"));
}

TEST_F(SettingsTest, LogoutDuringASyncLeavesNothingBehind)
{
    addCardNote("Tanaka", true);
    addCardNote("Suzuki", false);
    launchHome();
    ASSERT_EQ(common->localNotes().size(), 2);
    ASSERT_EQ(DaoEvNote::notes().size(), 2);
    ASSERT_EQ(photoFiles().size(), 2);
    ASSERT_TRUE(DaoSearchHistory().add(SearchHistory{0, QStringLiteral("Tanaka"), clock->now()}));
    social->login();
    openSettings();

    // A sync held up at the listing while log-out starts.
    addCardNote("Late", true);
    server->injectFault("findNotes", notestore::Fault{notestore::FaultKind::Slow, 0, 700});
    ASSERT_TRUE(common->syncEvernote());
    ASSERT_TRUE(waitUntil([&] { return common->syncOn(); }));
    alerts->scriptAnswers({0});
    click(QStringLiteral("logoutButton"));
    ASSERT_TRUE(waitUntil([&] { return topName() == QLatin1String("SignInViewController"); }, 10000));
    EXPECT_EQ(alerts->alerts().back().message, QStringLiteral("Logout process was completed"));

    EXPECT_FALSE(secrets->readSecret(QString::fromLatin1(kUser)).has_value());
    EXPECT_FALSE(secrets->readSecret(QString::fromLatin1(TokenSocialClient::kTokenAccount)).has_value());
    EXPECT_TRUE(DaoAccount().accounts().isEmpty());
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
    EXPECT_TRUE(photoFiles().isEmpty()) << photoFiles().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(DaoSearchHistory().srcWords().isEmpty());
    EXPECT_EQ(defaultValue("NOTEBOOK_NAME").toString(), QString());
    EXPECT_TRUE(delegate->user().isEmpty());
    EXPECT_TRUE(delegate->password().isEmpty());
    EXPECT_FALSE(session->hasAuthToken());

    // No sync brings the cards back.
    const int listings = server->callCount("findNotes");
    EXPECT_FALSE(common->syncEvernote());
    setDefault(Common::kNotebookName, QString::fromLatin1(kNotebook));
    common->syncEvernote();
    common->waitForSync();
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_EQ(server->callCount("findNotes"), listings);

    // A relaunch opens the sign-in screen.
    setDefault(Common::kNotebookName, QString());
    delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delegate = std::make_unique<AppDelegate>(*context);
    launch();
    EXPECT_EQ(topName(), QStringLiteral("SignInViewController"));
}

TEST_F(SettingsTest, LogoutWaitsForTheSyncThatIsMerging)
{
    launchHome();
    openSettings();
    // A sync past its sign-in check, about to merge a card.
    std::atomic<bool> release{false};
    common->setSyncBody([&] {
        while (!release.load())
            QThread::msleep(5);
        auto card = std::make_shared<EvNote>();
        card->setName(QStringLiteral("Merged late"));
        common->addNote(card, false);
    });
    ASSERT_TRUE(common->syncEvernote());
    alerts->scriptAnswers({0});
    click(QStringLiteral("logoutButton"));
    ASSERT_TRUE(waitUntil([&] { return top()->isBusy(); }));
    QTest::qWait(50);
    EXPECT_TRUE(common->localNotes().isEmpty());
    release = true;
    ASSERT_TRUE(waitUntil([&] { return topName() == QLatin1String("SignInViewController"); }, 10000));
    common->waitForSync();
    EXPECT_TRUE(common->localNotes().isEmpty());
    EXPECT_TRUE(DaoEvNote::notes().isEmpty());
    common->setSyncBody({});
}
