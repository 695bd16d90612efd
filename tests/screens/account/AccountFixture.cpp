#include "AccountFixture.h"

#include <QLineEdit>

#include <mutex>

#include "AppPaths.h"
#include "AppWindow.h"
#include "DaoAccount.h"
#include "ServiceCall.h"
#include "SqliteDb.h"

namespace {
std::mutex gMessagesMutex;
QStringList gMessages;
QtMessageHandler gPrevious = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        std::lock_guard lock(gMessagesMutex);
        gMessages.append(message);
    }
    if (gPrevious) gPrevious(type, context, message);
}
}  // namespace

MessageCapture::MessageCapture()
{
    std::lock_guard lock(gMessagesMutex);
    gMessages.clear();
    gPrevious = qInstallMessageHandler(keepMessage);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(gPrevious);
}

QString MessageCapture::text() const
{
    std::lock_guard lock(gMessagesMutex);
    return gMessages.join(QLatin1Char('\n'));
}

void AccountFixture::SetUp()
{
    clock = std::make_shared<ClockFake>();
    network = std::make_shared<NetworkStatusFake>();
    secrets = std::make_shared<SecretStoreMemory>();
    alerts = std::make_shared<AlertRecorder>();
    urls = std::make_shared<UrlOpenerRecorder>();
    platform = Platform();
    ScreenFixture::SetUp();
}

void AccountFixture::launch()
{
    ScreenFixture::launch();
    QApplication::setActiveWindow(delegate->window());
    EXPECT_TRUE(QTest::qWaitForWindowActive(delegate->window()));
}

void AccountFixture::signIn(const QString& user, const QString& password)
{
    type(QStringLiteral("userID"), user);
    type(QStringLiteral("password"), password);
    click(QStringLiteral("btnSignIn"));
}

bool AccountFixture::settle()
{
    return ServiceCall::waitForIdle(15000);
}

void AccountFixture::rewire()
{
    delegate.reset();
    context = std::make_unique<ScreenContext>(*common, platform, *registry);
    delegate = std::make_unique<AppDelegate>(*context);
}

QStringList AccountFixture::storedPasswordColumn() const
{
    QStringList out;
    SqliteDb db(AppPaths::storeFilePath());
    SqliteStatement st(db, "SELECT password FROM account;");
    while (st.step())
        out.append(st.columnText(0));
    return out;
}

QStringList AccountFixture::accountUsers() const
{
    QStringList out;
    for (const Account& a : DaoAccount().accounts())
        out.append(a.user);
    return out;
}

QStringList AccountFixture::alertTexts() const
{
    QStringList out;
    for (const AlertRecorder::Alert& a : alerts->alerts())
        out.append(a.title + QLatin1Char('|') + a.message);
    return out;
}

QStringList AccountFixture::journalMethods() const
{
    QStringList out;
    for (const notestore::JournalEntry& e : server->journal())
        out.append(QString::fromStdString(e.method));
    return out;
}
