// Sign-in, sign-out, version refusal, expiry, time-outs and concurrency of the session.
#include <atomic>
#include <thread>

#include <thrift/transport/TTransportException.h>

#include "QVEvernote.h"
#include "SessionFixture.h"

using apache::thrift::transport::TTransportException;
using notestore::Fault;
using notestore::FaultKind;

namespace {

using SessionTest = SessionFixture;

TEST_F(SessionTest, FirstOperationSignsInThenCalls)
{
    EXPECT_FALSE(session->hasAuthToken());
    const auto tags = session->listTags();
    ASSERT_TRUE(tags.has_value());
    EXPECT_TRUE(session->hasAuthToken());
    EXPECT_TRUE(session->hasNoteStore());
    EXPECT_EQ(session->noteStoreUri(), server->noteStoreUrl());
    ASSERT_TRUE(session->user().has_value());
    EXPECT_EQ(session->user()->username, kUser);
    EXPECT_EQ(session->noteStoreTimeoutMs(), 2000);

    const auto journal = server->journal();
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].method, "checkVersion");
    EXPECT_EQ(journal[0].argument, "Marnolo");
    EXPECT_EQ(journal[1].method, "authenticate");
    EXPECT_EQ(journal[2].method, "listTags");

    // A token is held: no second sign-in.
    session->listNotebooks();
    EXPECT_EQ(server->callCount("authenticate"), 1);
}

TEST_F(SessionTest, ConnectCheckAnswersWhetherTheAccountWasAccepted)
{
    EXPECT_TRUE(session->connectCheck());
    EXPECT_TRUE(session->hasNoteStore());

    useWrongPassword();
    EXPECT_FALSE(session->connectCheck());
    EXPECT_FALSE(session->hasAuthToken());
    EXPECT_FALSE(session->hasNoteStore());
    EXPECT_TRUE(console->text().contains(QStringLiteral("Caught EDAMUserException: errorCode 8 parameter password")))
        << console->text().toStdString();

    // With no client the operations have no result.
    EXPECT_FALSE(session->listNotebooks().has_value());
    EXPECT_FALSE(session->getContent("00000000-0000-0000-0000-000000000000").has_value());
}

TEST_F(SessionTest, MissingPasswordIsAFailedSignIn)
{
    secrets->removeSecret(QString::fromLatin1(kUser));
    EXPECT_FALSE(session->connectCheck());
    EXPECT_EQ(server->callCount("authenticate"), 0);
}

TEST_F(SessionTest, LogoutKeepsClientAndNextOperationSignsInAgain)
{
    ASSERT_TRUE(session->listNotebooks().has_value());
    session->logout();
    EXPECT_FALSE(session->hasAuthToken());
    EXPECT_TRUE(session->hasNoteStore());
    ASSERT_TRUE(session->listNotebooks().has_value());
    EXPECT_EQ(server->callCount("authenticate"), 2);
    const auto journal = server->journal();
    EXPECT_EQ(journal.back().method, "listNotebooks");
    EXPECT_EQ(journal[journal.size() - 2].method, "authenticate");
}

TEST_F(SessionTest, RefusedVersionAlertsOnEveryOperationUntilSignInSucceeds)
{
    server->setVersionAccepted(false);
    EXPECT_FALSE(session->listNotebooks().has_value());
    EXPECT_FALSE(session->listTags().has_value());
    EXPECT_FALSE(session->connectCheck());
    const auto shown = alerts->alerts();
    ASSERT_EQ(shown.size(), 3u);
    for (const auto& a : shown) {
        EXPECT_EQ(a.title, QStringLiteral("Evernote"));
        EXPECT_EQ(a.message, QStringLiteral("Incompatible EDAM client protocol version"));
        EXPECT_EQ(a.button, QStringLiteral("Ok"));
    }
    EXPECT_EQ(server->callCount("authenticate"), 0);

    server->setVersionAccepted(true);
    EXPECT_TRUE(session->listNotebooks().has_value());
    EXPECT_TRUE(session->listTags().has_value());
    EXPECT_EQ(alerts->alerts().size(), 3u);
}

TEST_F(SessionTest, RefusedVersionWithAnEarlierClientLetsTheServiceRefuseTheCall)
{
    ASSERT_TRUE(session->listNotebooks().has_value());
    session->logout();
    server->setVersionAccepted(false);
    try {
        session->listNotebooks();
        FAIL() << "call without a token accepted";
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::INVALID_AUTH);
    }
    EXPECT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(server->callCount("authenticate"), 1);
}

TEST_F(SessionTest, FailedVersionCheckReachesTheCaller)
{
    server->injectFault("checkVersion", Fault{FaultKind::Drop});
    EXPECT_THROW(session->listNotebooks(), TTransportException);
    EXPECT_TRUE(session->listNotebooks().has_value());
}

