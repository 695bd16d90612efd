#include "AppDelegate.h"

#include <QDebug>
#include <QFile>

#include <thrift/Thrift.h>

#include "AppWindow.h"
#include "Clock.h"
#include "Common.h"
#include "Credentials.h"
#include "DaoAccount.h"
#include "DaoEvNote.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "NoteServiceClients.h"
#include "Recognizer.h"
#include "ScreenArguments.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStore.h"
#include "SocialClient.h"
#include "SyncToast.h"
#include "ViewController.h"

namespace {

// The delegate's account: the password held this run, else the secret store's.
class DelegateCredentials : public Credentials {
public:
    DelegateCredentials(const AppDelegate& delegate, std::shared_ptr<SecretStore> secrets)
        : delegate_(delegate), secrets_(std::move(secrets))
    {
    }
    QString userName() const override { return delegate_.user(); }
    std::optional<QString> password() const override
    {
        const QString held = delegate_.password();
        if (!held.isEmpty()) return held;
        const QString user = delegate_.user();
        if (user.isEmpty() || !secrets_) return std::nullopt;
        return secrets_->readSecret(user);
    }

private:
    const AppDelegate& delegate_;
    std::shared_ptr<SecretStore> secrets_;
};

// A typed pair, held for one check.
class CheckCredentials : public Credentials {
public:
    CheckCredentials(QString user, QString password) : user_(std::move(user)), password_(std::move(password)) {}
    QString userName() const override { return user_; }
    std::optional<QString> password() const override { return password_; }

private:
    QString user_;
    QString password_;
};

}  // namespace

AppDelegate::AppDelegate(ScreenContext& context) : context_(context), toast_(std::make_unique<SyncToast>())
{
    context_.setDelegate(this);
    credentials_ = std::make_shared<DelegateCredentials>(*this, context_.platform().secrets);
}

AppDelegate::~AppDelegate()
{
    syncTimer_.reset();
    Common& common = context_.common();
    common.setToast(nullptr);
    if (context_.delegate() == this) context_.setDelegate(nullptr);
}

NavigationStack* AppDelegate::navigation() const
{
    return window_ ? &window_->navigation() : nullptr;
}

QString AppDelegate::user() const
{
    std::lock_guard lock(accountMutex_);
    return user_;
}

void AppDelegate::setUser(const QString& user)
{
    std::lock_guard lock(accountMutex_);
    user_ = user;
}

QString AppDelegate::password() const
{
    std::lock_guard lock(accountMutex_);
    return password_;
}

void AppDelegate::setPassword(const QString& password)
{
    std::lock_guard lock(accountMutex_);
    password_ = password;
}

bool AppDelegate::checkSignIn(const QString& user, const QString& password)
{
    Evernote& session = context_.common().session();
    session.setCredentials(std::make_shared<CheckCredentials>(user, password));
    struct Restore {
        Evernote& session;
        std::shared_ptr<Credentials> own;
        ~Restore() { session.setCredentials(own); }
    } restore{session, credentials_};
    return session.connectCheck();
}

bool AppDelegate::isFirstBoot()
{
    auto defaults = context_.common().settings();
    if (defaults->value(kBootRecord).toBool()) return false;
    defaults->setValue(kFacebookSync, false);
    defaults->setValue(Common::kWifiSyncOnly, false);
    defaults->setValue(kBootRecord, true);
    defaults->sync();
    return true;
}

bool AppDelegate::didFinishLaunching(bool showWindow)
{
    Common& common = context_.common();
    const Platform& platform = context_.platform();

    common.setFirstSyncDone(false);
    common.setSeqOcrRunning(false);
    common.setClock(platform.clock);
    common.setNetworkStatus(platform.network);
    common.setAlertPresenter(platform.alerts);
    common.setCredentials(credentials_);
    common.session().setCredentials(credentials_);
    common.session().setAlertPresenter(platform.alerts);
    // Recognition keeps to one language unless the user picks another.
    common.registerDefaults({{QString::fromLatin1(Common::kOcrLang), QStringLiteral("jp")}});
    if (platform.recognizer) EvNote::setRecognitionDrivers(platform.recognizer->drivers());
    common.setSyncOn(false);

    window_ = std::make_unique<AppWindow>(*toast_);
    common.setToast(toast_.get());

    if (isFirstBoot()) {
        showFirstScreen(QStringLiteral("IntroViewController"));
    } else {
        const QList<Account> accounts = DaoAccount().accounts();
        if (accounts.isEmpty())
            showFirstScreen(QStringLiteral("SignInViewController"));
        else
            silentSignIn(accounts.first().user);
    }

    if (platform.clock) syncTimer_ = platform.clock->startRepeating(kSyncTickMs, [this] { synchData(); });
    if (showWindow) window_->show();
    return true;
}

