#pragma once

#include <QObject>

// The social network's client: login, stored token, requests answered on the main thread.
class SocialClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SocialClient() override = default;
    virtual bool isSessionValid() const = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    // Extends the token when it is near its end; called when the program becomes active.
    virtual void extendAccessTokenIfNeeded() = 0;
};
