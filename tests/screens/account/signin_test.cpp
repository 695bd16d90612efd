// Welcome and sign-in: the first-launch journey to home, the sign-in's alerts, what a sign-in
// stores and where the password never goes, and the window turning while the service answers.
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "AccountFixture.h"
#include "AppPaths.h"
#include "DaoAccount.h"
#include "DaoSearchHistory.h"
#include "SecretStore.h"
#include "SignInViewController.h"

namespace {

class SignInTest : public AccountFixture {
protected:
    // First launch done, no account: the sign-in screen is the first screen.
    void openSignIn()
    {
        setDefault(AppDelegate::kBootRecord, true);
        launch();
        ASSERT_EQ(topClass(), QStringLiteral("SignInViewController"));
    }
    QLineEdit* field(const char* name) const { return control<QLineEdit>(QString::fromLatin1(name)); }
};

// A secret store that cannot keep anything (a locked keyring, no session bus).
class BrokenSecretStore : public SecretStore {
public:
    std::optional<QString> readSecret(const QString&) override { return std::nullopt; }
    bool writeSecret(const QString&, const QString&) override
    {
        ++writes;
        return false;
    }
    bool removeSecret(const QString&) override { return false; }
    int writes = 0;
};

}  // namespace

TEST_F(SignInTest, FirstLaunchWelcomeSignInAndNewNotebookReachHome)
{
    launch();
    ASSERT_EQ(topClass(), QStringLiteral("IntroViewController"));
    EXPECT_TRUE(navigation().findChild<QWidget*>(QStringLiteral("barArea"))->isHidden());
    QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(waitForTop("SignInViewController"));

    // Empty fields: no call at all.
    click(QStringLiteral("btnSignIn"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Login error|Please enter Evernote user name and password")});
    EXPECT_TRUE(server->journal().empty());

    // A wrong password: the field is emptied and nothing is stored.
    alerts->clear();
    signIn(QString::fromLatin1(kUser), QStringLiteral("not-the-password"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Login error|Wrong user name or password")});
    EXPECT_TRUE(field("password")->text().isEmpty());
    EXPECT_EQ(field("userID")->text(), QString::fromLatin1(kUser));
    EXPECT_TRUE(accountUsers().isEmpty());
    EXPECT_FALSE(secrets->readSecret(QString::fromLatin1(kUser)).has_value());
    EXPECT_TRUE(delegate->user().isEmpty());
    EXPECT_EQ(topClass(), QStringLiteral("SignInViewController"));

    // The right one, confirmed with Return in the password field.
    alerts->clear();
    field("password")->setFocus();
    QTest::keyClicks(field("password"), QString::fromLatin1(kPassword));
    QTest::keyClick(field("password"), Qt::Key_Return);
    ASSERT_TRUE(waitForTop("SelNoteBookViewController", 10000));
    EXPECT_TRUE(alerts->alerts().empty()) << alertTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(accountUsers(), QStringList{QString::fromLatin1(kUser)});
    EXPECT_EQ(storedPasswordColumn(), QStringList{QString()});
    EXPECT_EQ(secrets->readSecret(QString::fromLatin1(kUser)), QString::fromLatin1(kPassword));
    EXPECT_EQ(delegate->user(), QString::fromLatin1(kUser));
    auto* cancel = control<QPushButton>(QStringLiteral("btnCancel"));
    ASSERT_NE(cancel, nullptr) << "the chooser opened by sign-in offers Cancel";

    // "New": an empty name makes no call; a name creates the notebook and opens home.
    click(QStringLiteral("btnCreateNoteBook"));
    ASSERT_TRUE(waitForTop("NewNBViewController"));
    click(QStringLiteral("btnDone"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(server->callCount("createNotebook"), 0);
    EXPECT_EQ(topClass(), QStringLiteral("NewNBViewController"));
    type(QStringLiteral("nbName"), QStringLiteral("Cards 2024"));
    click(QStringLiteral("btnDone"));
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));
    EXPECT_EQ(defaultValue(Common::kNotebookName).toString(), QStringLiteral("Cards 2024"));
    common->waitForSync();

    bool created = false;
    for (const edam::Notebook& nb : server->notebooks(kUser))
        created = created || nb.name == "Cards 2024";
    EXPECT_TRUE(created);
    const QStringList calls = journalMethods();
    const auto at = [&](const char* m) { return calls.indexOf(QString::fromLatin1(m)); };
    EXPECT_GE(at("authenticate"), 0);
    EXPECT_LT(at("authenticate"), at("listNotebooks"));
    EXPECT_LT(at("listNotebooks"), at("createNotebook"));
    EXPECT_LT(at("createNotebook"), at("findNotes")) << calls.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(defaultValue(AppDelegate::kBootRecord).toBool());
}

TEST_F(SignInTest, EveryStopShowsItsAlertAndStoresNothingBeforeTheCheck)
{
    struct Case {
        const char* name;
        const char* language;
        std::function<void()> before;
        const char* user;
        const char* password;
        const char* alert;  // title|message
        bool stored;        // account row and secret written
        bool anyCall;
    };
    const Case cases[] = {
        {"no network", "en-US", [this] { network->setLink(NetworkStatusFake::Link::None); }, "alice", "pw-Kq7tZ2m9",
         "Network error|Network is not available", false, false},
        {"no network ja", "ja-JP", [this] { network->setLink(NetworkStatusFake::Link::None); }, "alice", "pw-Kq7tZ2m9",
         "接続エラー|ネットワークに接続されていません", false, false},
        {"empty user", "en-US", nullptr, "", "pw-Kq7tZ2m9", "Login error|Please enter Evernote user name and password",
         false, false},
        {"empty password ja", "ja-JP", nullptr, "alice", "",
         "ログインエラー|Evernoteのユーザー名とパスワードを入力してください", false, false},
        {"refused ja", "ja-JP", nullptr, "alice", "wrong", "ログインエラー|ユーザー名またはパスワードが異なります",
         false, true},
        {"service unreachable", "en-US", [this] { server->stop(); }, "alice", "pw-Kq7tZ2m9", "Error|Network error",
         false, false},
        {"service unreachable ja", "ja-JP", [this] { server->stop(); }, "alice", "pw-Kq7tZ2m9",
         "接続エラー|ネットワーク接続に失敗しました。", false, false},
        {"chosen notebook gone", "en-US", [this] { setDefault(Common::kNotebookName, QStringLiteral("Gone")); },
         "alice", "pw-Kq7tZ2m9", "Error|Specified notebook was not found", true, true},
        {"listing refused, token expired", "en-US",
         [this] {
             server->injectFault("listNotebooks", {notestore::FaultKind::UserError, 9});
         },
         "alice", "pw-Kq7tZ2m9", "Error|Network error", true, true},
        {"listing not found ja", "ja-JP",
         [this] { server->injectFault("listNotebooks", {notestore::FaultKind::NotFound}); }, "alice", "pw-Kq7tZ2m9",
         "エラー|ネットワーク接続に失敗しました。", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        common->setPreferredLanguages(QStringList{QString::fromLatin1(c.language)});
        openSignIn();
        if (c.before) c.before();
        signIn(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        ASSERT_TRUE(settle());
        EXPECT_EQ(alertTexts(), QStringList{QString::fromUtf8(c.alert)});
        EXPECT_EQ(alerts->alerts().front().button, QStringLiteral("OK"));
        EXPECT_EQ(topClass(), QStringLiteral("SignInViewController")) << "the screen stays";
        EXPECT_EQ(!accountUsers().isEmpty(), c.stored);
        EXPECT_EQ(secrets->readSecret(QStringLiteral("alice")).has_value(), c.stored);
        if (!c.anyCall) {
            EXPECT_TRUE(server->journal().empty());
        }
        EXPECT_TRUE(control<QPushButton>(QStringLiteral("btnSignIn"))->isEnabled());
    }
}

TEST_F(SignInTest, ListingRefusedWithAnExpiredTokenSignsTheSessionOut)
{
    openSignIn();
    server->injectFault("listNotebooks", {notestore::FaultKind::UserError, 9});
    signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral("Error|Network error")});
    EXPECT_FALSE(session->hasAuthToken());
}

TEST_F(SignInTest, SameUserKeepsHisDataAndADifferentUserClearsIt)
{
    struct Case {
        const char* name;
        const char* storedUser;
        const char* wantScreen;
        bool kept;
    };
    const Case cases[] = {
        {"same user", "alice", "MenuViewController", true},
        {"different user", "bob", "SelNoteBookViewController", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Account old;
        old.user = QString::fromLatin1(c.storedUser);
        ASSERT_TRUE(DaoAccount().add(old));
        secrets->removeSecret(old.user);  // the sign-in screen follows at start-up
        setDefault(AppDelegate::kBootRecord, true);
        setDefault(Common::kNotebookName, QString::fromLatin1(kNotebook));
        SearchHistory word;
        word.word = QStringLiteral("Tanaka");
        word.createdDate = QDateTime::currentDateTimeUtc();
        ASSERT_TRUE(DaoSearchHistory().add(word));
        ASSERT_TRUE(common->addNote(std::make_shared<EvNote>(), false));
        ASSERT_EQ(common->localNotes().size(), 1);

        launch();
        ASSERT_EQ(topClass(), QStringLiteral("SignInViewController"));
        signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        ASSERT_TRUE(waitForTop(c.wantScreen, 10000));
        common->waitForSync();
        EXPECT_EQ(accountUsers(), QStringList{QString::fromLatin1(kUser)}) << "one row, the new user";
        EXPECT_EQ(defaultValue(Common::kNotebookName).toString(), c.kept ? QString::fromLatin1(kNotebook) : QString());
        EXPECT_EQ(DaoSearchHistory().srcWords().size(), c.kept ? 1 : 0);
        if (!c.kept) {
            EXPECT_TRUE(common->localNotes().isEmpty());
        }
        EXPECT_EQ(server->callCount("findNotes"), c.kept ? 1 : 0);
    }
}

TEST_F(SignInTest, TheWindowTurnsWhileTheServiceIsSlow)
{
    openSignIn();
    server->injectFault("authenticate", {notestore::FaultKind::Slow, 0, 1500});
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    auto* screen = qobject_cast<SignInViewController*>(top());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->signingIn());
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(control<QProgressBar>(QStringLiteral("signInBusy"))->isVisible());
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("btnSignIn"))->isEnabled());
    // A second press while waiting starts nothing.
    QTest::keyClick(control<QLineEdit>(QStringLiteral("password")), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 20; })) << "the event loop stalled";
    EXPECT_EQ(topClass(), QStringLiteral("SignInViewController")) << "still waiting for the service";
    ASSERT_TRUE(waitForTop("SelNoteBookViewController", 10000));
    EXPECT_EQ(server->callCount("authenticate"), 1);
    EXPECT_FALSE(screen->signingIn());
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(SignInTest, ThePasswordIsInNoFileAndNoConsoleLine)
{
    // Standard output and error go to a file while the journey runs.
    const QString streamFile = root + QStringLiteral("/console.txt");
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1);
    const int savedErr = dup(2);
    FILE* sink = std::fopen(streamFile.toLocal8Bit().constData(), "w");
    ASSERT_NE(sink, nullptr);
    dup2(fileno(sink), 1);
    dup2(fileno(sink), 2);
    QString messages;
    {
        MessageCapture capture;
        openSignIn();
        signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
        if (waitForTop("SelNoteBookViewController", 10000)) {
            click(QStringLiteral("btnCreateNoteBook"));
            waitForTop("NewNBViewController");
            type(QStringLiteral("nbName"), QStringLiteral("Leak check"));
            click(QStringLiteral("btnDone"));
            waitForTop("MenuViewController", 10000);
            common->waitForSync();
        }
        settle();
        qInfo("console capture check");
        messages = capture.text();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(savedOut);
    close(savedErr);
    std::fclose(sink);

    ASSERT_EQ(topClass(), QStringLiteral("MenuViewController"));
    const QByteArray password(kPassword);
    EXPECT_TRUE(messages.contains(QStringLiteral("console capture check")));
    EXPECT_FALSE(messages.contains(QString::fromLatin1(kPassword))) << messages.toStdString();
    QFile stream(streamFile);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_FALSE(stream.readAll().contains(password));

    const QString store = AppPaths::storeFilePath();
    for (const QString& path :
         {store, store + QStringLiteral("-wal"), store + QStringLiteral("-journal"), common->settings()->fileName()}) {
        QFile f(path);
        if (!f.exists()) continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_FALSE(f.readAll().contains(password)) << path.toStdString();
    }
    EXPECT_TRUE(QFile::exists(store));
}

TEST_F(SignInTest, AFailedSecretWriteIsToldAndNothingFallsBackToPlainText)
{
    auto broken = std::make_shared<BrokenSecretStore>();
    platform.secrets = broken;
    rewire();
    openSignIn();
    signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    ASSERT_TRUE(waitForTop("SelNoteBookViewController", 10000)) << "the session goes on with the password in memory";
    EXPECT_EQ(broken->writes, 1);
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral(
                                "Error|The password could not be saved; you will be asked again at the next start.")});
    EXPECT_EQ(storedPasswordColumn(), QStringList{QString()});
    QFile settings(common->settings()->fileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(kPassword));

    // The next start asks again, with the user name kept.
    TearDown();
    SetUp();
    Account kept;
    kept.user = QString::fromLatin1(kUser);
    ASSERT_TRUE(DaoAccount().add(kept));
    setDefault(AppDelegate::kBootRecord, true);
    launch();
    EXPECT_EQ(topClass(), QStringLiteral("SignInViewController"));
}