void AppDelegate::silentSignIn(const QString& user)
{
    // A waiting screen while the service answers.
    auto* waiting = new ViewController(context_);
    waiting->setObjectName(QStringLiteral("startingScreen"));
    waiting->setNavigationBarHidden(false);
    waiting->setBusy(true);
    window_->navigation().setRoot(waiting);

    struct Answer {
        enum Kind { NoPassword, Refused, Connected, Offline, Failed } kind = Refused;
        QString password;
    };
    const auto secrets = context_.platform().secrets;
    Common& common = context_.common();
    ServiceCall::run(
        window_.get(),
        [this, user, secrets, &common]() {
            Answer answer;
            const std::optional<QString> password = secrets ? secrets->readSecret(user) : std::nullopt;
            if (!password || password->isEmpty()) {
                answer.kind = Answer::NoPassword;
                return answer;
            }
            answer.password = *password;
            setUser(user);
            setPassword(*password);
            try {
                answer.kind = common.session().connectCheck() ? Answer::Connected : Answer::Refused;
            } catch (const apache::thrift::TException&) {
                qInfo("Connection error");
                answer.kind = Answer::Offline;
            } catch (...) {
                qInfo("Exception during auto login");
                answer.kind = Answer::Failed;
            }
            return answer;
        },
        [this, user, &common](ServiceOutcome<Answer> outcome) {
            const Answer answer = outcome.value.value_or(Answer{});
            const QVariantMap signInArgs{{QStringLiteral("userName"), user}};
            if (answer.kind == Answer::NoPassword || answer.kind == Answer::Refused || answer.kind == Answer::Failed) {
                setUser(QString());
                setPassword(QString());
                showFirstScreen(QStringLiteral("SignInViewController"),
                                answer.kind == Answer::NoPassword ? QVariantMap() : signInArgs);
                return;
            }
            const QString notebook = common.settings()->value(Common::kNotebookName).toString();
            if (!notebook.isEmpty()) {
                common.syncEvernote();
                showFirstScreen(QStringLiteral("MenuViewController"));
                return;
            }
            ServiceCall::run(
                window_.get(),
                [&common]() -> std::optional<NotebookList> {
                    try {
                        if (auto list = common.session().listNotebooks()) return NotebookList{std::move(*list)};
                    } catch (const edam::EDAMUserException& e) {
                        qInfo("トークンの期限切れ");
                        if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) common.session().logout();
                    } catch (const edam::EDAMNotFoundException&) {
                        qInfo("EDAMNotFoundException");
                    } catch (const apache::thrift::TException&) {
                    } catch (...) {
                        qInfo("接続エラー");
                    }
                    return std::nullopt;
                },
                [this, signInArgs](ServiceOutcome<std::optional<NotebookList>> listed) {
                    const std::optional<NotebookList> list = listed.value.value_or(std::nullopt);
                    if (!list || list->items.empty()) {
                        showFirstScreen(QStringLiteral("SignInViewController"), signInArgs);
                        return;
                    }
                    showFirstScreen(QStringLiteral("SelNoteBookViewController"),
                                    {{QStringLiteral("noteBookList"), QVariant::fromValue(*list)},
                                     {QStringLiteral("hideCancel"), true}});
                });
        });
}

void AppDelegate::showFirstScreen(const QString& className, const QVariantMap& args)
{
    ViewController* screen = context_.registry().make(className, context_, args);
    if (!screen) {
        qWarning("No screen %s", qPrintable(className));
        return;
    }
    setRootScreen(screen);
    startupDone_ = true;
    emit firstScreenShown(screen);
}

void AppDelegate::setRootScreen(ViewController* screen)
{
    window_->navigation().setRoot(screen);
}

void AppDelegate::synchData()
{
    Common& common = context_.common();
    if (!common.firstSyncDone()) return;
    const std::optional<QDateTime> last = common.lastSyncTime();
    if (last && last->secsTo(common.now()) <= kSyncIntervalSecs) return;
    if (common.seqOcrRunning()) return;
    if (common.syncOn()) return;
    if (!common.menuOn()) return;
    common.syncEvernote();
}

void AppDelegate::applicationDidBecomeActive()
{
    if (const auto& social = context_.platform().social) social->extendAccessTokenIfNeeded();
}

void AppDelegate::clearUserData()
{
    Common& common = context_.common();
    common.clearLocalCards();
    common.clearSearchHistory();
    if (const auto& social = context_.platform().social) social->logout();
}
