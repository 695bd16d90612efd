// The desktop keychain through qtkeychain. Runs only inside a private session bus with an
// unlocked keyring (with-keyring.sh), never against the user's own keyring.
#include <gtest/gtest.h>

#include <thread>

#include <QCoreApplication>

#include "SecretStoreCredentials.h"
#include "SecretStoreKeychain.h"

namespace {

TEST(SecretStoreKeychainTest, KeepsReadsAndRemovesAPassword)
{
    if (qEnvironmentVariable("VANTREL_TEST_KEYRING") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private keyring of with-keyring.sh";
    SecretStoreKeychain store;
    const QString account = QStringLiteral("carol@example.org");
    EXPECT_FALSE(store.readSecret(account).has_value());
    ASSERT_TRUE(store.writeSecret(account, QStringLiteral("c-Pw-5521")));
    EXPECT_EQ(store.readSecret(account), QStringLiteral("c-Pw-5521"));

    SecretStoreCredentials credentials(store);
    credentials.setUserName(account);
    EXPECT_EQ(credentials.password(), QStringLiteral("c-Pw-5521"));

    // The session signs in from the synchronisation thread too.
    std::optional<QString> fromThread;
    std::thread([&] { fromThread = credentials.password(); }).join();
    EXPECT_EQ(fromThread, QStringLiteral("c-Pw-5521"));

    EXPECT_TRUE(store.removeSecret(account));
    EXPECT_FALSE(store.readSecret(account).has_value());
    EXPECT_FALSE(credentials.password().has_value());
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
