#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QUrl>

// A social network's login and graph endpoints on 127.0.0.1 for tests: the login page sends
// the browser back to the redirect address with a code; the token endpoint checks the code
// and its PKCE verifier; "me/events" answers the events set by the test to the issued token.
class FakeGraphServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QUrl target;
        QByteArray authorization;
        QByteArray body;
    };

    FakeGraphServer();
    QString base() const;  // http://127.0.0.1:port
    QString authUrl() const { return base() + QStringLiteral("/dialog/oauth"); }
    QString tokenUrl() const { return base() + QStringLiteral("/oauth/access_token"); }

    QList<Request> journal;
    QJsonDocument events;     // the reply of me/events
    bool failEvents = false;  // me/events answers 500
    bool dropEvents = false;  // me/events closes the connection without an answer
    QByteArray wrongState;    // the login page returns this state instead of the client's
    qint64 expiresIn = 5184000;
    QString issuedToken;
    int tokensIssued = 0;

    // Requests to a path ("/me/events").
    int count(const QString& path) const;

private:
    void serve(class QTcpSocket* socket, const Request& r);
    QTcpServer server_;
    QByteArray challenge_;
    QString redirect_;
    QByteArray code_;
};

// The user's browser for tests: opens a page and follows its redirects, as a person who
// accepts the login would.
class FakeBrowser {
public:
    QList<QUrl> opened;
    QByteArray lastPage;
    bool follow = true;  // false: opens nothing (the user closed the page)

    void open(const QUrl& url);

private:
    QNetworkAccessManager net_;
};
