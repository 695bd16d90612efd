// The pages opened in the browser: account creation, password reset, premium and the manual.
#include <QFileInfo>
#include <QPushButton>

#include "AccountFixture.h"
#include "HelpViewController.h"
#include "UrlOpener.h"

namespace {

// A desktop with no browser.
class NoBrowser : public UrlOpener {
public:
    bool canOpenScheme(const QString&) const override { return false; }
    bool openUrl(const QUrl&) override { return false; }
};

class PagesTest : public AccountFixture {
protected:
    void openSignIn(const char* language)
    {
        common->setPreferredLanguages(QStringList{QString::fromLatin1(language)});
        setDefault(AppDelegate::kBootRecord, true);
        launch();
        ASSERT_EQ(topClass(), QStringLiteral("SignInViewController"));
    }
};

}  // namespace

TEST_F(PagesTest, EachPageOpensOverHttpsOnTheServiceHostWhenShown)
{
    struct Case {
        const char* screen;
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"CreateAccountViewController", "/Registration.action", "Create account"},
        {"ForgotPasswordViewController", "/RForgotPassword.action", "Reset password"},
        {"PremiumViewController", "/intl/jp/premium/", "Go Premium"},
    };
    openSignIn("en-US");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const size_t before = urls->urls().size();
        ASSERT_TRUE(top()->pushScreen(QString::fromLatin1(c.screen)));
        ASSERT_EQ(urls->urls().size(), before + 1);
        const QUrl url = urls->urls().back();
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.host(), QStringLiteral("127.0.0.1")) << "the host the session talks to";
        EXPECT_EQ(url.port(), -1);
        EXPECT_EQ(url.path(), QString::fromLatin1(c.path));
        EXPECT_EQ(top()->title(), QString::fromLatin1(c.title));
        EXPECT_FALSE(navigation().findChild<QWidget*>(QStringLiteral("backButton"))->isVisible());

        click(QStringLiteral("btnOpenInBrowser"));
        EXPECT_EQ(urls->urls().size(), before + 2);
        click(QStringLiteral("btnCancel"));
        EXPECT_EQ(topClass(), QStringLiteral("SignInViewController"));
    }
    EXPECT_TRUE(alerts->alerts().empty());

    // The links of the sign-in screen open the first two.
    QTest::mouseClick(control<QWidget>(QStringLiteral("txtCreateAccount2")), Qt::LeftButton);
    EXPECT_EQ(topClass(), QStringLiteral("CreateAccountViewController"));
}

TEST_F(PagesTest, TheManualIsTheBundledPageOfTheUsersLanguage)
{
    for (const char* language : {"en-US", "ja-JP"}) {
        SCOPED_TRACE(language);
        TearDown();
        SetUp();
        openSignIn(language);
        ASSERT_TRUE(top()->pushScreen(QStringLiteral("HelpViewController")));
        ASSERT_EQ(urls->urls().size(), 1u);
        const QUrl url = urls->urls().front();
        ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        const QFileInfo page(url.toLocalFile());
        EXPECT_TRUE(page.isReadable());
        const bool jp = QLatin1String(language) == QLatin1String("ja-JP");
        EXPECT_EQ(page.fileName(), jp ? QStringLiteral("index-ja.html") : QStringLiteral("index-en.html"));
        EXPECT_EQ(top()->title(), jp ? QStringLiteral("ヘルプ") : QStringLiteral("Help"));
        QFile file(page.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(jp ? QStringLiteral("lang=\"ja\"") : QStringLiteral("lang=\"en\"")));
        EXPECT_FALSE(html.contains(QStringLiteral("http://")));
    }
}

TEST_F(PagesTest, AFailureToOpenIsToldAndTheScreenStays)
{
    struct Case {
        const char* screen;
        const char* language;
        const char* title;
    };
    const Case cases[] = {
        {"CreateAccountViewController", "ja-JP", ""},        {"CreateAccountViewController", "en-US", "Error"},
        {"ForgotPasswordViewController", "ja-JP", "エラー"}, {"HelpViewController", "en-US", "Error"},
        {"PremiumViewController", "en-US", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.language);
        TearDown();
        SetUp();
        platform.urls = std::make_shared<NoBrowser>();
        rewire();
        openSignIn(c.language);
        ASSERT_TRUE(top()->pushScreen(QString::fromLatin1(c.screen)));
        ASSERT_EQ(alerts->alerts().size(), 1u);
        EXPECT_EQ(alerts->alerts().front().title, QString::fromUtf8(c.title));
        EXPECT_FALSE(alerts->alerts().front().message.isEmpty());
        EXPECT_EQ(alerts->alerts().front().button, QStringLiteral("OK"));
        EXPECT_EQ(topClass(), QString::fromLatin1(c.screen));
    }
}
