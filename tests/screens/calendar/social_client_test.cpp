// The social client against a fake graph server on 127.0.0.1: login through the browser and
// the loopback redirect, the session in the secret store only, requests, failures.
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "FakeGraphServer.h"
#include "SecretStoreMemory.h"
#include "SocialClientGraph.h"

namespace {

const QDateTime kNow(QDate(2013, 6, 1), QTime(12, 0), Qt::UTC);

}  // namespace

class SocialClientTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginStoresSessionInSecretStoreOnly();
    void loginWithForeignStateFails();
    void eventsRequestCarriesToken();
    void methodCall();
    void storedSessionIsTakenAtCreation();
    void noRequestWithoutValidSession_data();
    void noRequestWithoutValidSession();
    void failedRequest_data();
    void failedRequest();
    void tokenExtension();
    void logoutForgetsSession();
    void addresses_data();
    void addresses();

private:
    std::unique_ptr<SocialClientGraph> makeClient();
    bool logIn();

    std::unique_ptr<FakeGraphServer> server_;
    std::unique_ptr<FakeBrowser> browser_;
    std::shared_ptr<SecretStoreMemory> secrets_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString settingsFile_;
    QDateTime now_;
    std::unique_ptr<SocialClientGraph> client_;
};

void SocialClientTest::init()
{
    server_ = std::make_unique<FakeGraphServer>();
    browser_ = std::make_unique<FakeBrowser>();
    secrets_ = std::make_shared<SecretStoreMemory>();
    dir_ = std::make_unique<QTemporaryDir>();
    settingsFile_ = dir_->filePath(QStringLiteral("settings.ini"));
    QSettings s(settingsFile_, QSettings::IniFormat);
    s.setValue(QStringLiteral("Social/appId"), QStringLiteral("app-42"));
    s.setValue(QStringLiteral("Social/authUrl"), server_->authUrl());
    s.setValue(QStringLiteral("Social/tokenUrl"), server_->tokenUrl());
    s.setValue(QStringLiteral("Social/graphUrl"), server_->base());
    s.sync();
    now_ = kNow;
    client_ = makeClient();
}

void SocialClientTest::cleanup()
{
    client_.reset();
    server_.reset();
}

std::unique_ptr<SocialClientGraph> SocialClientTest::makeClient()
{
    QSettings s(settingsFile_, QSettings::IniFormat);
    return std::make_unique<SocialClientGraph>(
        SocialConfig::load(s, QProcessEnvironment()), secrets_, [this](const QUrl& u) { browser_->open(u); },
        [this] { return now_; });
}

bool SocialClientTest::logIn()
{
    QSignalSpy in(client_.get(), &SocialClient::loggedIn);
    client_->login();
    return in.wait(10000);
}

void SocialClientTest::loginStoresSessionInSecretStoreOnly()
{
    QVERIFY(!client_->isSessionValid());
    QVERIFY(logIn());
    QVERIFY(client_->isSessionValid());

    // The browser was sent to the login page with our id, scope and a loopback return.
    QCOMPARE(browser_->opened.size(), 1);
    const QUrlQuery q(browser_->opened[0]);
    QCOMPARE(q.queryItemValue("client_id"), QStringLiteral("app-42"));
    QCOMPARE(q.queryItemValue("scope", QUrl::FullyDecoded), QStringLiteral("user_events"));
    QCOMPARE(q.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
    const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QCOMPARE(redirect.host(), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(browser_->lastPage.contains("Signed in"), 5000);

    QCOMPARE(secrets_->readSecret(SocialClient::kTokenKey), std::optional<QString>(QStringLiteral("token-1")));
    const auto expiry = secrets_->readSecret(SocialClient::kExpiryKey);
    QVERIFY(expiry);
    QCOMPARE(QDateTime::fromString(*expiry, Qt::ISODate), kNow.addSecs(server_->expiresIn));

    QFile settings(settingsFile_);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    QVERIFY(!text.contains("token-1"));
    QVERIFY(!text.contains("FBAccessTokenKey"));

    // The one-time listener is gone: a second visit to the return address finds nobody.
    QTRY_VERIFY_WITH_TIMEOUT(client_->redirectUrl().isEmpty(), 5000);
}

void SocialClientTest::loginWithForeignStateFails()
{
    server_->wrongState = "forged";
    QSignalSpy failed(client_.get(), &SocialClient::loginFailed);
    client_->login();
    QVERIFY(failed.wait(10000));
    QVERIFY(!client_->isSessionValid());
    QCOMPARE(server_->count("/oauth/access_token"), 0);
    QVERIFY(!secrets_->readSecret(SocialClient::kTokenKey));
}

void SocialClientTest::eventsRequestCarriesToken()
{
    QVERIFY(logIn());
    server_->events = QJsonDocument::fromJson(R"({"data":[{"name":"Expo","start_time":"2013-04-10T10:00:00+0900"}]})");
    QVariant got;
    bool onGuiThread = false;
    client_->requestGraphPath(
        "me/events", {{"since", "0"}},
        [&](const QVariant& v) {
            got = v;
            onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        },
        [] { QFAIL("failed"); });
    QTRY_VERIFY_WITH_TIMEOUT(got.isValid(), 10000);
    QVERIFY(onGuiThread);
    const QVariantList data = got.toMap().value("data").toList();
    QCOMPARE(data.size(), 1);
    QCOMPARE(data[0].toMap().value("name").toString(), QStringLiteral("Expo"));

    const FakeGraphServer::Request& r = server_->journal.last();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(QUrlQuery(r.target).queryItemValue("since"), QStringLiteral("0"));
    QCOMPARE(r.authorization, QByteArray("Bearer token-1"));
    QVERIFY(!r.target.toString().contains("token-1"));  // never in the address
}

void SocialClientTest::methodCall()
{
    QVERIFY(logIn());
    QVariant got;
    client_->requestMethod(
        "fql.query", {{"query", "SELECT uid, name, pic FROM user WHERE uid=me()"}}, "POST",
        [&](const QVariant& v) { got = v; }, [] { QFAIL("failed"); });
    QTRY_VERIFY_WITH_TIMEOUT(got.isValid(), 10000);
    QCOMPARE(got.toList().size(), 1);
    const FakeGraphServer::Request& r = server_->journal.last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(QUrlQuery(QString::fromLatin1(r.body)).queryItemValue("query", QUrl::FullyDecoded),
             QStringLiteral("SELECT uid, name, pic FROM user WHERE uid=me()"));
}

void SocialClientTest::storedSessionIsTakenAtCreation()
{
    QVERIFY(logIn());
    client_ = makeClient();
    QVERIFY(client_->isSessionValid());
    now_ = kNow.addSecs(server_->expiresIn + 1);
    QVERIFY(!client_->isSessionValid());
}

void SocialClientTest::noRequestWithoutValidSession_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("nothing stored") << QString() << QString();
    QTest::newRow("expired") << "token-1" << kNow.addSecs(-1).toString(Qt::ISODate);
    QTest::newRow("expires now") << "token-1" << kNow.toString(Qt::ISODate);
    QTest::newRow("no expiry") << "token-1" << QString();
    QTest::newRow("expiry unreadable") << "token-1"
                                       << "tomorrow";
}

void SocialClientTest::noRequestWithoutValidSession()
{
    QFETCH(QString, token);
    QFETCH(QString, expiry);
    server_->issuedToken = QStringLiteral("token-1");
    if (!token.isEmpty()) secrets_->writeSecret(SocialClient::kTokenKey, token);
    if (!expiry.isEmpty()) secrets_->writeSecret(SocialClient::kExpiryKey, expiry);
    client_ = makeClient();
    QVERIFY(!client_->isSessionValid());
    int failures = 0;
    client_->requestGraphPath(
        "me/events", {{"since", "0"}}, [](const QVariant&) { QFAIL("answered"); }, [&] { ++failures; });
    client_->requestMethod(
        "fql.query", {}, "POST", [](const QVariant&) { QFAIL("answered"); }, [&] { ++failures; });
    client_->extendAccessTokenIfNeeded();
    QTRY_COMPARE_WITH_TIMEOUT(failures, 2, 5000);
    QCoreApplication::processEvents();
    QVERIFY(server_->journal.isEmpty());
}

void SocialClientTest::failedRequest_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("server error") << 0;
    QTest::newRow("connection dropped") << 1;
    QTest::newRow("not JSON") << 2;
    QTest::newRow("token refused") << 3;
}