TEST_F(SessionTest, ExpiredTokenIsAnsweredByANewSignIn)
{
    ASSERT_TRUE(session->listNotebooks().has_value());
    server->expireTokens(kUser);
    try {
        session->listNotebooks();
        FAIL() << "expired token accepted";
    } catch (const edam::EDAMUserException& e) {
        EXPECT_EQ(e.errorCode, edam::EDAMErrorCode::AUTH_EXPIRED);
        session->logout();  // what the callers do with code 9
    }
    EXPECT_TRUE(session->listNotebooks().has_value());
    EXPECT_EQ(server->callCount("authenticate"), 2);
}

TEST_F(SessionTest, TimedOutAnswerNeverBecomesTheNextResult)
{
    auto config = configFor(server->userStoreUrl());
    config.noteStoreTimeoutMs = 400;
    session = newSession(config);
    const std::string a = server->addNote(kUser, cardNote("Alpha", "png-a"));
    const std::string b = server->addNote(kUser, cardNote("Beta", "png-b"));

    server->injectFault("getNoteContent", Fault{FaultKind::Slow, 0, 1200});
    EXPECT_THROW(session->getContent(a), TTransportException);
    const auto content = session->getContent(b);
    ASSERT_TRUE(content.has_value());
    EXPECT_NE(content->find("NAME:Beta"), std::string::npos);
    EXPECT_EQ(content->find("NAME:Alpha"), std::string::npos);
    // Wait for the held-back answer, then check the next call once more.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    const auto again = session->getContent(b);
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->find("NAME:Beta"), std::string::npos);
}

TEST_F(SessionTest, DroppedConnectionRebuildsTheClient)
{
    ASSERT_TRUE(session->listTags().has_value());
    server->injectFault("listTags", Fault{FaultKind::Drop});
    EXPECT_THROW(session->listTags(), TTransportException);
    EXPECT_TRUE(session->hasNoteStore());
    EXPECT_TRUE(session->listTags().has_value());
    EXPECT_EQ(server->callCount("authenticate"), 1);
}

TEST_F(SessionTest, EightThreadsAtOnceSignInOnce)
{
    server->injectFault("authenticate", Fault{FaultKind::Slow, 0, 200});
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            const bool ok = (i % 2 == 0) ? session->listNotebooks().has_value() : session->listTags().has_value();
            if (ok) ++answered;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(answered.load(), 8);
    EXPECT_EQ(server->callCount("authenticate"), 1);
    EXPECT_EQ(server->callCount("checkVersion"), 1);
}

TEST_F(SessionTest, UsageFillsTheFiguresAndSwitchesToTheUsageClient)
{
    edam::Accounting accounting;
    accounting.__set_uploadLimit(62914560);
    accounting.__set_uploadLimitEnd(1767225600000);
    accounting.__set_uploadLimitNextMonth(125829120);
    server->setUsage(kUser, accounting, true, 123456);

    session->getUsage();
    EXPECT_TRUE(session->bPremium());
    EXPECT_EQ(session->currentLimit(), 62914560);
    EXPECT_EQ(session->limitEnds(), 1767225600000);
    EXPECT_EQ(session->nextLimit(), 125829120);
    EXPECT_EQ(session->uploaded(), 123456);
    EXPECT_EQ(session->noteStoreTimeoutMs(), 3000);

    ASSERT_TRUE(session->listNotebooks().has_value());
    EXPECT_EQ(session->noteStoreTimeoutMs(), 3000);
    EXPECT_TRUE(session->connectCheck());
    EXPECT_EQ(session->noteStoreTimeoutMs(), 2000);
}

TEST_F(SessionTest, UsageErrorsReachTheCaller)
{
    server->injectFault("getPremiumInfo", Fault{FaultKind::SystemError, edam::EDAMErrorCode::INTERNAL_ERROR});
    EXPECT_THROW(session->getUsage(), edam::EDAMSystemException);
    EXPECT_FALSE(session->bPremium());
}

TEST_F(SessionTest, SharedInstanceIsOneObject)
{
    EXPECT_EQ(static_cast<Evernote*>(&QVEvernote::sharedInstance()), &Evernote::sharedInstance());
}

TEST_F(SessionTest, UserAgentNamesTheClient)
{
    const std::string agent = session->userAgent();
    EXPECT_EQ(agent.rfind("Marnolo/1.00;", 0), 0u) << agent;
    EXPECT_NE(agent.find('('), std::string::npos);
    EXPECT_NE(agent.find(")/"), std::string::npos);
}

}  // namespace
