#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>

#include "Platform.h"

class AppWindow;
class Credentials;
class NavigationStack;
class RepeatingTimer;
class ScreenContext;
class SyncToast;
class ViewController;

// The program's delegate: start-up and the first screen, the account the session signs in
// with, the 10-second synchronisation tick, and the clean-up when the user changes.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr int kSyncTickMs = 10000;
    static constexpr int kSyncIntervalSecs = 60;
    static constexpr const char* kBootRecord = "bootRecord";
    static constexpr const char* kFacebookSync = "FCBK_SYNC";

    explicit AppDelegate(ScreenContext& context);
    ~AppDelegate() override;

    // Start-up in its written order. The window shows at once; the first screen follows when
    // the silent sign-in has answered (off the GUI thread).
    bool didFinishLaunching(bool showWindow = true);
    bool isFirstBoot();
    // The tick's action: a synchronisation when the gate is open.
    void synchData();
    void applicationDidBecomeActive();

    // The account the session signs in with; an empty user means signed out. The password is
    // held in memory for this run only; the secret store keeps it across runs.
    QString user() const;
    void setUser(const QString& user);
    QString password() const;
    void setPassword(const QString& password);
    std::shared_ptr<Credentials> credentials() const { return credentials_; }
    // Signs in afresh with a typed pair held for this one check; the delegate's own account is
    // unchanged whatever the answer. Worker thread; service failures reach the caller.
    bool checkSignIn(const QString& user, const QString& password);

    // Log-out or a different user: the cards in memory and in the store with their photo files,
    // the search history and the social token are removed.
    void clearUserData();

    ScreenContext& context() const { return context_; }
    AppWindow* window() const { return window_.get(); }
    NavigationStack* navigation() const;
    SyncToast& toast() const { return *toast_; }
    // The first screen is up.
    bool startupDone() const { return startupDone_; }
    // Makes screen the root of the window's navigation stack.
    void setRootScreen(ViewController* screen);

signals:
    void firstScreenShown(ViewController* screen);

private:
    void silentSignIn(const QString& user);
    void showFirstScreen(const QString& className, const QVariantMap& args = {});

    ScreenContext& context_;
    std::unique_ptr<SyncToast> toast_;
    std::unique_ptr<AppWindow> window_;
    std::shared_ptr<Credentials> credentials_;
    std::unique_ptr<RepeatingTimer> syncTimer_;
    bool startupDone_ = false;

    mutable std::mutex accountMutex_;
    QString user_;
    QString password_;
};