TEST_F(SignInTest, JapaneseSecretWriteFailureText)
{
    common->setPreferredLanguages(QStringList{QStringLiteral("ja-JP")});
    platform.secrets = std::make_shared<BrokenSecretStore>();
    rewire();
    openSignIn();
    signIn(QString::fromLatin1(kUser), QString::fromLatin1(kPassword));
    ASSERT_TRUE(waitForTop("SelNoteBookViewController", 10000));
    EXPECT_EQ(alertTexts(), QStringList{QStringLiteral(
                                "エラー|パスワードを保存できませんでした。次回の起動時にもう一度入力してください。")});
}

TEST_F(SignInTest, KeyboardAloneWalksTheForm)
{
    launch();
    ASSERT_EQ(topClass(), QStringLiteral("IntroViewController"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top(), Qt::Key_Return);
    ASSERT_TRUE(waitForTop("SignInViewController"));

    QWidget* userID = control<QWidget>(QStringLiteral("userID"));
    EXPECT_EQ(QApplication::focusWidget(), userID);
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        order.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("userID"), QStringLiteral("password"), QStringLiteral("btnSignIn"),
                                  QStringLiteral("txtCreateAccount2"), QStringLiteral("txtForgetPassword2")}));

    // Return in the user field moves on to the empty password field.
    userID->setFocus();
    QTest::keyClicks(userID, QString::fromLatin1(kUser));
    QTest::keyClick(userID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("password"));
    EXPECT_TRUE(server->journal().empty());

    // A link label answers Space.
    QWidget* link = control<QWidget>(QStringLiteral("txtForgetPassword2"));
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    ASSERT_TRUE(waitForTop("ForgotPasswordViewController"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitForTop("SignInViewController"));
    EXPECT_EQ(control<QLineEdit>(QStringLiteral("userID"))->text(), QString::fromLatin1(kUser)) << "the screen kept";
}
