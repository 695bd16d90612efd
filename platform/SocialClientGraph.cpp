#include "SocialClientGraph.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include "SecretStore.h"

namespace {

constexpr qsizetype kMaxCallbackRequest = 16 * 1024;
constexpr int kLoginWaitMs = 10 * 60 * 1000;
constexpr qint64 kExtendAfterSeconds = 24 * 60 * 60;

QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray formBody(const QList<std::pair<QString, QString>>& fields)
{
    QUrlQuery q;
    for (const auto& [k, v] : fields)
        q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
    return q.query(QUrl::FullyEncoded).toLatin1();
}

void answerBrowser(QTcpSocket* socket, const char* status, const QString& text)
{
    const QByteArray body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Vantrel</title></head><body><p>" +
        text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    socket->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

}  // namespace

SocialClientGraph::SocialClientGraph(SocialConfig config, std::shared_ptr<SecretStore> secrets, OpenUrl openUrl,
                                     Now now, QObject* parent)
    : SocialClient(parent), config_(std::move(config)), secrets_(std::move(secrets)), openUrl_(std::move(openUrl)),
      now_(std::move(now))
{
    net_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!secrets_) return;
    const auto token = secrets_->readSecret(QLatin1String(kTokenKey));
    const auto expiry = secrets_->readSecret(QLatin1String(kExpiryKey));
    if (token && expiry) setAccessToken(*token, QDateTime::fromString(*expiry, Qt::ISODate));
}

SocialClientGraph::~SocialClientGraph() = default;

bool SocialClientGraph::isSessionValid() const
{
    return !token_.isEmpty() && expiry_.isValid() && expiry_ > now_();
}

void SocialClientGraph::setAccessToken(const QString& token, const QDateTime& expiry)
{
    token_ = token;
    expiry_ = expiry;
}

void SocialClientGraph::login()
{
    listener_.reset();
    if (config_.appId.isEmpty() || !SocialConfig::isAcceptableUrl(config_.authUrl) ||
        !SocialConfig::isAcceptableUrl(config_.tokenUrl)) {
        QTimer::singleShot(0, this, [this] { emit loginFailed(); });
        return;
    }
    auto listener = std::make_unique<QTcpServer>();
    if (!listener->listen(QHostAddress::LocalHost, 0)) {
        QTimer::singleShot(0, this, [this] { emit loginFailed(); });
        return;
    }
    connect(listener.get(), &QTcpServer::newConnection, this, &SocialClientGraph::onCallback);
    listener_ = std::move(listener);
    loginActive_ = true;
    // A login the user abandons stops listening after a while.
    QTimer::singleShot(kLoginWaitMs, listener_.get(), [this] { finishLogin(false); });

    state_ = randomToken(24);
    verifier_ = randomToken(48);
    const QByteArray challenge = QCryptographicHash::hash(verifier_, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    redirect_ = QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(listener_->serverPort()));

    QUrl url(config_.authUrl);
    QUrlQuery q(url);
    q.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(config_.appId)));
    q.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(redirect_.toString())));
    q.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    q.addQueryItem(QStringLiteral("scope"), QString::fromLatin1(QUrl::toPercentEncoding(QLatin1String(kPermissions))));
    q.addQueryItem(QStringLiteral("state"), QString::fromLatin1(state_));
    q.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
    q.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    url.setQuery(q);
    if (openUrl_) openUrl_(url);
}

void SocialClientGraph::onCallback()
{
    if (!listener_) return;
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray head = socket->property("head").toByteArray() + socket->readAll();
            if (head.size() > kMaxCallbackRequest) {
                answerBrowser(socket, "413 Content Too Large", QStringLiteral("Request too large."));
                return;
            }
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                socket->setProperty("head", head);
                return;
            }
            const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
            const QUrl target =
                line.size() == 3 && line[0] == "GET" ? QUrl(QString::fromLatin1(line[1]), QUrl::StrictMode) : QUrl();
            if (!target.isValid() || target.path() != QLatin1String("/callback")) {
                answerBrowser(socket, "404 Not Found", QStringLiteral("Not found."));
                return;
            }
            const QUrlQuery q(target);
            const QString code = q.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
            const bool ok = listener_ && !state_.isEmpty() &&
                            q.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == QLatin1String(state_) &&
                            !code.isEmpty();
            answerBrowser(socket, ok ? "200 OK" : "400 Bad Request",
                          ok ? QStringLiteral("Signed in. You may close this page and return to Vantrel.")
                             : QStringLiteral("The sign-in did not complete."));
            if (!listener_) return;
            if (ok)
                exchangeCode(code);
            else
                finishLogin(false);
        });
    }
}

void SocialClientGraph::exchangeCode(const QString& code)
{
    const QByteArray body = formBody({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                      {QStringLiteral("client_id"), config_.appId},
                                      {QStringLiteral("redirect_uri"), redirect_.toString()},
                                      {QStringLiteral("code"), code},
                                      {QStringLiteral("code_verifier"), QString::fromLatin1(verifier_)}});
    // The listener has done its work; one code is taken.
    if (listener_) listener_->close();
    state_.clear();
    QNetworkRequest r = request(QUrl(config_.tokenUrl));
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    send(
        r, "POST", body, [this](const QVariant& v) { takeToken(v, false); }, [this] { finishLogin(false); });
}

