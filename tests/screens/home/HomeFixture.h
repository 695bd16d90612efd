#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>

#include <string>

#include "AppWindow.h"
#include "ScreenFixture.h"
#include "SocialClientFake.h"
#include "SocialClient.h"

// Stands in for another area's screen, keeping the arguments it was made with.
class StubScreen : public ViewController {
public:
    StubScreen(ScreenContext& c, const QString& name, QVariantMap args) : ViewController(c), args(std::move(args))
    {
        setObjectName(name);
        setTitle(name);
    }
    QVariantMap args;
};

// A social client whose token sits in the secret store, as the real one keeps it.
class TokenSocialClient : public SocialClientFake {
public:
    static constexpr const char* kTokenAccount = "social-token";
    explicit TokenSocialClient(std::shared_ptr<SecretStore> secrets) : secrets_(std::move(secrets)) {}
    bool isSessionValid() const override
    {
        return secrets_->readSecret(QString::fromLatin1(kTokenAccount)).has_value();
    }
    void login() override
    {
        ++logins;
        secrets_->writeSecret(QString::fromLatin1(kTokenAccount), QStringLiteral("token-7f3a"));
    }
    void logout() override
    {
        secrets_->removeSecret(QString::fromLatin1(kTokenAccount));
        SocialClientFake::logout();
    }
    void extendAccessTokenIfNeeded() override {}

private:
    std::shared_ptr<SecretStore> secrets_;
};

// The screen fixture with the other areas' screens stubbed, a social client, and card notes
// on the server.
class HomeFixture : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        social = std::make_shared<TokenSocialClient>(secrets);
        platform.social = social;
        delegate.reset();
        context = std::make_unique<ScreenContext>(*common, platform, *registry);
        delegate = std::make_unique<AppDelegate>(*context);
        for (const char* name : {"SignInViewController", "AllCardViewController", "TagListViewController",
                                 "CameraViewController", "SeqOcrViewController", "CalendarViewController",
                                 "PremiumViewController", "HelpViewController", "IntroViewController"}) {
            const QString n = QString::fromLatin1(name);
            registry->add(
                n, [n](ScreenContext& c, const QVariantMap& a) -> ViewController* { return new StubScreen(c, n, a); });
        }
    }

    // Signed in with a notebook, home shown, the first sync ended, the window active.
    void launchHome()
    {
        storeSignedInAccount();
        launch();
        ASSERT_TRUE(waitForTop("MenuViewController"));
        common->waitForSync();
        ASSERT_TRUE(waitUntil([this] { return common->firstSyncDone(); }));
        QWidget* window = delegate->window();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ServiceCall::waitForIdle(5000);
        QCoreApplication::processEvents();
    }

    // The class of the top screen, or a stub's name.
    QString topName() const
    {
        ViewController* t = top();
        if (!t) return QString();
        if (auto* stub = dynamic_cast<StubScreen*>(t)) return stub->objectName();
        return QString::fromLatin1(t->metaObject()->className());
    }
    QVariantMap topArgs() const
    {
        auto* stub = dynamic_cast<StubScreen*>(top());
        return stub ? stub->args : QVariantMap();
    }
    QString text(const QString& objectName) const
    {
        auto* l = control<QLabel>(objectName);
        return l ? l->text() : QStringLiteral("<none: %1>").arg(objectName);
    }

    static std::string md5(const std::string& bytes)
    {
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toStdString();
    }
    // A card note with a labelled name and company and one photo; recognised when scanned.
    std::string addCardNote(const std::string& name, bool scanned)
    {
        const std::string body = "png-bytes-of-" + name;
        edam::Data data;
        data.__set_body(body);
        data.__set_bodyHash(md5(body));
        data.__set_size(int32_t(body.size()));
        edam::Resource resource;
        resource.__set_data(data);
        resource.__set_mime("image/png");
        edam::Note note;
        note.__set_title(name + "_Co");
        const std::string hash = QByteArray::fromStdString(md5(body)).toHex().toStdString();
        note.__set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<!DOCTYPE en-note SYSTEM \"http://xml.evernote.com/pub/enml2.dtd\">\n<en-note>NAME:" +
                           name + "<br/>COMPANY:" + name + " Co\n<en-media type=\"image/png\" hash=\"" + hash +
                           "\"/></en-note>");
        note.__set_resources({resource});
        if (scanned) note.__set_tagNames({"Scanned"});
        note.__set_notebookGuid(notebookGuid);
        note.__set_created(1000);
        note.__set_updated(1000);
        return server->addNote(kUser, note);
    }
    QStringList photoFiles() const
    {
        return QDir(root + QStringLiteral("/Documents"))
            .entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files);
    }

    std::shared_ptr<TokenSocialClient> social;
};
