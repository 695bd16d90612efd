#pragma once

#include <memory>

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include "SocialClient.h"
#include "SocialConfig.h"

class SecretStore;

// The social client over HTTP and JSON. The login runs in the user's browser (authorisation
// code with PKCE) and comes back to a one-time listener on 127.0.0.1; the token and its
// expiry live in the secret store only; the token is extended at most once a day. Create and
// use it on the GUI thread.
class SocialClientGraph : public SocialClient {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;
    using OpenUrl = std::function<void(const QUrl&)>;

    // Takes the stored session, if any, from the secret store.
    SocialClientGraph(
        SocialConfig config, std::shared_ptr<SecretStore> secrets, OpenUrl openUrl,
        Now now = [] { return QDateTime::currentDateTimeUtc(); }, QObject* parent = nullptr);
    ~SocialClientGraph() override;

    bool isSessionValid() const override;
    void setAccessToken(const QString& token, const QDateTime& expiry) override;
    void login() override;
    void extendAccessTokenIfNeeded() override;
    void logout() override;
    void requestGraphPath(const QString& path, const QVariantMap& params, Reply reply, Failure failed) override;
    void requestMethod(const QString& method, const QVariantMap& params, const QString& httpMethod, Reply reply,
                       Failure failed) override;

    // The address the browser returns to during a login; empty otherwise.
    QUrl redirectUrl() const { return redirect_; }

private:
    void onCallback();
    void finishLogin(bool ok);
    void exchangeCode(const QString& code);
    void takeToken(const QVariant& reply, bool extension);
    void storeSession();
    void send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, Reply reply, Failure failed);
    QNetworkRequest request(const QUrl& url) const;

    SocialConfig config_;
    std::shared_ptr<SecretStore> secrets_;
    OpenUrl openUrl_;
    Now now_;
    QNetworkAccessManager net_;
    QString token_;
    QDateTime expiry_;
    bool extending_ = false;
    // When the token was last obtained or extended by this process.
    QDateTime refreshed_;

    // Login in progress.
    bool loginActive_ = false;
    std::unique_ptr<QTcpServer> listener_;
    QUrl redirect_;
    QByteArray state_;
    QByteArray verifier_;
};
