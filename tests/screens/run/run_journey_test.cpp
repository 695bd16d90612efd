// A new user's first run, as scripts/run opens it: welcome, sign-in with the printed account,
// the notebook, and home with the demo cards synchronised.
#include <QListWidget>

#include "AccountFixture.h"
#include "DemoServerProcess.h"
#include "QVBadgeView.h"

namespace {

class RunJourneyTest : public AccountFixture {
protected:
    DemoServerProcess demo;
};

}  // namespace

TEST_F(RunJourneyTest, WelcomeSignInWithThePrintedAccountReachesHomeWithTheDemoCards)
{
    std::string error;
    ASSERT_TRUE(demo.start(&error)) << error;
    NoteServiceConfig config = session->config();
    config.userStoreUrl = demo.value("url");
    session->setConfig(config);

    launch();
    ASSERT_EQ(topClass(), QStringLiteral("IntroViewController"));
    QTest::mouseClick(top(), Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(waitForTop("SignInViewController"));
    signIn(demo.value("user"), demo.value("password"));
    ASSERT_TRUE(waitForTop("SelNoteBookViewController", 15000)) << alertTexts().join(u'\n').toStdString();

    auto* list = control<QListWidget>(QStringLiteral("selNoteBook"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    click(QStringLiteral("btnDone"));
    ASSERT_TRUE(waitForTop("MenuViewController", 10000));

    ASSERT_TRUE(waitUntil([&] { return common->localNotes().size() == 7 && !common->syncOn(); }, 30000))
        << common->localNotes().size() << " cards";
    EXPECT_EQ(common->OCRedNotes().size(), 4);
    EXPECT_EQ(common->favoritedNotes().size(), 1);
    // The home screen's badge counts the cards waiting for recognition.
    auto* badge = control<QVBadgeView>(QStringLiteral("redBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(waitUntil([&] { return badge->isVisible() && badge->text() == QStringLiteral("3"); }))
        << badge->text().toStdString();
    EXPECT_TRUE(alerts->alerts().empty()) << alertTexts().join(u'\n').toStdString();
}
