#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

// The social network's client: the session (access token and expiry), the login in the
// user's browser, and requests whose decoded replies come back on the GUI thread.
// Nothing is sent without a valid session.
class SocialClient : public QObject {
    Q_OBJECT
public:
    // Secret-store accounts of the session.
    static constexpr const char* kTokenKey = "FBAccessTokenKey";
    static constexpr const char* kExpiryKey = "FBExpirationDateKey";

    using Reply = std::function<void(const QVariant& result)>;
    using Failure = std::function<void()>;

    static constexpr const char* kPermissions = "user_events";

    using QObject::QObject;
    ~SocialClient() override = default;

    // A token is held and has not expired.
    virtual bool isSessionValid() const = 0;
    virtual void setAccessToken(const QString& token, const QDateTime& expiry) = 0;
    // Starts the login in the user's browser, asking to read the user's events; its end is
    // told by loggedIn or loginFailed.
    virtual void login() = 0;
    // Asks for a longer-lived token when a session is held; called when the program becomes
    // active.
    virtual void extendAccessTokenIfNeeded() = 0;
    // Forgets the session, here and in the secret store.
    virtual void logout() = 0;
    // GET of a graph path ("me/events") with its parameters.
    virtual void requestGraphPath(const QString& path, const QVariantMap& params, Reply reply, Failure failed) = 0;
    // A method call ("fql.query") with its parameters and HTTP method.
    virtual void requestMethod(const QString& method, const QVariantMap& params, const QString& httpMethod, Reply reply,
                               Failure failed) = 0;

signals:
    // The session events: the token and expiry are stored by then.
    void loggedIn();
    void loginFailed();
    void tokenExtended();
    void loggedOut();
};
