#include "FakeGraphServer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

void reply(QTcpSocket* socket, const QByteArray& status, const QByteArray& body, const QByteArray& extra = QByteArray())
{
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n" + body);
    socket->disconnectFromHost();
}

QUrlQuery form(const QByteArray& body)
{
    return QUrlQuery(QString::fromLatin1(body));
}

}  // namespace

FakeGraphServer::FakeGraphServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                QByteArray data = socket->property("data").toByteArray() + socket->readAll();
                socket->setProperty("data", data);
                const qsizetype end = data.indexOf("\r\n\r\n");
                if (end < 0) return;
                Request r;
                qsizetype length = 0;
                const QList<QByteArray> lines = data.left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                r.method = first.value(0);
                r.target = QUrl(QString::fromLatin1(first.value(1)));
                for (const QByteArray& line : lines.mid(1)) {
                    const qsizetype colon = line.indexOf(':');
                    const QByteArray name = line.left(colon).trimmed().toLower();
                    const QByteArray value = line.mid(colon + 1).trimmed();
                    if (name == "content-length")
                        length = value.toLongLong();
                    else if (name == "authorization")
                        r.authorization = value;
                }
                if (data.size() < end + 4 + length) return;
                r.body = data.mid(end + 4, length);
                socket->setProperty("data", QByteArray());
                journal.append(r);
                serve(socket, r);
            });
        }
    });
}

QString FakeGraphServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
}

int FakeGraphServer::count(const QString& path) const
{
    int n = 0;
    for (const Request& r : journal)
        n += r.target.path() == path;
    return n;
}

void FakeGraphServer::serve(QTcpSocket* socket, const Request& r)
{
    const QString path = r.target.path();
    if (r.method == "GET" && path == QLatin1String("/dialog/oauth")) {
        const QUrlQuery q(r.target);
        redirect_ = q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        challenge_ = q.queryItemValue(QStringLiteral("code_challenge")).toLatin1();
        code_ = "code-" + QByteArray::number(journal.size());
        const QByteArray state =
            wrongState.isEmpty() ? q.queryItemValue(QStringLiteral("state")).toLatin1() : wrongState;
        QUrl back(redirect_);
        back.setQuery(QStringLiteral("code=%1&state=%2").arg(QString::fromLatin1(code_), QString::fromLatin1(state)));
        reply(socket, "302 Found", QByteArray(), "Location: " + back.toEncoded() + "\r\n");
        return;
    }
    if (r.method == "POST" && path == QLatin1String("/oauth/access_token")) {
        const QUrlQuery q = form(r.body);
        const QString grant = q.queryItemValue(QStringLiteral("grant_type"));
        bool ok = false;
        if (grant == QLatin1String("authorization_code")) {
            const QByteArray verifier = q.queryItemValue(QStringLiteral("code_verifier")).toLatin1();
            const QByteArray hashed = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
            ok = !code_.isEmpty() && q.queryItemValue(QStringLiteral("code")).toLatin1() == code_ &&
                 hashed == challenge_ &&
                 q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) == redirect_;
            code_.clear();  // one use
        } else if (grant == QLatin1String("fb_exchange_token")) {
            ok = !issuedToken.isEmpty() && q.queryItemValue(QStringLiteral("fb_exchange_token")) == issuedToken;
        }
        if (!ok) {
            reply(socket, "400 Bad Request", R"({"error":{"message":"refused"}})");
            return;
        }
        issuedToken = QStringLiteral("token-%1").arg(++tokensIssued);
        reply(
            socket, "200 OK",
            QJsonDocument(
                QJsonObject{{"access_token", issuedToken}, {"token_type", "bearer"}, {"expires_in", double(expiresIn)}})
                .toJson(QJsonDocument::Compact));
        return;
    }
    const bool authorised = !issuedToken.isEmpty() && r.authorization == "Bearer " + issuedToken.toLatin1();
    if (path == QLatin1String("/me/events")) {
        if (!authorised)
            reply(socket, "401 Unauthorized", R"({"error":{"message":"no token"}})");
        else if (dropEvents)
            socket->abort();
        else if (failEvents)
            reply(socket, "500 Internal Server Error", R"({"error":{"message":"down"}})");
        else
            reply(socket, "200 OK", events.toJson(QJsonDocument::Compact));
        return;
    }
    if (path == QLatin1String("/method/fql.query") && r.method == "POST") {
        if (!authorised)
            reply(socket, "401 Unauthorized", R"({"error":{"message":"no token"}})");
        else
            reply(socket, "200 OK", R"([{"uid":"1","name":"Test User","pic":""}])");
        return;
    }
    reply(socket, "404 Not Found", "{}");
}

void FakeBrowser::open(const QUrl& url)
{
    opened.append(url);
    if (!follow) return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = net_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        lastPage = reply->readAll();
        reply->deleteLater();
    });
}
