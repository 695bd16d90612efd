#pragma once

#include <QTimer>

#include "SocialClient.h"

// A social client for screen tests: a session switched by the test, replies given by the
// test (a null reply fails the request), every request recorded.
class SocialClientFake : public SocialClient {
public:
    bool valid = false;
    bool loginSucceeds = true;
    QVariant reply;  // answer to every request; invalid = the request fails
    QStringList requests;
    int logins = 0;
    int extensions = 0;

    bool isSessionValid() const override { return valid; }
    void setAccessToken(const QString& token, const QDateTime& expiry) override
    {
        valid = !token.isEmpty() && expiry > QDateTime::currentDateTimeUtc();
    }
    void login() override
    {
        ++logins;
        QTimer::singleShot(0, this, [this] {
            valid = loginSucceeds;
            if (loginSucceeds)
                emit loggedIn();
            else
                emit loginFailed();
        });
    }
    void extendAccessTokenIfNeeded() override
    {
        if (valid) {
            ++extensions;
            emit tokenExtended();
        }
    }
    void logout() override
    {
        valid = false;
        emit loggedOut();
    }
    void requestGraphPath(const QString& path, const QVariantMap&, Reply r, Failure f) override
    {
        answer(path, std::move(r), std::move(f));
    }
    void requestMethod(const QString& method, const QVariantMap&, const QString&, Reply r, Failure f) override
    {
        answer(method, std::move(r), std::move(f));
    }

private:
    void answer(const QString& what, Reply r, Failure f)
    {
        if (!valid) {
            QTimer::singleShot(0, this, [f] { f(); });
            return;
        }
        requests.append(what);
        const QVariant v = reply;
        QTimer::singleShot(0, this, [v, r, f] { v.isValid() ? r(v) : f(); });
    }
};
