#include "ScreenFixture.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QAbstractButton>

#include "AppPaths.h"
#include "AppWindow.h"
#include "DaoAccount.h"
#include "ServiceCall.h"

bool waitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

void ScreenFixture::SetUp()
{
    tempDir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(tempDir->isValid());
    root = tempDir->path();
    AppPaths::setDocumentsDir(root + QStringLiteral("/Documents"));
    QDir().mkpath(root + QStringLiteral("/Documents"));
    EvNote::setPhotoDownloader({});
    EvNote::setCompanyReadingLookup({});
    EvNote::setRecognitionDrivers(nullptr);

    notestore::NoteStoreServer::Options options;
    options.consumerKey = kConsumerKey;
    options.consumerSecret = kConsumerSecret;
    server = std::make_unique<notestore::NoteStoreServer>(options);
    server->addAccount(kUser, kPassword);
    notebookGuid = server->addNotebook(kUser, kNotebook);
    server->start();

    NoteServiceConfig config;
    config.userStoreUrl = QString::fromStdString(server->userStoreUrl());
    config.consumerKey = QString::fromLatin1(kConsumerKey);
    config.consumerSecret = QString::fromLatin1(kConsumerSecret);
    config.noteStoreTimeoutMs = 3000;
    config.usageTimeoutMs = 3000;
    config.userStoreTimeoutMs = 3000;
    session = std::make_shared<Evernote>();
    session->setConfig(config);

    common = std::make_unique<Common>();
    Common::setInstance(common.get());
    common->setSettingsFile(root + QStringLiteral("/settings.ini"));
    common->setSession(session);
    common->setPreferredLanguages(QStringList{QStringLiteral("en-US")});

    platform.clock = clock;
    platform.network = network;
    platform.secrets = secrets;
    platform.alerts = alerts;
    platform.urls = urls;
    platform.mail = mail;
    platform.contacts = contacts;
    platform.photos = photos;
    registry = std::make_unique<ScreenRegistry>();
    registerAllScreens(*registry);
    context = std::make_unique<ScreenContext>(*common, platform, *registry);
    delegate = std::make_unique<AppDelegate>(*context);
}

void ScreenFixture::TearDown()
{
    ServiceCall::waitForIdle(10000);
    if (common) common->waitForSync();
    delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context.reset();
    Common::setInstance(nullptr);
    common.reset();
    EvNote::setRecognitionDrivers(nullptr);
    if (server) server->stop();
    AppPaths::setDocumentsDir(QString());
    tempDir.reset();
}

void ScreenFixture::launch()
{
    delegate->didFinishLaunching(false);
    delegate->window()->show();
    ASSERT_TRUE(waitUntil([this] { return delegate->startupDone(); }, 10000)) << "no first screen";
}

void ScreenFixture::storeSignedInAccount(bool withNotebook)
{
    Account account;
    account.user = QString::fromLatin1(kUser);
    ASSERT_TRUE(DaoAccount().add(account));
    secrets->writeSecret(account.user, QString::fromLatin1(kPassword));
    setDefault(AppDelegate::kBootRecord, true);
    if (withNotebook) setDefault(Common::kNotebookName, QString::fromLatin1(kNotebook));
}

void ScreenFixture::setDefault(const char* key, const QVariant& value)
{
    auto s = common->settings();
    s->setValue(QString::fromLatin1(key), value);
    s->sync();
}

QVariant ScreenFixture::defaultValue(const char* key) const
{
    return common->settings()->value(QString::fromLatin1(key));
}

NavigationStack& ScreenFixture::navigation() const
{
    return *delegate->navigation();
}

ViewController* ScreenFixture::top() const
{
    return delegate->navigation() ? delegate->navigation()->top() : nullptr;
}

QString ScreenFixture::topClass() const
{
    ViewController* t = top();
    return t ? QString::fromLatin1(t->metaObject()->className()) : QString();
}

bool ScreenFixture::waitForTop(const char* className, int timeoutMs)
{
    return waitUntil([&] { return topClass() == QLatin1String(className); }, timeoutMs);
}

void ScreenFixture::click(const QString& objectName)
{
    auto* button = control<QAbstractButton>(objectName);
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void ScreenFixture::type(const QString& objectName, const QString& text)
{
    auto* field = control<QLineEdit>(objectName);
    ASSERT_NE(field, nullptr) << objectName.toStdString();
    field->clear();
    QTest::keyClicks(field, text);
}
