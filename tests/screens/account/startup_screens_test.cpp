// Relaunch with the real account screens: the silent sign-in and the screen it leads to.
#include <QLineEdit>

#include "AccountFixture.h"

namespace {
class RelaunchTest : public AccountFixture {};
}  // namespace

TEST_F(RelaunchTest, FirstScreenAfterTheSilentSignIn)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        const char* want;
        const char* userField;  // for the sign-in screen
        int syncs;
    };
    const Case cases[] = {
        {"signed in", nullptr, "MenuViewController", nullptr, 1},
        {"service stopped", [this] { server->stop(); }, "MenuViewController", nullptr, -1},
        {"secret removed", [this] { secrets->removeSecret(QString::fromLatin1(kUser)); }, "SignInViewController", "",
         0},
        {"stored password refused",
         [this] { secrets->writeSecret(QString::fromLatin1(kUser), QStringLiteral("changed-elsewhere")); },
         "SignInViewController", "alice", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        storeSignedInAccount();
        if (c.before) c.before();
        launch();
        EXPECT_EQ(topClass(), QString::fromLatin1(c.want));
        common->waitForSync();
        settle();
        if (c.syncs >= 0) {
            EXPECT_EQ(server->callCount("findNotes"), c.syncs);
        }
        if (c.userField) {
            auto* user = control<QLineEdit>(QStringLiteral("userID"));
            ASSERT_NE(user, nullptr);
            EXPECT_EQ(user->text(), QString::fromLatin1(c.userField));
            // The cursor waits where typing goes next.
            EXPECT_EQ(top()->focusWidget() == control<QWidget>(QStringLiteral("password")), !user->text().isEmpty());
        }
        EXPECT_TRUE(alerts->alerts().empty()) << "start-up shows no alert";
    }
}

TEST_F(RelaunchTest, NoNotebookChosenOpensTheChooserWithoutCancel)
{
    storeSignedInAccount(false);
    launch();
    ASSERT_EQ(topClass(), QStringLiteral("SelNoteBookViewController"));
    EXPECT_EQ(control<QWidget>(QStringLiteral("btnCancel")), nullptr);
    EXPECT_NE(control<QWidget>(QStringLiteral("btnDone")), nullptr);
}