void SocialClientGraph::takeToken(const QVariant& reply, bool extension)
{
    const QVariantMap m = reply.toMap();
    const QString token = m.value(QStringLiteral("access_token")).toString();
    bool ok = false;
    const qint64 seconds = m.value(QStringLiteral("expires_in")).toLongLong(&ok);
    if (extension) extending_ = false;
    if (token.isEmpty() || !ok || seconds <= 0) {
        if (!extension) finishLogin(false);
        return;
    }
    token_ = token;
    refreshed_ = now_();
    expiry_ = refreshed_.addSecs(seconds);
    storeSession();
    if (extension)
        emit tokenExtended();
    else
        finishLogin(true);
}

void SocialClientGraph::finishLogin(bool ok)
{
    if (!loginActive_) return;
    loginActive_ = false;
    // Deleting the listener from inside its own signal is left to the event loop.
    if (listener_) listener_.release()->deleteLater();
    redirect_.clear();
    state_.clear();
    verifier_.clear();
    if (ok)
        emit loggedIn();
    else
        emit loginFailed();
}

void SocialClientGraph::storeSession()
{
    if (!secrets_) return;
    secrets_->writeSecret(QLatin1String(kTokenKey), token_);
    secrets_->writeSecret(QLatin1String(kExpiryKey), expiry_.toUTC().toString(Qt::ISODate));
}

void SocialClientGraph::extendAccessTokenIfNeeded()
{
    if (extending_ || !isSessionValid() || config_.appId.isEmpty() || !SocialConfig::isAcceptableUrl(config_.tokenUrl))
        return;
    if (refreshed_.isValid() && refreshed_.secsTo(now_()) < kExtendAfterSeconds) return;
    extending_ = true;
    const QByteArray body = formBody({{QStringLiteral("grant_type"), QStringLiteral("fb_exchange_token")},
                                      {QStringLiteral("client_id"), config_.appId},
                                      {QStringLiteral("fb_exchange_token"), token_}});
    QNetworkRequest r = request(QUrl(config_.tokenUrl));
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    send(
        r, "POST", body, [this](const QVariant& v) { takeToken(v, true); }, [this] { extending_ = false; });
}

void SocialClientGraph::logout()
{
    token_.clear();
    expiry_ = QDateTime();
    if (secrets_) {
        secrets_->removeSecret(QLatin1String(kTokenKey));
        secrets_->removeSecret(QLatin1String(kExpiryKey));
    }
    emit loggedOut();
}

QNetworkRequest SocialClientGraph::request(const QUrl& url) const
{
    QNetworkRequest r(url);
    r.setTransferTimeout(config_.timeoutMs);
    r.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Vantrel"));
    return r;
}

void SocialClientGraph::requestGraphPath(const QString& path, const QVariantMap& params, Reply reply, Failure failed)
{
    QUrl url(config_.graphUrl + QLatin1Char('/') + path);
    if (!isSessionValid() || !SocialConfig::isAcceptableUrl(config_.graphUrl) || !url.isValid()) {
        QTimer::singleShot(0, this, [failed] { failed(); });
        return;
    }
    QUrlQuery q;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                       QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
    url.setQuery(q);
    QNetworkRequest r = request(url);
    r.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    send(r, "GET", {}, std::move(reply), std::move(failed));
}

void SocialClientGraph::requestMethod(const QString& method, const QVariantMap& params, const QString& httpMethod,
                                      Reply reply, Failure failed)
{
    const QUrl url(config_.graphUrl + QStringLiteral("/method/") +
                   QString::fromLatin1(QUrl::toPercentEncoding(method)));
    if (!isSessionValid() || !SocialConfig::isAcceptableUrl(config_.graphUrl) || !url.isValid()) {
        QTimer::singleShot(0, this, [failed] { failed(); });
        return;
    }
    QList<std::pair<QString, QString>> fields;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        fields.append({it.key(), it.value().toString()});
    fields.append({QStringLiteral("format"), QStringLiteral("json")});
    QNetworkRequest r = request(url);
    r.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    if (httpMethod.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0) {
        QUrl withQuery = url;
        withQuery.setQuery(QString::fromLatin1(formBody(fields)));
        r.setUrl(withQuery);
        send(r, "GET", {}, std::move(reply), std::move(failed));
        return;
    }
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    send(r, "POST", formBody(fields), std::move(reply), std::move(failed));
}

void SocialClientGraph::send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body, Reply reply,
                             Failure failed)
{
    QNetworkReply* r = net_.sendCustomRequest(request, verb, body);
    connect(r, &QNetworkReply::finished, this, [r, reply = std::move(reply), failed = std::move(failed)] {
        r->deleteLater();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (r->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            failed();
            return;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(r->readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            failed();
            return;
        }
        reply(doc.toVariant());
    });
}