void SocialClientTest::failedRequest()
{
    QFETCH(int, mode);
    QVERIFY(logIn());
    server_->failEvents = mode == 0;
    server_->dropEvents = mode == 1;
    if (mode == 3) server_->issuedToken = QStringLiteral("another");
    bool failed = false;
    bool answered = false;
    if (mode == 2) {
        // A graph address that answers a page, not JSON.
        QSettings s(settingsFile_, QSettings::IniFormat);
        s.setValue(QStringLiteral("Social/graphUrl"), server_->base() + QStringLiteral("/dialog"));
        s.sync();
        client_ = makeClient();
        server_->issuedToken = *secrets_->readSecret(SocialClient::kTokenKey);
    }
    client_->requestGraphPath(
        mode == 2 ? "oauth" : "me/events", {{"since", "0"}}, [&](const QVariant&) { answered = true; },
        [&] { failed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(failed || answered, 10000);
    QVERIFY(failed);
    QVERIFY(!answered);
}

void SocialClientTest::tokenExtension()
{
    QVERIFY(logIn());
    QSignalSpy extended(client_.get(), &SocialClient::tokenExtended);
    // Within a day of the login: not needed.
    now_ = kNow.addSecs(23 * 3600);
    client_->extendAccessTokenIfNeeded();
    QTest::qWait(100);
    QCOMPARE(server_->count("/oauth/access_token"), 1);
    now_ = kNow.addDays(10);
    client_->extendAccessTokenIfNeeded();
    QVERIFY(extended.wait(10000));
    QCOMPARE(server_->count("/oauth/access_token"), 2);
    QCOMPARE(secrets_->readSecret(SocialClient::kTokenKey), std::optional<QString>(QStringLiteral("token-2")));
    QCOMPARE(QDateTime::fromString(*secrets_->readSecret(SocialClient::kExpiryKey), Qt::ISODate),
             now_.addSecs(server_->expiresIn));
}

void SocialClientTest::logoutForgetsSession()
{
    QVERIFY(logIn());
    QSignalSpy out(client_.get(), &SocialClient::loggedOut);
    client_->logout();
    QCOMPARE(out.size(), 1);
    QVERIFY(!client_->isSessionValid());
    QVERIFY(!secrets_->readSecret(SocialClient::kTokenKey));
    QVERIFY(!secrets_->readSecret(SocialClient::kExpiryKey));
}

void SocialClientTest::addresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << "https://graph.example.org" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http elsewhere") << "http://graph.example.org" << false;
    QTest::newRow("credentials in address") << "https://user:pw@graph.example.org" << false;
    QTest::newRow("other scheme") << "file:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void SocialClientTest::addresses()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    QCOMPARE(SocialConfig::isAcceptableUrl(url), accepted);
}

QTEST_GUILESS_MAIN(SocialClientTest)
#include "social_client_test.moc"
